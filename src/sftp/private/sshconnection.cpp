#include "sftp/private/sshconnection.h"

#include <algorithm>
#include <cstring>

#include <QDateTime>
#include <QFileInfo>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include "remote/engine/socketregistry.h"
#include "remote/ftperror.h"
#include "remote/transfercancellation.h"

namespace Orvanta::Private {

namespace {

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString methodNames(int methods)
{
    QStringList names;
    if (methods & SSH_AUTH_METHOD_PUBLICKEY)
        names << QStringLiteral("publickey");
    if (methods & SSH_AUTH_METHOD_PASSWORD)
        names << QStringLiteral("password");
    if (methods & SSH_AUTH_METHOD_INTERACTIVE)
        names << QStringLiteral("keyboard-interactive");
    return names.join(u',');
}

// Whether @p name reaches a shell as the one word it is: letters, digits and what host and
// user names hold besides (IPv6 addresses and their zones, "ann@example.com").
bool isPlainName(const QString &name)
{
    return std::all_of(name.cbegin(), name.cend(),
        [](QChar c) { return c.isLetterOrNumber() || QStringView(u"._-@:%+").contains(c); });
}

// A text libssh has from the server, as one line of the log.
QString libraryText(const char *text)
{
    return loggableText(QString::fromUtf8(text ? text : ""));
}

} // namespace

QString timeoutText(std::chrono::milliseconds timeout)
{
    const qint64 milliseconds = timeout.count();
    const QString seconds = milliseconds % 1000 == 0 ? QString::number(milliseconds / 1000)
                                                     : QString::number(double(milliseconds) / 1000);
    return QStringLiteral("Timed out after %1 s").arg(seconds);
}

SshConnection::SshConnection(const SshSettings &settings, const std::function<void()> &onGreeting)
    : m_settings(settings)
    , m_log(settings.onExchange)
{
    m_session = ssh_new();
    if (!m_session)
        throw FTPError::connectionFailed(QStringLiteral("The SSH library could not start"));
    try {
        configure();
        connectToServer();
        checkHostKey();
        if (onGreeting)
            onGreeting();
        authenticate();
        openSftpChannel();
    } catch (const FTPError &error) {
        const bool cancelled = m_settings.cancellation && m_settings.cancellation->isCancelled();
        if (m_settings.cancellation)
            m_settings.cancellation->detach();
        release();
        if (cancelled)
            throw FTPError::cancelled();
        throw;
    } catch (...) {
        if (m_settings.cancellation)
            m_settings.cancellation->detach();
        release();
        throw;
    }
    if (m_settings.cancellation)
        m_settings.cancellation->detach();
}

SshConnection::~SshConnection()
{
    release();
}

void SshConnection::release() noexcept
{
    if (m_channel) {
        ssh_channel_free(m_channel);
        m_channel = nullptr;
    }
    if (m_session) {
        ssh_disconnect(m_session);
        ssh_free(m_session);
        m_session = nullptr;
    }
    if (m_descriptor >= 0)
        closeSocket(m_descriptor);
    m_descriptor = -1;
}

QString SshConnection::failureMessage(qint64 startedAt) const
{
    if (now() - startedAt >= m_settings.timeout.count())
        return timeoutText(m_settings.timeout);
    const QString text = QString::fromUtf8(ssh_get_error(m_session)).trimmed();
    return text.isEmpty() ? QStringLiteral("The connection was closed") : text;
}

void SshConnection::configure()
{
    const auto set = [this](ssh_options_e option, const void *value) {
        if (ssh_options_set(m_session, option, value) != SSH_OK)
            throw FTPError::invalidArgument(QString::fromUtf8(ssh_get_error(m_session)));
    };
    const int quiet = SSH_LOG_NOLOG;
    set(SSH_OPTIONS_LOG_VERBOSITY, &quiet);
    const QByteArray host = m_settings.host.toUtf8();
    set(SSH_OPTIONS_HOST, host.constData());
    // What the site names holds over ~/.ssh/config, as the command line does for ssh; the
    // configuration only fills in what is left open (port 22 counts as left open).
    if (m_settings.port != 22) {
        const unsigned int port = unsigned(m_settings.port);
        set(SSH_OPTIONS_PORT, &port);
    }
    if (!m_settings.username.isEmpty())
        set(SSH_OPTIONS_USER, m_settings.username.toUtf8().constData());
    if (!m_settings.sshFolder.isEmpty()) {
        set(SSH_OPTIONS_SSH_DIR, QFile::encodeName(m_settings.sshFolder).constData());
        const QString config = m_settings.sshFolder + QStringLiteral("/config");
        if (QFileInfo::exists(config)
            && ssh_options_parse_config(m_session, QFile::encodeName(config).constData()) != 0)
            throw FTPError::connectionFailed(config + QStringLiteral(" cannot be read"));
    }
    if (!m_settings.identityFile.isEmpty()) {
        if (!QFileInfo(m_settings.identityFile).isFile())
            throw FTPError::localFileError(
                m_settings.identityFile + QStringLiteral(": No such file"));
        // Put first, before the keys ~/.ssh/config and the defaults name.
        set(SSH_OPTIONS_IDENTITY, QFile::encodeName(m_settings.identityFile).constData());
    }
    // The connection's own timeout bounds every blocking step of libssh.
    const long seconds = long(m_settings.timeout.count() / 1000);
    const long microseconds = long(m_settings.timeout.count() % 1000) * 1000;
    set(SSH_OPTIONS_TIMEOUT, &seconds);
    set(SSH_OPTIONS_TIMEOUT_USEC, &microseconds);
    // Requests are small and each waits for its answer: without this, a request that goes
    // out in two segments waits for the server's delayed acknowledgement (40 ms) each time.
    const int noDelay = 1;
    set(SSH_OPTIONS_NODELAY, &noDelay);
    // The engine reads no host-key files through libssh: it checks them itself.
    const int off = 0;
    set(SSH_OPTIONS_STRICTHOSTKEYCHECK, &off);
    // Host keys from the files first, so that a server with several keys shows the known one.
    char *effectiveHost = nullptr;
    if (ssh_options_get(m_session, SSH_OPTIONS_HOST, &effectiveHost) == SSH_OK) {
        m_host = QString::fromUtf8(effectiveHost);
        ssh_string_free_char(effectiveHost);
    } else {
        m_host = m_settings.host;
    }
    unsigned int port = 22;
    if (ssh_options_get_port(m_session, &port) == SSH_OK)
        m_port = port;
    char *user = nullptr;
    if (ssh_options_get(m_session, SSH_OPTIONS_USER, &user) == SSH_OK) {
        m_user = QString::fromUtf8(user);
        ssh_string_free_char(user);
    }
    // libssh turns a ProxyJump into a ProxyCommand that runs OpenSSH's ssh through the shell,
    // with the host and the user written into it: names a shell would read as more than a
    // name never get there.
    char *proxyCommand = nullptr;
    if (ssh_options_get(m_session, SSH_OPTIONS_PROXYCOMMAND, &proxyCommand) == SSH_OK) {
        m_proxyCommand = QString::fromUtf8(proxyCommand);
        ssh_string_free_char(proxyCommand);
    }
    if (!m_proxyCommand.isEmpty() && (!isPlainName(m_host) || !isPlainName(m_user)))
        throw FTPError::invalidArgument(
            QStringLiteral("the host or user name holds a character that the ProxyJump or "
                           "ProxyCommand of ~/.ssh/config would hand to the shell"));
}

void SshConnection::connectToServer()
{
    const qint64 startedAt = now();
    m_log.sent(QStringLiteral("Connecting to %1 port %2").arg(loggableText(m_host)).arg(m_port)
        + (m_proxyCommand.isEmpty() ? QString()
                                    : QStringLiteral(" through: ") + loggableText(m_proxyCommand)));
    // Without blocking, so that a cancel reaches the socket as soon as there is one.
    ssh_set_blocking(m_session, 0);
    int result = SSH_AGAIN;
    // Writable is waited for until the socket has connected; after that, only for input:
    // a socket that stays writable would wake the wait at once, again and again.
    short waitFor = POLLIN | POLLOUT;
    while (result == SSH_AGAIN) {
        result = ssh_connect(m_session);
        const int fd = ssh_get_fd(m_session);
        if (m_descriptor < 0 && fd >= 0) {
            // A second descriptor of the same socket, for the engine's shutdown and for a
            // cancel: a shutdown through it cuts libssh's own, which libssh closes itself.
            m_descriptor = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (m_descriptor >= 0)
                registerSocket(m_descriptor);
            if (m_settings.cancellation && !m_settings.cancellation->attach(m_descriptor))
                throw FTPError::cancelled();
        }
        if (result != SSH_AGAIN)
            break;
        if (now() - startedAt >= m_settings.timeout.count())
            throw FTPError::connectionFailed(timeoutText(m_settings.timeout));
        pollfd waiting {fd, waitFor, 0};
        if (fd >= 0 && ::poll(&waiting, 1, 100) > 0 && (waiting.revents & POLLOUT))
            waitFor = POLLIN;
    }
    ssh_set_blocking(m_session, 1);
    if (result != SSH_OK) {
        if (m_settings.cancellation && m_settings.cancellation->isCancelled())
            throw FTPError::cancelled();
        if (!m_proxyCommand.isEmpty())
            throw FTPError::connectionFailed(failureMessage(startedAt)
                + QStringLiteral(" (through the ProxyJump or ProxyCommand of ~/.ssh/config, which "
                                 "OpenSSH's ssh runs with its own known hosts and keys)"));
        throw FTPError::connectionFailed(failureMessage(startedAt));
    }
    m_log.received(libraryText(ssh_get_serverbanner(m_session)));
    m_log.received(QStringLiteral("Key exchange %1, cipher %2")
                       .arg(libraryText(ssh_get_kex_algo(m_session)),
                           libraryText(ssh_get_cipher_in(m_session))));
}

void SshConnection::checkHostKey()
{
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(m_session, &key) != SSH_OK)
        throw FTPError::connectionFailed(QStringLiteral("The server sent no host key"));
    const struct KeyFree
    {
        ssh_key key;
        ~KeyFree() { ssh_key_free(key); }
    } keyFree {key};
    const HostKeyVerdict verdict
        = Private::checkHostKey(key, m_host, m_port, m_settings.knownHostsFiles);
    m_hostKey = verdict.presented;
    const QString presented
        = QStringLiteral("Host key %1 %2").arg(loggableText(m_hostKey.type), m_hostKey.fingerprint);
    switch (verdict.kind) {
    case HostKeyVerdict::Kind::known:
        m_hostKeyFile = verdict.knownFile;
        m_log.received(presented + QStringLiteral(", known from ") + loggableText(m_hostKeyFile));
        return;
    case HostKeyVerdict::Kind::changed:
        m_log.received(presented
            + QStringLiteral(", not the key %1 holds (%2): refused")
                  .arg(loggableText(verdict.knownFile),
                      verdict.known ? verdict.known->fingerprint : QString()));
        throw changedHostKeyError(m_host, m_port, verdict);
    case HostKeyVerdict::Kind::unknown:
        if (!m_settings.trustedFingerprint
            || *m_settings.trustedFingerprint != verdict.presented.fingerprint) {
            m_log.received(presented + QStringLiteral(", not known: refused"));
            throw unknownHostKeyError(m_host, m_port, verdict);
        }
        if (m_settings.rememberTrustedKey && !m_settings.ownKnownHostsFile.isEmpty()) {
            addKnownHost(key, m_host, m_port, m_settings.ownKnownHostsFile);
            m_hostKeyFile = m_settings.ownKnownHostsFile;
            m_log.received(presented + QStringLiteral(", trusted as asked and added to ")
                + loggableText(m_hostKeyFile));
        } else {
            m_log.received(presented + QStringLiteral(", trusted as asked"));
        }
        return;
    }
}

