#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include "sites/secretstore.h"

namespace Orvanta {

/// @brief A secret store in memory for tests: the same empty-password rule as the real
/// one, and a log of every call so a test can tell what reached the store.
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
        const auto found = m_passwords.constFind(siteId);
        if (found == m_passwords.constEnd())
            return std::nullopt;
        return *found;
    }

    void setPassword(const QString &password, const QUuid &siteId) override
    {
        m_calls.append({Operation::write, siteId, password});
        if (password.isEmpty())
            m_passwords.remove(siteId);
        else
            m_passwords.insert(siteId, password);
    }

    void deletePassword(const QUuid &siteId) override
    {
        m_calls.append({Operation::remove, siteId, {}});
        m_passwords.remove(siteId);
    }

    /// Every stored password by site id, without logging a call.
    const QHash<QUuid, QString> &passwords() const { return m_passwords; }
    const QList<Call> &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    QHash<QUuid, QString> m_passwords;
    QList<Call> m_calls;
};

} // namespace Orvanta
