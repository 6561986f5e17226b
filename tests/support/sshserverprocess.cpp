/*
 * Runs the real OpenSSH tools as child processes for tests: ssh-keygen makes the keys, sshd serves
 * them and ssh-agent holds one. Each server or agent keeps its files in its own temporary folder,
 * and its constructor blocks until the process is usable or has failed, so callers check
 * isRunning() first. Configuration files are built from the keys and the chosen port, so both have
 * to exist before writeConfiguration() runs. stopProcess() ends the long-running children and is
 * called from the destructors.
 */
#include "support/sshserverprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcessEnvironment>
#include <QTcpServer>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Orvanta::Testing {

namespace {

// Listening on port 0 makes the system pick a free port. The probe closes on return, so another
// process can take the port before sshd binds it; the constructor's retries cover that. Returns 0
// when no port could be had.
quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// Comparing the count with the size makes a short write a failure too. Truncating lets a retry
// replace the files of the attempt before.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

} // namespace

std::optional<QString> runSshKeygen(const QStringList &arguments, QString *error)
{
    QProcess keygen;
    keygen.start(QStringLiteral("ssh-keygen"), arguments);
    // waitForFinished() is also false when the program could not be started. The exit status is
    // checked besides the code because a crashed process has no meaningful exit code.
    if (!keygen.waitForFinished(30000) || keygen.exitStatus() != QProcess::NormalExit
        || keygen.exitCode() != 0) {
        if (error)
            *error
                = QStringLiteral("ssh-keygen %1 failed: %2")
                      .arg(arguments.join(u' '), QString::fromUtf8(keygen.readAllStandardError()));
        return std::nullopt;
    }
    return QString::fromUtf8(keygen.readAllStandardOutput());
}

// The fingerprint is filled in last, together with the other fields, so an empty one tells callers
// that some step failed.
SshKeyPair SshKeyPair::make(const QString &folder, const QString &name, const QString &passphrase)
{
    SshKeyPair pair;
    const QString file = folder + u'/' + name;
    // An empty passphrase after -N makes an unencrypted key; giving -N at all keeps ssh-keygen
    // from prompting, which would block the test.
    if (!runSshKeygen({QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                          QStringLiteral("-N"), passphrase, QStringLiteral("-C"), name,
                          QStringLiteral("-f"), file},
            &pair.error))
        return pair;
    // ssh-keygen writes the public half beside the private file, under the same name with ".pub"
    // added.
    QFile publicKey(file + QStringLiteral(".pub"));
    if (!publicKey.open(QIODevice::ReadOnly)) {
        pair.error = publicKey.fileName() + QStringLiteral(" cannot be read");
        return pair;
    }
    const std::optional<QString> listed
        = runSshKeygen({QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
                           QStringLiteral("-f"), publicKey.fileName()},
            &pair.error);
    if (!listed || listed->split(u' ').size() < 2)
        return pair;
    pair.privateKeyFile = file;
    pair.publicKeyLine = QString::fromUtf8(publicKey.readAll()).trimmed();
    // The -l output looks like "256 SHA256:abc name (ED25519)", so the second field is the
    // fingerprint.
    pair.fingerprint = listed->split(u' ').at(1);
    return pair;
}

