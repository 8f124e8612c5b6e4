#pragma once

// The real window against the fake service, opened at the screen a test is about, and
// what the tests read off it.
#include "app/my_app.h"
#include "fake_server.h"
#include "routes/router.h"
#include "session_fixture.h"
#include "ui/context/app_context.h"
#include "ui/widgets/snackbar/awesome_snackbar_content.h"

#include <QLabel>
#include <QTest>
#include <QTextDocumentFragment>
#include <memory>

namespace uitest {

// The window against the service at `apiRoot`, opened straight at `startPath`, so no
// other screen's requests take the replies a test has scripted.
inline std::unique_ptr<MyApp> openApp(
    const QUrl& apiRoot, const QString& startPath = QStringLiteral("/"), QSize size = QSize(1280, 800))
{
    ServiceSettings settings;
    settings.baseUrl = apiRoot;
    auto app = std::make_unique<MyApp>(settings, nullptr, startPath);
    app->resize(size);
    app->show();
    if (!QTest::qWaitForWindowExposed(app.get()))
        return nullptr;
    return app;
}

inline std::unique_ptr<MyApp> openApp(
    const FakeServer& server, const QString& startPath = QStringLiteral("/"), QSize size = QSize(1280, 800))
{
    return openApp(server.apiRoot(), startPath, size);
}

template <class Screen> Screen* current(const MyApp& app)
{
    return qobject_cast<Screen*>(app.router().currentScreen());
}

// The screen inside the administration shell.
template <class Screen> Screen* currentInner(const MyApp& app)
{
    return qobject_cast<Screen*>(app.router().currentInnerScreen());
}

// The texts of the message cards and snackbars on screen, one line per card.
inline QStringList cardTexts(QWidget* window)
{
    QStringList texts;
    for (auto* card : window->findChildren<AwesomeSnackbarContent*>()) {
        if (!card->isVisible())
            continue;
        QStringList labels;
        for (auto* label : card->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                labels.append(QTextDocumentFragment::fromHtml(label->text()).toPlainText());
        texts.append(labels.join(QStringLiteral(" | ")));
    }
    return texts;
}

// The query of each request whose path is `path`, in order.
inline QList<QByteArray> queriesTo(const FakeServer& server, const QByteArray& path)
{
    QList<QByteArray> out;
    for (const RecordedRequest& r : server.requests())
        if (r.path == path)
            out.append(r.query);
    return out;
}

inline QList<QByteArray> pathsOf(const FakeServer& server)
{
    QList<QByteArray> out;
    for (const RecordedRequest& r : server.requests())
        out.append(r.path + (r.hasQuery ? "?" + r.query : QByteArray()));
    return out;
}

}  // namespace uitest
