#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Where the session token is protected at rest. The program uses the operating
// system's secret store; tests use an in-memory one.
class SecretBackend {
public:
    virtual ~SecretBackend() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // True when the value is stored; false when the secret store cannot be used.
    virtual QCoro::Task<bool> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};