CredentialRequest SshConnection::request(CredentialRequest::Kind kind) const
{
    CredentialRequest request;
    request.kind = kind;
    request.host = m_host;
    request.username = m_user;
    return request;
}

std::optional<QStringList> SshConnection::ask(const CredentialRequest &request)
{
    if (!m_settings.prompt)
        return std::nullopt;
    std::optional<QStringList> answers = m_settings.prompt(request);
    if (!answers)
        m_declined = true;
    return answers;
}

int SshConnection::passphraseCallback(
    const char *, char *buffer, size_t length, int, int, void *userdata)
{
    auto *self = static_cast<SshConnection *>(userdata);
    // libssh cannot be told why a key was not opened; a declined question ends the login.
    if (self->m_declined || length == 0)
        return -1;
    char *identity = nullptr;
    QString keyFile;
    if (ssh_userauth_publickey_auto_get_current_identity(self->m_session, &identity) == SSH_OK) {
        keyFile = QFile::decodeName(identity);
        ssh_string_free_char(identity);
    }
    QString passphrase;
    if (!self->m_settings.keyPassphrase.isEmpty()) {
        passphrase = self->m_settings.keyPassphrase;
    } else {
        CredentialRequest request = self->request(CredentialRequest::Kind::passphrase);
        request.keyFile = keyFile;
        const std::optional<QStringList> answers = self->ask(request);
        if (!answers || answers->isEmpty())
            return -1;
        passphrase = answers->first();
    }
    self->m_passphrases.append({keyFile, passphrase});
    const QByteArray bytes = passphrase.toUtf8();
    if (size_t(bytes.size()) >= length)
        return -1;
    std::memcpy(buffer, bytes.constData(), size_t(bytes.size()) + 1);
    return 0;
}

