#pragma once

#include <memory>
#include <optional>

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace Orvanta::Testing {

/// @brief A real FTP server (pyftpdlib or vsftpd) on a free loopback port, serving a fresh
/// temporary directory with one user. Ready (greeting seen) once the constructor returns
/// with isRunning() true; stopped by the destructor.
class FtpServerProcess final
{
public:
    /// stockPyftpdlib: pyftpdlib's own MLSD, which describes a symbolic link by what it
    /// points to (a link to a folder as a folder) and leaves a broken one out.
    enum class Kind { pyftpdlib, stockPyftpdlib, vsftpd };

    /// TLS required for logins and data (vsftpd also requires session reuse on data).
    struct Tls
    {
        QString certificateFile;
        QString keyFile;
        /// vsftpd only: keep the server at TLS 1.2, or speak TLS from the first byte.
        bool tls12Only = false;
        bool implicit = false;
    };

    /// @p maxConnectionsPerAddress (vsftpd only, 0 for no limit): the server greets a
    /// connection beyond it with 421 and closes it. Without @p allowsChmod (vsftpd only), the
    /// server refuses SITE CHMOD.
    explicit FtpServerProcess(Kind kind, const QString &listenAddress = QStringLiteral("127.0.0.1"),
        const std::optional<Tls> &tls = std::nullopt, int maxConnectionsPerAddress = 0,
        bool allowsChmod = true);
    ~FtpServerProcess();

    FtpServerProcess(const FtpServerProcess &) = delete;
    FtpServerProcess &operator=(const FtpServerProcess &) = delete;

    bool isRunning() const { return m_running; }
    /// Why the server did not start, for the test's failure message.
    QString startError() const { return m_startError; }

    Kind kind() const { return m_kind; }
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    QString user() const { return QStringLiteral("orvanta"); }
    QString password() const { return QStringLiteral("secret"); }
    /// The local directory the server's login directory maps to.
    QString rootPath() const;

private:
    void startPyftpdlib();
    void startVsftpd();
    bool waitForGreeting();

    Kind m_kind;
    std::optional<Tls> m_tls;
    int m_maxConnectionsPerAddress = 0;
    bool m_allowsChmod = true;
    QString m_host;
    quint16 m_port = 0;
    bool m_running = false;
    QString m_startError;
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace Orvanta::Testing
