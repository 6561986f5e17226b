/*
 * Tests how a credential question travels from a connection's thread to the main thread and its
 * answer back. A prompter's call blocks its thread until the question is answered, declined or
 * cancelled, so the tests ask through std::async and keep the main thread free to wait for the
 * pending request, settle it and then collect the future. The tests cover what one prompter
 * remembers, how waiting threads are let go, and how a passphrase kept in the secret store serves
 * later prompters.
 */
#include <future>
#include <thread>

#include <QTest>

#include <gtest/gtest.h>

#include "session/credentialrequests.h"
#include "support/memorysecretstore.h"
#include "support/qtprinters.h"

using namespace Orvanta;

namespace {

/// Asks on a thread of its own, as an engine's I/O thread does, and hands back the answer.
template<typename Question> auto askedOnAnotherThread(Question question)
{
    // The async policy is needed: a deferred call would run only inside get(), on the very thread
    // that has to answer it. The future also joins its thread when destroyed, so a question must
    // be settled before its future goes out of scope.
    return std::async(std::launch::async, std::move(question));
}

// Polls with a zero wait while qWaitFor() turns the event loop, so work queued for the main thread
// can still run; a plain get() would block it. Returns false if the answer doesn't come in time.
template<typename Answer> bool arrives(std::future<Answer> &answer)
{
    return QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
}

const KeyPassphraseRequest keyQuestion {QStringLiteral("pi.local"), QStringLiteral("/k/id"), false};

TEST(CredentialRequests, AQuestionWaitsForTheMainThreadAndIsAskedOncePerPrompter)
{
    CredentialRequests requests;
    const std::shared_ptr<CredentialPrompter> prompter = requests.prompter();
    auto answer = askedOnAnotherThread([&] { return prompter->keyPassphrase(keyQuestion); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests.hasPendingRequest(); }));
    // Kept in a variable because get_if() returns a pointer into it.
    const std::optional<CredentialRequest> pending = requests.pendingRequest();
    const auto *shown = std::get_if<KeyPassphraseRequest>(&*pending);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->keyFile, QStringLiteral("/k/id"));
    // The thread must stay blocked after the question is shown, until the answer is given.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    requests.answer({QStringLiteral("secret")});
    ASSERT_TRUE(arrives(answer));
    EXPECT_EQ(answer.get(), QStringLiteral("secret"));
    EXPECT_FALSE(requests.hasPendingRequest());

    // The transfers' connection of the same site gets the answer without a question; once
    // the key refuses it, the user is asked again.
    EXPECT_EQ(prompter->keyPassphrase(keyQuestion), QStringLiteral("secret"));
    // The same question with only this flag changed, so the flag alone makes the prompter ask
    // again instead of giving the remembered "secret".
    KeyPassphraseRequest refused = keyQuestion;
    refused.previousAnswerRefused = true;
    auto again = askedOnAnotherThread([&] { return prompter->keyPassphrase(refused); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests.hasPendingRequest(); }));
    requests.decline();
    ASSERT_TRUE(arrives(again));
    EXPECT_EQ(again.get(), std::nullopt);

    // Keyboard-interactive answers are never remembered, and must match the prompts.
    const KeyboardInteractiveRequest round {QStringLiteral("pi.local"), QStringLiteral("pi"),
        QStringLiteral("Login"), QStringLiteral("Two steps"),
        {{QStringLiteral("Password: "), false}, {QStringLiteral("Code: "), true}}};
    // Two answers to the two prompts are passed on as given; one answer to two prompts arrives as
    // nullopt. The second pass asks the same round again and must become pending again, which
    // shows that the first answers weren't remembered.
    for (const QList<QString> &given : {QList<QString> {QStringLiteral("a"), QStringLiteral("1")},
             QList<QString> {QStringLiteral("a")}}) {
        auto answers = askedOnAnotherThread([&] { return prompter->keyboardInteractive(round); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return requests.hasPendingRequest(); }));
        requests.answer(given);
        ASSERT_TRUE(arrives(answers));
        EXPECT_EQ(
            answers.get(), given.size() == 2 ? std::optional<QList<QString>>(given) : std::nullopt);
    }
}