void SshConnection::authenticate()
{
    const qint64 startedAt = now();
    m_log.sent(QStringLiteral("Logging in as ") + loggableText(m_user));
    const int result = ssh_userauth_none(m_session, nullptr);
    if (result == SSH_AUTH_SUCCESS) {
        m_log.received(QStringLiteral("Authenticated without credentials"));
        return;
    }
    if (result == SSH_AUTH_ERROR)
        throw FTPError::connectionFailed(failureMessage(startedAt));
    const int methods = ssh_userauth_list(m_session, nullptr);
    m_log.received(QStringLiteral("The server accepts ") + methodNames(methods));
    const auto succeeded = [this](bool done, const QString &method) {
        if (m_declined)
            throw FTPError::cancelled();
        if (done)
            m_log.received(QStringLiteral("Authenticated by ") + method);
        return done;
    };
    if (methods & SSH_AUTH_METHOD_PUBLICKEY) {
        m_log.sent(QStringLiteral("Trying publickey: the ssh-agent, then the key files"));
        if (succeeded(authenticateWithKeys(), QStringLiteral("publickey")))
            return;
    }
    if ((methods & SSH_AUTH_METHOD_PASSWORD)
        && succeeded(authenticateWithPassword(methods), QStringLiteral("password")))
        return;
    if (methods & SSH_AUTH_METHOD_INTERACTIVE) {
        m_log.sent(QStringLiteral("Trying keyboard-interactive"));
        if (succeeded(authenticateInteractively(), QStringLiteral("keyboard-interactive")))
            return;
    }
    throw FTPError::authenticationFailed(
        QStringLiteral("Permission denied (%1)").arg(methodNames(methods)));
}

