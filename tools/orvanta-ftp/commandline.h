#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "commandline/argumentparser.h"
#include "common/certificatefingerprint.h"
#include "common/connectionsecurity.h"
#include "common/remoteprotocol.h"
#include "commandline/programdescription.h"
#include "folders/transferbatch.h"
#include "sync/syncplan.h"

namespace Orvanta::Tool {

/// @brief What one run of orvanta-ftp was asked to do. A request for help or the version
/// leaves the rest empty.
struct CommandLine
{
    StandardRequest request = StandardRequest::none;
    RemoteProtocol protocol = RemoteProtocol::ftp;
    /// 21 for FTP, 22 for SFTP unless given.
    qint64 port = 21;
    QString user;
    bool passwordFromStdin = false;
    ConnectionSecurity security = ConnectionSecurity::plain;
    /// Authorities (or a certificate) to trust besides the system's.
    QString caFile;
    /// The one certificate to accept.
    std::optional<CertificateFingerprint> pin;
    /// SFTP: the private key to offer after the agent's.
    QString identityFile;
    /// SFTP: the known-hosts file read instead of ~/.ssh/known_hosts.
    QString knownHostsFile;
    /// SFTP: the fingerprint ("SHA256:...") of a host key to accept for this run though no
    /// known-hosts file holds it.
    std::optional<QString> hostKey;
    QString host;
    QString command;
    /// get -r or put -r: a whole folder, as a folder batch.
    bool recursive = false;
    /// The command's arguments, without the -r.
    QStringList arguments;
    /// A folder transfer's files at the same time.
    int parallel = 4;
    /// What a folder transfer does with a file that exists at its destination.
    TransferBatch::ConflictAnswer existing = TransferBatch::ConflictAnswer::skip;
    /// sync: which side is made like the other.
    SyncDirection direction = SyncDirection::upload;
    /// sync: compare files of the same size by their contents, hashed by the server.
    bool compareContents = false;
    /// sync: delete what is only on the destination.
    bool deleteOnlyOnDestination = false;
    /// sync: print what would be done, and do nothing.
    bool dryRun = false;
    /// Bytes a second at most; 0 without a limit.
    qint64 limitRate = 0;
    /// get, put, get -r, put -r and sync: give each file its source's modification time.
    bool keepTimes = true;
};

/// orvanta-ftp's options, commands, exit statuses and files: the source of its parser,
/// its --help and its manual page.
const ProgramDescription &programDescription();

/// The usage text printed on a usage error, one line per command after the first.
QString usageText();

/// Whether @p text is a host key fingerprint as OpenSSH prints it: "SHA256:" and 43 characters
/// of unpadded base64.
bool isHostKeyFingerprint(const QString &text);

/// Reads the arguments after the program name; absent when they do not form a valid call,
/// with what is wrong in @p problem when there is more to say than the usage.
std::optional<CommandLine> parseCommandLine(
    const QStringList &arguments, QString *problem = nullptr);

/// Bytes a second as curl writes them: a whole or decimal number, optionally followed by K,
/// M or G (powers of 1024, either case): "500K", "10M", "1.5G", "2048". Absent for anything
/// else and for less than one byte a second.
std::optional<qint64> parseRate(const QString &text);

} // namespace Orvanta::Tool
