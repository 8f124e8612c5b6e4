#pragma once

#include "database/secret_backend.h"

#include <QHash>

// Keeps secrets for this run only. Used by tests, and as the store of last resort.
class MemorySecretBackend : public SecretBackend {
public:
    // A backend that refuses every write behaves like a machine without a keyring.
    explicit MemorySecretBackend(bool writable = true)
        : m_writable(writable)
    {
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        auto it = m_values.constFind(key);
        co_return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        if (m_writable)
            m_values.insert(key, value);
        co_return m_writable;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    bool m_writable;
    QHash<QString, QString> m_values;
};