bool SshConnection::authenticateWithKeys()
{
    const qint64 startedAt = now();
    ssh_callbacks_init(&m_callbacks);
    m_callbacks.userdata = this;
    m_callbacks.auth_function = &SshConnection::passphraseCallback;
    ssh_set_callbacks(m_session, &m_callbacks);
    // The agent (SSH_AUTH_SOCK) first, then each key file in turn, as ssh does.
    const int result = ssh_userauth_publickey_auto(m_session, nullptr, nullptr);
    if (result == SSH_AUTH_ERROR)
        throw FTPError::connectionFailed(failureMessage(startedAt));
    if (result == SSH_AUTH_SUCCESS)
        return true;
    // A key whose passphrase did not open it is asked for again, twice at most.
    for (const auto &[keyFile, firstAnswer] : std::as_const(m_passphrases)) {
        QString passphrase = firstAnswer;
        for (int attempt = 0; attempt < 3 && !m_declined; ++attempt) {
            ssh_key key = nullptr;
            const QByteArray file = QFile::encodeName(keyFile);
            if (ssh_pki_import_privkey_file(
                    file.constData(), passphrase.toUtf8().constData(), nullptr, nullptr, &key)
                == SSH_OK) {
                // Opened: the server is the one that refused it, or it has just been opened.
                const int offered = attempt == 0 ? SSH_AUTH_DENIED
                                                 : ssh_userauth_publickey(m_session, nullptr, key);
                ssh_key_free(key);
                if (offered == SSH_AUTH_ERROR)
                    throw FTPError::connectionFailed(failureMessage(startedAt));
                if (offered == SSH_AUTH_SUCCESS)
                    return true;
                break;
            }
            if (attempt == 2)
                break;
            CredentialRequest request = this->request(CredentialRequest::Kind::passphrase);
            request.keyFile = keyFile;
            request.previousAnswerRefused = true;
            const std::optional<QStringList> answers = ask(request);
            if (!answers || answers->isEmpty())
                break;
            passphrase = answers->first();
        }
    }
    return false;
}

bool SshConnection::authenticateWithPassword(int methods)
{
    if (!(methods & SSH_AUTH_METHOD_PASSWORD))
        return false;
    QString password = m_settings.password;
    bool refused = false;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (password.isEmpty() || refused) {
            // A server that also asks interactively asks there first, in its own words.
            if (!refused && (methods & SSH_AUTH_METHOD_INTERACTIVE))
                return false;
            CredentialRequest request = this->request(CredentialRequest::Kind::password);
            request.previousAnswerRefused = refused;
            const std::optional<QStringList> answers = ask(request);
            if (!answers || answers->isEmpty())
                return false;
            password = answers->first();
        }
        m_passwordTried = true;
        m_log.sent(QStringLiteral("Trying password ") + hiddenSecret());
        const qint64 startedAt = now();
        const int result = ssh_userauth_password(m_session, nullptr, password.toUtf8().constData());
        if (result == SSH_AUTH_ERROR)
            throw FTPError::connectionFailed(failureMessage(startedAt));
        if (result == SSH_AUTH_SUCCESS)
            return true;
        refused = true;
        if (!m_settings.prompt)
            return false;
    }
    return false;
}

