#pragma once

#include <optional>

#include <QList>
#include <QString>

namespace Orvanta {

/// The passphrase of an encrypted private key.
struct KeyPassphraseRequest
{
    QString host;
    /// The key file, as a path on the local disk.
    QString keyFile;
    /// The answer given last time for this key did not open it.
    bool previousAnswerRefused = false;
};

/// The password of an account, when the configuration gave none or the server refused it.
struct PasswordRequest
{
    QString host;
    QString username;
    bool previousAnswerRefused = false;
};

/// One round of keyboard-interactive authentication: the server's texts and its prompts,
/// all of them outside data to be shown as plain text.
struct KeyboardInteractiveRequest
{
    struct Prompt
    {
        QString text;
        /// Whether the answer may be shown as it is typed (false for a password).
        bool echo = false;
    };

    QString host;
    QString username;
    /// The server's name for the round and its instruction; either may be empty.
    QString name;
    QString instruction;
    /// May be empty: the server only shows the texts and wants an empty answer list.
    QList<Prompt> prompts;
};

/// @brief What an engine asks the user while it authenticates. The engine calls the three
/// questions on one of its I/O threads, never on the main thread; each blocks that thread
/// until the main thread has answered or the prompt is cancelled. An implementation posts
/// the question to the main thread and waits for the answer there, holding nothing of the
/// main thread's that may be gone by then.
///
/// An answer of nothing means the user declined, or the prompt was cancelled: the engine
/// then asks nothing more on that connection and the connect fails with
/// FTPError::cancelled. Answers are secrets: the engine never logs, shows or keeps them
/// beyond the authentication step they were asked for.
class CredentialPrompter
{
public:
    virtual ~CredentialPrompter() = default;

    virtual std::optional<QString> keyPassphrase(const KeyPassphraseRequest &request) = 0;
    virtual std::optional<QString> password(const PasswordRequest &request) = 0;
    /// One answer for each prompt, in order.
    virtual std::optional<QList<QString>> keyboardInteractive(
        const KeyboardInteractiveRequest &request)
        = 0;

    /// From any thread: the question waiting now, and every later one, return nothing at
    /// once. Whoever answers the questions calls it when it gives the connection up, and
    /// at the latest before it is destroyed, so that no I/O thread waits for it for ever.
    virtual void cancel() = 0;
};

} // namespace Orvanta
