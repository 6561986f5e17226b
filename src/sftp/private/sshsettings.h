#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "remote/exchangeline.h"

namespace Orvanta {
class TransferCancellation;
} // namespace Orvanta

namespace Orvanta::Private {

/// @brief A question the engine asks the user while logging in: a key's passphrase, a
/// password, or the prompts of one keyboard-interactive round. Asked on the I/O thread.
struct CredentialRequest
{
    enum class Kind { passphrase, password, keyboardInteractive };
    struct Prompt
    {
        QString text;
        bool echo = false;
    };

    Kind kind = Kind::password;
    QString host;
    QString username;
    /// For a passphrase: the key file.
    QString keyFile;
    /// The answer given last time (or the one the settings hold) was refused.
    bool previousAnswerRefused = false;
    /// Keyboard-interactive only: the server's own texts.
    QString name;
    QString instruction;
    QList<Prompt> prompts;
};

/// One answer per prompt (one for a passphrase or password); nothing when the user
/// declined, which ends the login: the connect fails with FTPError::cancelled.
using CredentialPrompt = std::function<std::optional<QStringList>(const CredentialRequest &)>;

/// @brief Everything one SSH connection is opened with.
struct SshSettings
{
    QString host;
    /// 22 lets ~/.ssh/config choose the port; any other port holds.
    qint64 port = 22;
    /// Empty: the user ~/.ssh/config names, or else the local user.
    QString username;
    /// Tried when the server asks for a password, before asking.
    QString password;
    /// Tried for an encrypted key before asking.
    QString keyPassphrase;
    /// Tried before ~/.ssh/config's and the default keys.
    QString identityFile;
    /// Where the user's own SSH files are (~/.ssh): config, default keys.
    QString sshFolder;
    /// The files whose keys are trusted, looked in in order.
    QList<QString> knownHostsFiles;
    /// Where a key the user chose to trust is added.
    QString ownKnownHostsFile;
    /// An unknown key with this fingerprint is trusted (and added to ownKnownHostsFile when
    /// that is set); a changed key never is.
    std::optional<QString> trustedFingerprint;
    bool rememberTrustedKey = true;
    CredentialPrompt prompt;
    /// Told of the connection's steps and requests in plain words; null: nothing is told.
    ExchangeCallback onExchange;
    std::chrono::milliseconds timeout {60000};
    /// Cuts the connection while it is made and logs in; the connect then fails with
    /// FTPError::cancelled. Not owned; only read while the connection is made.
    TransferCancellation *cancellation = nullptr;
};

} // namespace Orvanta::Private
