#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <variant>

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include "remote/credentialprompter.h"

namespace Orvanta {

class SecretStore;

/// A question an engine asks while it logs in, as the views show it.
using CredentialRequest
    = std::variant<KeyPassphraseRequest, PasswordRequest, KeyboardInteractiveRequest>;

/// The secret store's item that keeps the passphrase of the key file at @p keyFile.
QUuid keyPassphraseSecretId(const QString &keyFile);

/// @brief The questions the engines ask while they log in, one at a time on the main
/// thread: the views show the pending one and answer or decline it. Hands out prompters
/// (CredentialPrompter) for the engines' configurations; a prompter waits on its I/O thread
/// until its question is answered here, declined, or cancelled.
///
/// Answers are kept for the prompter's life, so that the session's connection and the
/// transfers' connections of one site ask once; a passphrase the user chose to keep is
/// taken from the secret store without asking, until the key refuses it.
class CredentialRequests final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasPendingRequest READ hasPendingRequest NOTIFY pendingRequestChanged)

public:
    explicit CredentialRequests(QObject *parent = nullptr);
    /// Cancels every prompter handed out, so that no I/O thread waits for this object.
    ~CredentialRequests() override;
    Q_DISABLE_COPY_MOVE(CredentialRequests)

    /// Where kept passphrases live; none: nothing is kept or looked up.
    void setSecretStore(SecretStore *secrets) { m_secrets = secrets; }

    /// A prompter whose questions come here, for one site's connections.
    std::shared_ptr<CredentialPrompter> prompter();
    /// The prompter (one of prompter()'s; null is ignored) returns nothing from the
    /// question it waits on and from every later one, and its pending questions go.
    void cancel(const std::shared_ptr<CredentialPrompter> &prompter);

    bool hasPendingRequest() const { return !m_queue.empty(); }
    /// The question to show now.
    std::optional<CredentialRequest> pendingRequest() const;
    /// Answers the pending question: one answer for each keyboard-interactive prompt, or
    /// the one passphrase or password. With @p keep, a key's passphrase is kept in the
    /// secret store.
    void answer(const QList<QString> &answers, bool keep = false);
    void decline();

Q_SIGNALS:
    void pendingRequestChanged();

public:
    // For the prompters, on the main thread only.
    class Bridge;
    struct Ticket;
    void enqueue(const CredentialRequest &request, const std::shared_ptr<Bridge> &bridge,
        const std::shared_ptr<Ticket> &ticket);

private:
    struct Pending
    {
        CredentialRequest request;
        std::shared_ptr<Bridge> bridge;
        std::shared_ptr<Ticket> ticket;
    };
    void settleFront(const std::optional<QList<QString>> &answers);

    SecretStore *m_secrets = nullptr;
    std::deque<Pending> m_queue;
    /// Every prompter handed out and still held, to detach them all when this goes.
    QList<std::weak_ptr<Bridge>> m_bridges;
};

} // namespace Orvanta
