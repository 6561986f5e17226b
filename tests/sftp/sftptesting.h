#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "sftp/private/sshsettings.h"
#include "support/sftppeerprocess.h"
#include "support/sshserverprocess.h"

namespace Orvanta::Testing {

/// The name of the user the suite runs as, whom the test sshd lets in with the suite's keys.
QString localUserName();

/// Settings for the test sshd: its known-hosts file, no key of the user's own ~/.ssh (an
/// empty folder stands in for it) and a short timeout.
Private::SshSettings settingsFor(const SshServerProcess &server, const QString &emptySshFolder);
Private::SshSettings settingsFor(const SftpPeerProcess &peer, const QString &emptySshFolder);

/// @brief Answers the engine's questions from a list and records what was asked.
struct RecordingPrompt
{
    QList<Private::CredentialRequest> asked;
    QList<QStringList> answers;

    Private::CredentialPrompt callback();
};

} // namespace Orvanta::Testing
