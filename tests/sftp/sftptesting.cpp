/*
 * Builds the settings the SFTP tests log in with and a prompt that answers from a list. Both
 * settingsFor overloads copy address, user and known hosts of a test server; the peer's one adds a
 * password. Tests then change single fields before they open a session.
 */
#include "sftptesting.h"

#include <memory>

#include <pwd.h>
#include <unistd.h>

namespace Orvanta::Testing {

QString localUserName()
{
    const passwd *entry = ::getpwuid(::getuid());
    // getpwuid gives null for a user without a passwd entry.
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

Private::SshSettings settingsFor(const SshServerProcess &server, const QString &emptySshFolder)
{
    Private::SshSettings settings;
    settings.host = server.host();
    settings.port = server.port();
    settings.username = localUserName();
    settings.sshFolder = emptySshFolder;
    settings.knownHostsFiles = {server.knownHostsFile()};
    settings.timeout = std::chrono::milliseconds(10000);
    return settings;
}

Private::SshSettings settingsFor(const SftpPeerProcess &peer, const QString &emptySshFolder)
{
    Private::SshSettings settings;
    settings.host = peer.host();
    settings.port = peer.port();
    settings.username = peer.user();
    settings.password = peer.password();
    settings.sshFolder = emptySshFolder;
    settings.knownHostsFiles = {peer.knownHostsFile()};
    settings.timeout = std::chrono::milliseconds(10000);
    return settings;
}

Private::CredentialPrompt RecordingPrompt::callback()
{
    // Holds this, so the prompt must outlive the callback. The question is recorded first, so a
    // declined one counts too.
    return [this](const Private::CredentialRequest &request) -> std::optional<QStringList> {
        asked.append(request);
        if (answers.isEmpty())
            return std::nullopt;
        return answers.takeFirst();
    };
}

} // namespace Orvanta::Testing
