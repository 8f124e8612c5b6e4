#pragma once

#include "database/secret_backend.h"

#include <QCoroSignal>
#include <QHash>
#include <QTimer>

// A secret store whose writes wait until the test lets them finish, as a keyring
// waiting to be unlocked does. `release` ends every write waiting now, each storing
// its value (or refusing it when `accept` is false).
class HeldSecretBackend : public SecretBackend {
public:
    explicit HeldSecretBackend(bool accept = true)
        : m_accept(accept)
    {
        m_gate.setSingleShot(true);
    }

    int heldWrites() const { return m_held; }
    std::optional<QString> stored(const QString& key) const
    {
        auto it = m_values.constFind(key);
        return it == m_values.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    void release() { m_gate.start(0); }

    QCoro::Task<std::optional<QString>> read(QString key) override { co_return stored(key); }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        ++m_held;
        co_await qCoro(&m_gate, &QTimer::timeout);
        --m_held;
        if (m_accept)
            m_values.insert(key, value);
        co_return m_accept;
    }
    QCoro::Task<void> remove(QString key) override
    {
        m_values.remove(key);
        co_return;
    }

private:
    bool m_accept;
    int m_held = 0;
    QTimer m_gate;
    QHash<QString, QString> m_values;
};