SshServerProcess::SshServerProcess(Forwarding forwarding)
{
    if (!m_dir.isValid()) {
        m_startError = QStringLiteral("cannot create a temporary directory");
        return;
    }
    QDir().mkpath(rootPath());
    QDir().mkpath(scratchPath());
    // Keys are made once, before the attempts below, so a retry changes the port but not the
    // server's identity.
    m_hostKey = SshKeyPair::make(m_dir.path(), QStringLiteral("host_ed25519"));
    m_userKey = SshKeyPair::make(m_dir.path(), QStringLiteral("user_ed25519"));
    m_encryptedUserKey
        = SshKeyPair::make(m_dir.path(), QStringLiteral("user_encrypted_ed25519"), passphrase());
    if (m_hostKey.fingerprint.isEmpty() || m_userKey.fingerprint.isEmpty()
        || m_encryptedUserKey.fingerprint.isEmpty()) {
        m_startError = QStringLiteral("ssh-keygen made no keys: ") + m_hostKey.error
            + m_userKey.error + m_encryptedUserKey.error;
        return;
    }
    // sshd checks that its privilege separation folder exists before it starts.
    ::mkdir("/run/sshd", 0755);
    // sshd cannot be given port 0, so it is given a port that was free a moment ago, and
    // another one when a test elsewhere took it meanwhile.
    for (int attempt = 0; attempt < 5 && !m_running; ++attempt) {
        m_port = freeLoopbackPort();
        // Written anew on each attempt, since both sshd_config and the known-hosts file contain
        // the port.
        if (!writeConfiguration(forwarding)) {
            m_startError = QStringLiteral("cannot write the sshd configuration");
            return;
        }
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // With -e sshd logs to standard error, and waitForReadyRead() watches only the current
        // read channel, so that channel has to be standard error.
        m_process.setReadChannel(QProcess::StandardError);
        // -D keeps sshd in the foreground. Otherwise it would detach, and m_process would no
        // longer stand for the running server.
        m_process.start(QStringLiteral("/usr/sbin/sshd"),
            {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                m_dir.filePath(QStringLiteral("sshd_config"))});
        if (!m_process.waitForStarted(10000)) {
            m_startError = QStringLiteral("sshd did not start: ") + m_process.errorString();
            return;
        }
        const QDeadlineTimer deadline(20000);
        QByteArray log;
        // Ends when sshd reports that it listens, when it exits, for instance because the port was
        // taken, or after 20 seconds. The log is accumulated because the message may arrive split
        // over several reads.
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            log += m_process.readAllStandardError();
            if (log.contains("Server listening on")) {
                m_running = true;
                break;
            }
        }
        if (!m_running) {
            // The text stays set even if a later attempt succeeds, so isRunning() is what tells
            // success. The process has to be stopped before QProcess can start it again.
            m_startError = QStringLiteral("sshd did not listen: ") + QString::fromUtf8(log);
            stopProcess(m_process);
        }
    }
}

SshServerProcess::~SshServerProcess()
{
    // Runs before the members are destroyed, so sshd is gone by the time m_dir removes the folder
    // it works in.
    stopProcess(m_process);
}

QString SshServerProcess::rootPath() const
{
    return m_dir.filePath(QStringLiteral("root"));
}

QString SshServerProcess::scratchPath() const
{
    return m_dir.filePath(QStringLiteral("scratch"));
}

QString SshServerProcess::knownHostsFile() const
{
    return m_dir.filePath(QStringLiteral("known_hosts"));
}

bool SshServerProcess::writeConfiguration(Forwarding forwarding)
{
    // One public key per line, as authorized_keys expects, so either user key can log in.
    const QByteArray authorized
        = (m_userKey.publicKeyLine + u'\n' + m_encryptedUserKey.publicKeyLine + u'\n').toUtf8();
    const QByteArray known = QStringLiteral("[%1]:%2 %3\n")
                                 .arg(host())
                                 .arg(m_port)
                                 .arg(m_hostKey.publicKeyLine.section(u' ', 0, 1))
                                 .toUtf8();
    // Tests run as root: root may log in with the suite's keys only, never with a password.
    const QByteArray configuration
        = QStringLiteral("ListenAddress %1\n"
                         "Port %2\n"
                         "HostKey %3\n"
                         "PidFile none\n"
                         "AuthorizedKeysFile %4\n"
                         "PermitRootLogin prohibit-password\n"
                         "PubkeyAuthentication yes\n"
                         "PasswordAuthentication no\n"
                         "KbdInteractiveAuthentication no\n"
                         "UsePAM no\n"
                         "StrictModes no\n"
                         "AllowAgentForwarding no\n"
                         "%6"
                         "X11Forwarding no\n"
                         "LogLevel INFO\n"
                         "Subsystem sftp internal-sftp -d %5\n")
              .arg(host())
              .arg(m_port)
              .arg(m_hostKey.privateKeyFile, m_dir.filePath(QStringLiteral("authorized_keys")),
                  rootPath(),
                  forwarding == Forwarding::none
                      ? QStringLiteral("AllowTcpForwarding no\n")
                      : QStringLiteral("AllowTcpForwarding local\nPermitOpen 127.0.0.1:*\n"))
              .toUtf8();
    // The numbers of the placeholders, not their places in the text, decide which argument goes
    // where: %6 is the forwarding block although it stands before %5, the SFTP start folder.
    // Writing stops at the first file that fails.
    return writeFile(m_dir.filePath(QStringLiteral("authorized_keys")), authorized)
        && writeFile(knownHostsFile(), known)
        && writeFile(m_dir.filePath(QStringLiteral("sshd_config")), configuration);
}