TEST(CredentialRequests, CancellingOrDestroyingFreesAWaitingThread)
{
    CredentialRequests requests;
    const std::shared_ptr<CredentialPrompter> cancelled = requests.prompter();
    const std::shared_ptr<CredentialPrompter> other = requests.prompter();
    auto first = askedOnAnotherThread([&] { return cancelled->keyPassphrase(keyQuestion); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests.hasPendingRequest(); }));
    // Asked only once the first question is pending, so this one has to queue behind it.
    auto second = askedOnAnotherThread([&] {
        return other->password({QStringLiteral("h"), QStringLiteral("u"), false});
    });
    requests.cancel(cancelled);
    ASSERT_TRUE(arrives(first));
    EXPECT_EQ(first.get(), std::nullopt);
    // The other prompter's question is the one shown now; later questions of the cancelled
    // one return at once.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // A pending request alone could still be the cancelled passphrase question; the password
        // type shows that the queue has moved on.
        return requests.pendingRequest()
            && std::holds_alternative<PasswordRequest>(*requests.pendingRequest());
    }));
    // Called on the main thread itself, where a question that still waited would never be
    // answered.
    EXPECT_EQ(cancelled->keyPassphrase(keyQuestion), std::nullopt);

    // On the heap, so that it can be destroyed while a thread is waiting in one of its prompters.
    auto owner = std::make_unique<CredentialRequests>();
    const std::shared_ptr<CredentialPrompter> orphan = owner->prompter();
    auto waiting = askedOnAnotherThread([&] { return orphan->keyPassphrase(keyQuestion); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return owner->hasPendingRequest(); }));
    owner.reset();
    ASSERT_TRUE(arrives(waiting));
    EXPECT_EQ(waiting.get(), std::nullopt);
    // The shared pointer keeps the prompter alive after its owner, and it then answers at once
    // with nothing.
    EXPECT_EQ(orphan->keyPassphrase(keyQuestion), std::nullopt);

    // The second question has outlasted the cancelling of its neighbour and still takes its
    // answer.
    requests.answer({QStringLiteral("pw")});
    ASSERT_TRUE(arrives(second));
    EXPECT_EQ(second.get(), QStringLiteral("pw"));
}

TEST(CredentialRequests, AKeptPassphraseIsTakenFromTheSecretStoreUntilTheKeyRefusesIt)
{
    // Declared before the requests that are given its address, so it is destroyed after them.
    MemorySecretStore secrets;
    CredentialRequests requests;
    requests.setSecretStore(&secrets);
    // Each question in this test comes from a new prompter, so an answer that arrives unasked can
    // only be from the store and not from a prompter's memory.
    auto answer = askedOnAnotherThread(
        [prompter = requests.prompter()] { return prompter->keyPassphrase(keyQuestion); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests.hasPendingRequest(); }));
    // The true asks for the answer to be kept; the later answer "new" leaves it out and so doesn't
    // replace "kept" in the store.
    requests.answer({QStringLiteral("kept")}, true);
    ASSERT_TRUE(arrives(answer));
    EXPECT_EQ(
        secrets.password(keyPassphraseSecretId(QStringLiteral("/k/id"))), QStringLiteral("kept"));
    // Different key files need different ids, or one key's passphrase would overwrite another's.
    EXPECT_NE(keyPassphraseSecretId(QStringLiteral("/k/id")),
        keyPassphraseSecretId(QStringLiteral("/k/other")));

    // A later connection's prompter finds it without asking...
    auto later = askedOnAnotherThread(
        [prompter = requests.prompter()] { return prompter->keyPassphrase(keyQuestion); });
    ASSERT_TRUE(arrives(later));
    EXPECT_EQ(later.get(), QStringLiteral("kept"));
    EXPECT_FALSE(requests.hasPendingRequest());

    // ...until the key refuses it: then the user is asked, and the kept one stays unless
    // the new answer is kept in its place.
    KeyPassphraseRequest refused = keyQuestion;
    refused.previousAnswerRefused = true;
    auto asked = askedOnAnotherThread(
        [prompter = requests.prompter(), refused] { return prompter->keyPassphrase(refused); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests.hasPendingRequest(); }));
    requests.answer({QStringLiteral("new")});
    ASSERT_TRUE(arrives(asked));
    EXPECT_EQ(asked.get(), QStringLiteral("new"));
    EXPECT_EQ(
        secrets.password(keyPassphraseSecretId(QStringLiteral("/k/id"))), QStringLiteral("kept"));
}

} // namespace
