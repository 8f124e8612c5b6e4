#pragma once

// The fixture of the screen tests: before each test a fresh fake service and no stored
// account; after it, the window closed before the service it talks to goes away.
#include "app/my_app.h"
#include "fake_server.h"
#include "session_fixture.h"

#include <QObject>
#include <memory>

namespace uitest {

class ScreenTest : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<MyApp> app;

private Q_SLOTS:
    void init()
    {
        useEmptySessionStore();
        server = std::make_unique<FakeServer>();
    }
    void cleanup()
    {
        app.reset();
        server.reset();
    }
};

}  // namespace uitest