SshAgentProcess::SshAgentProcess(const QString &privateKeyFile)
{
    if (!m_dir.isValid()) {
        m_startError = QStringLiteral("cannot create a temporary directory");
        return;
    }
    // -a fixes the socket path in advance, so socketPath() is known without parsing the agent's
    // output; -D keeps the agent a direct child that can be stopped.
    m_process.start(
        QStringLiteral("ssh-agent"), {QStringLiteral("-D"), QStringLiteral("-a"), socketPath()});
    if (!m_process.waitForStarted(10000)) {
        m_startError = QStringLiteral("ssh-agent did not start: ") + m_process.errorString();
        return;
    }
    // The agent names its socket once it listens on it.
    const QDeadlineTimer deadline(10000);
    QByteArray said;
    // A timeout or an early exit is not reported here; ssh-add then fails for want of an agent and
    // sets the error.
    while (!said.contains("SSH_AUTH_SOCK") && !deadline.hasExpired()
        && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(200);
        said += m_process.readAllStandardOutput();
    }
    QProcess add;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set only in the environment of ssh-add, so the test process keeps its own SSH_AUTH_SOCK.
    environment.insert(QStringLiteral("SSH_AUTH_SOCK"), socketPath());
    add.setProcessEnvironment(environment);
    add.start(QStringLiteral("ssh-add"), {QStringLiteral("-q"), privateKeyFile});
    if (!add.waitForFinished(10000) || add.exitCode() != 0) {
        m_startError
            = QStringLiteral("ssh-add failed: ") + QString::fromUtf8(add.readAllStandardError());
        return;
    }
    // Reached only once the key is loaded, so a running agent already holds it.
    m_running = true;
}

SshAgentProcess::~SshAgentProcess()
{
    stopProcess(m_process);
}

QString SshAgentProcess::socketPath() const
{
    return m_dir.filePath(QStringLiteral("agent.sock"));
}

void stopProcess(QProcess &process)
{
    // Returns at once for a process that never started or has already ended, so destructors can
    // call this after a failed constructor.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // Allows 3 seconds for a normal exit, then kills and waits again so that the child is reaped.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

ConnectionConfiguration SshServerProcess::clientConfiguration() const
{
    ConnectionConfiguration configuration;
    configuration.protocol = RemoteProtocol::sftp;
    configuration.host = host();
    configuration.port = port();
    const passwd *user = ::getpwuid(::getuid());
    // getpwuid() returns null for a user id without a passwd entry; the name is then left empty.
    configuration.username = user ? QString::fromLocal8Bit(user->pw_name) : QString();
    configuration.identityFile = m_userKey.privateKeyFile;
    configuration.knownHostsFiles = QStringList {knownHostsFile()};
    // Only names the path; nothing here creates the file.
    configuration.ownKnownHostsFile = scratchPath() + QStringLiteral("/own");
    return configuration;
}

} // namespace Orvanta::Testing