bool SshConnection::authenticateInteractively()
{
    // Rounds are bounded: a server that asks forever is not answered forever.
    bool passwordGiven = m_passwordTried;
    for (int round = 0; round < 16; ++round) {
        const qint64 startedAt = now();
        const int result = ssh_userauth_kbdint(m_session, nullptr, nullptr);
        if (result == SSH_AUTH_SUCCESS)
            return true;
        if (result == SSH_AUTH_ERROR)
            throw FTPError::connectionFailed(failureMessage(startedAt));
        if (result != SSH_AUTH_INFO)
            return false;
        const int count = ssh_userauth_kbdint_getnprompts(m_session);
        CredentialRequest question = request(CredentialRequest::Kind::keyboardInteractive);
        question.name = QString::fromUtf8(ssh_userauth_kbdint_getname(m_session));
        question.instruction = QString::fromUtf8(ssh_userauth_kbdint_getinstruction(m_session));
        for (int i = 0; i < count; ++i) {
            char echo = 0;
            const char *text = ssh_userauth_kbdint_getprompt(m_session, unsigned(i), &echo);
            question.prompts.append({QString::fromUtf8(text ? text : ""), echo != 0});
        }
        if (m_log.isOn()) {
            QStringList prompts;
            for (const CredentialRequest::Prompt &prompt : std::as_const(question.prompts))
                prompts << QStringLiteral("\u201c") + loggableText(prompt.text)
                        + QStringLiteral("\u201d");
            m_log.received(QStringLiteral("The server asks %1 question(s) %2")
                               .arg(count)
                               .arg(prompts.join(QStringLiteral(", "))));
        }
        QStringList answers;
        if (count == 1 && !question.prompts.first().echo && !m_settings.password.isEmpty()
            && !passwordGiven) {
            // One hidden question is the password the site keeps (a PAM login).
            answers << m_settings.password;
            passwordGiven = true;
        } else if (count > 0 || !question.name.isEmpty() || !question.instruction.isEmpty()) {
            const std::optional<QStringList> given = ask(question);
            if (!given || given->size() != count)
                return false;
            answers = *given;
        }
        if (!answers.isEmpty())
            m_log.sent(QStringLiteral("%1 answer(s) %2").arg(answers.size()).arg(hiddenSecret()));
        for (int i = 0; i < answers.size(); ++i)
            if (ssh_userauth_kbdint_setanswer(
                    m_session, unsigned(i), answers[i].toUtf8().constData())
                != 0)
                return false;
    }
    return false;
}

int SshConnection::acknowledgingAtOnce(const std::function<int()> &step)
{
    const qint64 startedAt = now();
    ssh_set_blocking(m_session, 0);
    int result = step();
    while (result == SSH_AGAIN && now() - startedAt < m_settings.timeout.count()) {
        // What the step read is acknowledged now, not after the delay. Fails harmlessly on
        // the socket pair of a ProxyCommand.
        const int fd = ssh_get_fd(m_session);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        pollfd waiting {fd, POLLIN, 0};
        ::poll(&waiting, 1, 100);
        result = step();
    }
    ssh_set_blocking(m_session, 1);
    return result == SSH_AGAIN ? SSH_ERROR : result;
}

void SshConnection::openSftpChannel()
{
    const qint64 startedAt = now();
    m_log.sent(QStringLiteral("Opening the sftp subsystem"));
    m_channel = ssh_channel_new(m_session);
    // OpenSSH's server sends its host keys right after the login, and holds the answer to
    // the channel back until they are acknowledged, which a delayed acknowledgement makes
    // 40 ms: each packet that comes is acknowledged at once instead.
    if (!m_channel
        || acknowledgingAtOnce([this] { return ssh_channel_open_session(m_channel); }) != SSH_OK
        || acknowledgingAtOnce([this] { return ssh_channel_request_subsystem(m_channel, "sftp"); })
            != SSH_OK)
        throw FTPError::connectionFailed(failureMessage(startedAt));
}

} // namespace Orvanta::Private
