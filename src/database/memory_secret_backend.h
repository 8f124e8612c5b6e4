#pragma once

#include "database/secret_backend.h"

#include <QHash>

// Keeps secrets for this run only. Used by tests, and as the store of last resort.
class MemorySecretBackend : public SecretBackend {
public:
    // A backend that refuses every write behaves like a machine without a keyring.
    explicit MemorySecretBackend(bool writable = true) : writable_(writable) {}

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        auto it = values_.constFind(key);
        co_return it == values_.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        if (writable_) values_.insert(key, value);
        co_return writable_;
    }
    QCoro::Task<void> remove(QString key) override
    {
        values_.remove(key);
        co_return;
    }

private:
    bool writable_;
    QHash<QString, QString> values_;
};
