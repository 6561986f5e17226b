/*
 * Carries credential questions from blocked I/O threads to the owner's thread and the answers
 * back. A Bridge posts each question with a Ticket to enqueue, which settles it from the secret
 * store or puts it in m_queue; answer or decline then settles the front one and wakes the waiting
 * thread. The queue belongs to the owner's thread and has no lock, while each bridge's mutex
 * guards its tickets, its remembered answers and its link to the owner.
 */
#include "session/credentialrequests.h"

#include <condition_variable>
#include <mutex>
#include <utility>

#include <QHash>

#include "sites/secretstore.h"

namespace Orvanta {

/// One question waiting on an I/O thread.
struct CredentialRequests::Ticket
{
    // Tells a declined question, settled without answers, from one still waiting.
    bool settled = false;
    std::optional<QList<QString>> answers;
};

/// The engine's side: asks on its I/O thread, waits for the main thread's answer.
class CredentialRequests::Bridge final : public CredentialPrompter,
                                         public std::enable_shared_from_this<Bridge>
{
public:
    explicit Bridge(CredentialRequests *owner)
        : m_owner(owner)
    { }

    std::optional<QString> keyPassphrase(const KeyPassphraseRequest &request) override
    {
        return single(
            request, QStringLiteral("key:") + request.keyFile, request.previousAnswerRefused);
    }

    std::optional<QString> password(const PasswordRequest &request) override
    {
        return single(request, QStringLiteral("password:") + request.username + u'@' + request.host,
            request.previousAnswerRefused);
    }

    std::optional<QList<QString>> keyboardInteractive(
        const KeyboardInteractiveRequest &request) override
    {
        // Never remembered: a server asks this way for one-time codes.
        std::optional<QList<QString>> answers = ask(request);
        // Answers are matched to prompts by count, so two answers to three prompts are treated as
        // none.
        if (answers && answers->size() != request.prompts.size())
            return std::nullopt;
        return answers;
    }

    void cancel() override
    {
        const std::lock_guard lock(m_mutex);
        // Never set back: later questions through this bridge return nothing at once.
        m_cancelled = true;
        m_remembered.clear();
        m_answered.notify_all();
    }

    /// The owner is going; nothing is posted to it any more.
    void detach()
    {
        const std::lock_guard lock(m_mutex);
        m_owner = nullptr;
        m_cancelled = true;
        m_answered.notify_all();
    }

    void settle(const std::shared_ptr<Ticket> &ticket, std::optional<QList<QString>> answers)
    {
        const std::lock_guard lock(m_mutex);
        ticket->answers = std::move(answers);
        ticket->settled = true;
        // Waiters on one bridge share the condition variable, so all wake and each checks its own
        // ticket.
        m_answered.notify_all();
    }

private:
    std::optional<QString> single(
        const CredentialRequest &request, const QString &memoryKey, bool refused)
    {
        {
            const std::lock_guard lock(m_mutex);
            // A refused answer is forgotten first, or the same wrong one would be given again.
            if (refused)
                m_remembered.remove(memoryKey);
            else if (m_remembered.contains(memoryKey))
                return m_remembered.value(memoryKey);
        }
        // The lock is released by now, because ask takes the same non-recursive mutex.
        const std::optional<QList<QString>> answers = ask(request);
        if (!answers || answers->size() != 1)
            return std::nullopt;
        const std::lock_guard lock(m_mutex);
        // A cancel may have come since ask returned; storing the answer then would bring back a
        // secret that cancel had cleared.
        if (!m_cancelled)
            m_remembered.insert(memoryKey, answers->first());
        return answers->first();
    }

    // Must not run on the owner's thread: the wait would block the event loop that has to deliver
    // the question.
    std::optional<QList<QString>> ask(const CredentialRequest &request)
    {
        const auto ticket = std::make_shared<Ticket>();
        std::unique_lock lock(m_mutex);
        if (m_cancelled || !m_owner)
            return std::nullopt;
        // Posted under the lock: the owner detaches under it before it is destroyed, and
        // its destruction drops a job posted to it that has not run.
        QMetaObject::invokeMethod(
            m_owner,
            [owner = m_owner, request, self = shared_from_this(), ticket] {
                owner->enqueue(request, self, ticket);
            },
            Qt::QueuedConnection);
        // Waiting releases the mutex, which lets settle, cancel and detach in. The ticket is
        // shared, so a late settle still has a valid one to write to after this thread has left.
        m_answered.wait(lock, [&] { return ticket->settled || m_cancelled; });
        if (m_cancelled)
            return std::nullopt;
        return ticket->answers;
    }

    std::mutex m_mutex;
    std::condition_variable m_answered;
    CredentialRequests *m_owner;
    bool m_cancelled = false;
    QHash<QString, QString> m_remembered;
};

// The same path text always gives the same id, so a kept passphrase is found again in a later run.
// Changing the namespace value, or writing the path differently, gives another id and misses it.
QUuid keyPassphraseSecretId(const QString &keyFile)
{
    static const QUuid keyPassphrases(QStringLiteral("01f228c6-7901-46ac-838d-6abe42032fb4"));
    return QUuid::createUuidV5(keyPassphrases, keyFile);
}

CredentialRequests::CredentialRequests(QObject *parent)
    : QObject(parent)
{ }

CredentialRequests::~CredentialRequests()
{
    // Prompters may outlive this object, so those still alive are cut off and their waiting
    // threads released.
    for (const std::weak_ptr<Bridge> &weak : std::as_const(m_bridges)) {
        if (const std::shared_ptr<Bridge> bridge = weak.lock())
            bridge->detach();
    }
}

std::shared_ptr<CredentialPrompter> CredentialRequests::prompter()
{
    auto bridge = std::make_shared<Bridge>(this);
    m_bridges.removeIf([](const std::weak_ptr<Bridge> &weak) { return weak.expired(); });
    m_bridges.append(bridge);
    return bridge;
}

void CredentialRequests::cancel(const std::shared_ptr<CredentialPrompter> &prompter)
{
    if (!prompter)
        return;
    prompter->cancel();
    // Looked up before the erase, which may remove the front. Listeners hear of it only when the
    // question they show goes away.
    const bool frontGoes = !m_queue.empty() && m_queue.front().bridge == prompter;
    std::erase_if(m_queue, [&](const Pending &pending) { return pending.bridge == prompter; });
    if (frontGoes)
        Q_EMIT pendingRequestChanged();
}

std::optional<CredentialRequest> CredentialRequests::pendingRequest() const
{
    if (m_queue.empty())
        return std::nullopt;
    return m_queue.front().request;
}

void CredentialRequests::enqueue(const CredentialRequest &request,
    const std::shared_ptr<Bridge> &bridge, const std::shared_ptr<Ticket> &ticket)
{
    const auto *passphrase = std::get_if<KeyPassphraseRequest>(&request);
    // After a refusal the store is passed over, since its passphrase may be the one refused, and
    // the user is asked instead.
    if (passphrase && !passphrase->previousAnswerRefused && m_secrets) {
        if (const std::optional<QString> kept
            = m_secrets->password(keyPassphraseSecretId(passphrase->keyFile))) {
            bridge->settle(ticket, QList<QString> {*kept});
            return;
        }
    }
    m_queue.push_back({request, bridge, ticket});
    // A question queued behind another leaves the front as it was, so nothing is announced.
    if (m_queue.size() == 1)
        Q_EMIT pendingRequestChanged();
}

void CredentialRequests::answer(const QList<QString> &answers, bool keep)
{
    if (m_queue.empty())
        return;
    const auto *passphrase = std::get_if<KeyPassphraseRequest>(&m_queue.front().request);
    // Stored before settleFront, which pops the entry that passphrase points into. Keeping applies
    // to key passphrases alone; for other questions the flag has no effect.
    if (keep && passphrase && m_secrets && answers.size() == 1)
        m_secrets->setPassword(answers.first(), keyPassphraseSecretId(passphrase->keyFile));
    settleFront(answers);
}

void CredentialRequests::decline()
{
    if (!m_queue.empty())
        settleFront(std::nullopt);
}

void CredentialRequests::settleFront(const std::optional<QList<QString>> &answers)
{
    // Needs a non-empty queue, which both callers check. The entry is copied and popped before the
    // signal, so pendingRequest already gives the next question, or nothing, to whoever listens.
    const Pending front = m_queue.front();
    m_queue.pop_front();
    front.bridge->settle(front.ticket, answers);
    Q_EMIT pendingRequestChanged();
}

} // namespace Orvanta
