#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include "remote/exchangeline.h"

namespace Orvanta::Private {

/// @brief What one SSH connection tells the connection log, in plain words: its steps
/// (connecting, the host key, the login) as lines sent and received, and each SFTP request
/// with its answer, named by its type and the path it is about. Outside text is made one
/// line by loggableText. Nothing secret ever reaches it: no request carries one, and the
/// login's lines name methods and files, never what was typed.
class SftpLog final
{
public:
    /// Tells nothing.
    SftpLog() = default;
    /// Tells @p callback, under a connection number of its own; null tells nothing.
    explicit SftpLog(ExchangeCallback callback);

    /// Whether anything is told: lines that cost work to make are made only then.
    bool isOn() const noexcept { return bool(m_callback); }
    void sent(const QString &text) const;
    void received(const QString &text) const;

    /// One request as it goes, from the packet's body (its type first).
    void request(QByteArrayView body) const;
    /// One reply as it came, from the packet's body.
    void reply(QByteArrayView body) const;
    /// Requests on @p handle are named by @p path until it is closed.
    void openedHandle(const QByteArray &handle, const QString &path);
    void closedHandle(const QByteArray &handle);
    /// The path a handle was opened for, or "handle" when it is not known.
    QString handleName(QByteArrayView handle) const;

private:
    ExchangeCallback m_callback;
    int m_connection = 0;
    QHash<QByteArray, QString> m_handles;
};

/// @brief The answers to the many requests of one transfer or listing, told as one line when
/// it ends ("NAME 1234 names in 13 replies, then end of folder") rather than one a reply.
class SftpLogTally final
{
public:
    SftpLogTally(const SftpLog &log, QString kind, QString unit);
    /// Tells the line, without an ending when finish() was not called.
    ~SftpLogTally();
    SftpLogTally(const SftpLogTally &) = delete;
    SftpLogTally &operator=(const SftpLogTally &) = delete;

    void add(qint64 amount)
    {
        m_amount += amount;
        ++m_replies;
    }
    /// What ended it: "end of file", or the reply that refused.
    void finish(const QString &ending) { m_ending = ending; }

private:
    const SftpLog &m_log;
    QString m_kind;
    QString m_unit;
    QString m_ending;
    qint64 m_amount = 0;
    qint64 m_replies = 0;
};

/// A request's line: "OPENDIR /srv", "OPEN /a.txt (write, create, truncate)", "RENAME /a
/// to /b", "CLOSE /a.txt"; @p handleName names the file of a handle.
QString requestText(QByteArrayView body, const std::function<QString(QByteArrayView)> &handleName);
/// A reply's line: "OK", "HANDLE", "NAME /home/ann", "ATTRS size 42, mode 0644", "STATUS
/// No such file (2)".
QString replyText(QByteArrayView body);

} // namespace Orvanta::Private
