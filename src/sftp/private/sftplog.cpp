/*
 * Turns raw SFTP packet bodies into one-line descriptions and hands them to the connection log's
 * callback. SftpLog is the front: request() and reply() pass a body to requestText() and
 * replyText(), which read it field by field and give a fixed sentence when it cannot be read.
 * openedHandle() and closedHandle() keep a map from handle to path, so that later requests on a
 * handle can be shown by path. SftpLogTally sums many replies and tells them as a single line when
 * it is destroyed. Without a callback no line is made.
 */
#include "sftp/private/sftplog.h"

#include <QDateTime>
#include <QStringList>

#include "remote/ftperror.h"
#include "sftp/private/sftpwire.h"

namespace Orvanta::Private {

namespace {

QString pathText(QByteArrayView bytes)
{
    return loggableText(QString::fromUtf8(bytes));
}

QString typeName(quint8 type)
{
    switch (type) {
    case Sftp::init:
        return QStringLiteral("INIT");
    case Sftp::open:
        return QStringLiteral("OPEN");
    case Sftp::close:
        return QStringLiteral("CLOSE");
    case Sftp::read:
        return QStringLiteral("READ");
    case Sftp::write:
        return QStringLiteral("WRITE");
    case Sftp::lstat:
        return QStringLiteral("LSTAT");
    case Sftp::setstat:
        return QStringLiteral("SETSTAT");
    case Sftp::opendir:
        return QStringLiteral("OPENDIR");
    case Sftp::readdir:
        return QStringLiteral("READDIR");
    case Sftp::remove:
        return QStringLiteral("REMOVE");
    case Sftp::mkdir:
        return QStringLiteral("MKDIR");
    case Sftp::rmdir:
        return QStringLiteral("RMDIR");
    case Sftp::realpath:
        return QStringLiteral("REALPATH");
    case Sftp::stat:
        return QStringLiteral("STAT");
    case Sftp::rename:
        return QStringLiteral("RENAME");
    default:
        return QStringLiteral("REQUEST %1").arg(type);
    }
}

// Words come in the fixed order of the tests below, so write, create and truncate set together
// give "write, create, truncate". Bits without a test are left out, and no known bit gives an
// empty text, which withDetails() then drops along with its parentheses.
QString openFlagsText(quint32 flags)
{
    QStringList words;
    if (flags & Sftp::openRead)
        words << QStringLiteral("read");
    if (flags & Sftp::openWrite)
        words << QStringLiteral("write");
    if (flags & Sftp::openAppend)
        words << QStringLiteral("append");
    if (flags & Sftp::openCreate)
        words << QStringLiteral("create");
    if (flags & Sftp::openTruncate)
        words << QStringLiteral("truncate");
    if (flags & Sftp::openExclusive)
        words << QStringLiteral("exclusive");
    return words.join(QStringLiteral(", "));
}

QString attributesText(const SftpAttributes &attributes)
{
    QStringList parts;
    if (attributes.size)
        parts << QStringLiteral("size %1").arg(*attributes.size);
    // The mask drops the file-type bits and the field is padded to four octal digits: 0100644
    // becomes "mode 0644".
    if (attributes.permissions)
        parts << QStringLiteral("mode %1").arg(
            *attributes.permissions & 07777, 4, 8, QLatin1Char('0'));
    if (attributes.modified)
        parts << QStringLiteral("modified %1")
                     .arg(QDateTime::fromSecsSinceEpoch(qint64(*attributes.modified), Qt::UTC)
                              .toString(Qt::ISODate));
    return parts.join(QStringLiteral(", "));
}

QString withDetails(QString text, const QString &details)
{
    if (!details.isEmpty())
        text += QStringLiteral(" (") + details + u')';
    return text;
}

} // namespace

// The connection number depends on m_callback, which is declared first and so already holds the
// callback; the parameter itself has been moved from by then. A null callback takes no number.
SftpLog::SftpLog(ExchangeCallback callback)
    : m_callback(std::move(callback))
    , m_connection(m_callback ? nextConnectionNumber() : 0)
{ }

void SftpLog::sent(const QString &text) const
{
    if (m_callback)
        m_callback({m_connection, ExchangeLine::Direction::sent, text});
}

void SftpLog::received(const QString &text) const
{
    if (m_callback)
        m_callback({m_connection, ExchangeLine::Direction::received, text});
}

void SftpLog::request(QByteArrayView body) const
{
    if (m_callback)
        sent(requestText(body, [this](QByteArrayView handle) { return handleName(handle); }));
}

void SftpLog::reply(QByteArrayView body) const
{
    if (m_callback)
        received(replyText(body));
}

void SftpLog::openedHandle(const QByteArray &handle, const QString &path)
{
    if (m_callback)
        m_handles.insert(handle, path);
}

void SftpLog::closedHandle(const QByteArray &handle)
{
    m_handles.remove(handle);
}

// The stored path is made loggable here, at lookup, since openedHandle() keeps it just as it was
// given.
QString SftpLog::handleName(QByteArrayView handle) const
{
    const auto found = m_handles.constFind(handle.toByteArray());
    return found == m_handles.cend() ? QStringLiteral("handle") : loggableText(*found);
}

SftpLogTally::SftpLogTally(const SftpLog &log, QString kind, QString unit)
    : m_log(log)
    , m_kind(std::move(kind))
    , m_unit(std::move(unit))
{ }

// The line is told on destruction, so an exception that ends a transfer or listing still leaves
// its totals in the log. The log is held by reference and must outlive the tally.
SftpLogTally::~SftpLogTally()
{
    if (!m_log.isOn())
        return;
    QString line = QStringLiteral("%1 %2 %3 in %4 replies")
                       .arg(m_kind)
                       .arg(m_amount)
                       .arg(m_unit)
                       .arg(m_replies);
    if (!m_ending.isEmpty())
        line += QStringLiteral(", then ") + m_ending;
    m_log.received(line);
}

QString requestText(QByteArrayView body, const std::function<QString(QByteArrayView)> &handleName)
{
    try {
        SftpReader reader(body);
        const quint8 type = reader.u8();
        const QString name = typeName(type);
        // INIT carries the version where other requests carry their id, so it has to be handled
        // before the id is skipped.
        if (type == Sftp::init)
            return name + QStringLiteral(" version %1").arg(reader.u32());
        reader.u32();
        switch (type) {
        case Sftp::open: {
            const QString path = pathText(reader.string());
            return withDetails(name + u' ' + path, openFlagsText(reader.u32()));
        }
        case Sftp::rename: {
            const QString from = pathText(reader.string());
            return name + u' ' + from + QStringLiteral(" to ") + pathText(reader.string());
        }
        case Sftp::setstat:
        case Sftp::mkdir: {
            const QString path = pathText(reader.string());
            return withDetails(name + u' ' + path, attributesText(reader.attributes()));
        }
        // Only the handle is read from these; what follows it, such as the bytes of a WRITE, stays
        // out of the log.
        case Sftp::close:
        case Sftp::read:
        case Sftp::write:
        case Sftp::readdir:
            return name + u' ' + handleName(reader.string());
        default:
            // Types without a case here are shown with their first string. For an extended request
            // that is the extension's name, not a path.
            return name + u' ' + pathText(reader.string());
        }
    } catch (const FTPError &) {
        return QStringLiteral("A request the log cannot read");
    }
}

QString replyText(QByteArrayView body)
{
    try {
        SftpReader reader(body);
        const quint8 type = reader.u8();
        if (type == Sftp::version)
            return QStringLiteral("VERSION %1").arg(reader.u32());
        reader.u32();
        switch (type) {
        case Sftp::status: {
            const SftpStatus status = readStatus(reader);
            // The server's message is shown only for other codes; success is just "OK".
            if (status.code == Sftp::ok)
                return QStringLiteral("OK");
            return QStringLiteral("STATUS %1 (%2)")
                .arg(loggableText(status.message))
                .arg(status.code);
        }
        case Sftp::handle:
            return QStringLiteral("HANDLE");
        case Sftp::data:
            return QStringLiteral("DATA %1 bytes").arg(reader.string().size());
        case Sftp::name: {
            const quint32 count = reader.u32();
            // A single name is what resolving a path returns, so it is worth showing; for other
            // counts the number is enough.
            if (count == 1)
                return QStringLiteral("NAME ") + pathText(reader.string());
            return QStringLiteral("NAME %1 names").arg(count);
        }
        case Sftp::attrs:
            // With no attributes set the text would end in a space, which trimmed() removes.
            return (QStringLiteral("ATTRS ") + attributesText(reader.attributes())).trimmed();
        default:
            return QStringLiteral("REPLY %1").arg(type);
        }
    } catch (const FTPError &) {
        return QStringLiteral("A reply the log cannot read");
    }
}

} // namespace Orvanta::Private
