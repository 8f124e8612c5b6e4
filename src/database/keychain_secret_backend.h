#pragma once

#include "database/secret_backend.h"

// The operating system's secret store through QtKeychain (Secret Service on Linux),
// with QtKeychain's plain-text fallback switched off.
class KeychainSecretBackend : public SecretBackend {
public:
    explicit KeychainSecretBackend(QString serviceName);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<bool> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
