#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include "sites/secretstore.h"

namespace Orvanta {

/// @brief A secret store in memory for tests: the same empty-password rule as the real
/// one, a log of every call so a test can tell what reached the store, reads that can be
/// made to fail, and a missing secret service.
class MemorySecretStore final : public SecretStore
{
public:
    enum class Operation { read, write, remove };

    struct Call
    {
        Operation operation;
        QUuid siteId;
        QString password; // what a write was given
        friend bool operator==(const Call &, const Call &) = default;
    };

    std::optional<QString> password(const QUuid &siteId) override
    {
        m_calls.append({Operation::read, siteId, {}});
        if (m_readsFail)
            return std::nullopt;
        const auto found = m_passwords.constFind(siteId);
        if (found == m_passwords.constEnd())
            return std::nullopt;
        return *found;
    }

    bool setPassword(const QString &password, const QUuid &siteId) override
    {
        m_calls.append({Operation::write, siteId, password});
        if (password.isEmpty())
            m_passwords.remove(siteId);
        else if (m_available)
            m_passwords.insert(siteId, password);
        return m_available || password.isEmpty();
    }

    bool isAvailable() override { return m_available; }

    void deletePassword(const QUuid &siteId) override
    {
        m_calls.append({Operation::remove, siteId, {}});
        m_passwords.remove(siteId);
    }

    /// Every stored password by site id, without logging a call.
    const QHash<QUuid, QString> &passwords() const { return m_passwords; }
    const QList<Call> &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    /// While set, every read fails the way a locked or absent keychain does: nothing comes
    /// back, though the password is still stored.
    void setReadsFail(bool fail) { m_readsFail = fail; }
    /// While cleared, the store fails as QtKeychain does without a secret service: writes
    /// keep nothing and say so, and it answers that it is not available.
    void setAvailable(bool available) { m_available = available; }

private:
    QHash<QUuid, QString> m_passwords;
    bool m_readsFail = false;
    bool m_available = true;
    QList<Call> m_calls;
};

} // namespace Orvanta
