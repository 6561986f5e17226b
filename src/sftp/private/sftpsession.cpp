/*
 * Speaks SFTP version 3 over one SSH connection, turning file and folder operations into request
 * packets and their replies into values or FTPError. The constructor shakes hands and finds the
 * home folder; after that an operation typically makes its path absolute, takes an id, exchanges
 * packets through call() and checks the answer with replyOf(). Folder listing goes around call()
 * to keep several reads in flight, and must collect their replies before another request can use
 * the channel. A status that refuses a request leaves the session usable, while a failed channel
 * or an answer with the wrong id or type closes it, after which call() throws notConnected.
 */
#include "sftp/private/sftpsession.h"

#include <deque>
#include <optional>
#include <utility>

#include <QDateTime>

#include "remote/ftperror.h"

namespace Orvanta::Private {

namespace {

// Both the version offered and the lowest one accepted in the server's answer.
constexpr quint32 protocolVersion = 3;

/// The third and fourth words of a name's long form ("-rw-r--r-- 1 ann web 42 Mar 7 14:30
/// a.txt"), which servers fill with the owner's and group's names; nothing when the long
/// form is not of that shape or the words are not UTF-8.
std::optional<std::pair<QString, QString>> ownerAndGroupOf(QByteArrayView longName)
{
    QByteArrayView words[4];
    int count = 0;
    qsizetype i = 0;
    const qsizetype size = longName.size();
    // Splits at runs of spaces and tabs and stops after four words, so spaces in the file's name
    // further on do no harm. A line that runs out early gives an empty word and so no names.
    while (count < 4) {
        while (i < size && (longName[i] == ' ' || longName[i] == '\t'))
            ++i;
        const qsizetype start = i;
        while (i < size && longName[i] != ' ' && longName[i] != '\t')
            ++i;
        if (start == i)
            return std::nullopt;
        words[count++] = longName.sliced(start, i - start);
    }
    // A mode such as "-rw-r--r--" is one type letter and nine permission letters. One with a mark
    // after it, "-rw-r--r--+", has 11 characters and is turned down, which sends entryOf() to the
    // numeric ids.
    if (words[0].size() != 10)
        return std::nullopt;
    std::optional<QString> owner = decodedName(words[2]);
    std::optional<QString> group = decodedName(words[3]);
    if (!owner || !group)
        return std::nullopt;
    return std::pair(std::move(*owner), std::move(*group));
}

// Fields the server left out of the attributes keep RemoteEntry's defaults, so a missing size or
// time is not made up here.
RemoteEntry entryOf(const QString &name, QByteArrayView longName, const SftpAttributes &attributes)
{
    RemoteEntry entry;
    entry.name = name;
    // Keeps the permission, set-id and sticky bits and drops the file type: 0100644 becomes 0644.
    if (attributes.permissions)
        entry.permissions = int(*attributes.permissions & 07777);
    if (std::optional<std::pair<QString, QString>> names = ownerAndGroupOf(longName)) {
        entry.owner = std::move(names->first);
        entry.group = std::move(names->second);
    } else if (attributes.uid && attributes.gid) {
        // A server that gives no names in the long form has the numbers alone.
        entry.owner = QString::number(*attributes.uid);
        entry.group = QString::number(*attributes.gid);
    }
    entry.isSymbolicLink = attributes.isSymbolicLink();
    entry.kind = attributes.isDirectory() ? RemoteEntry::Kind::directory : RemoteEntry::Kind::file;
    // The wire's size is unsigned and the entry's is signed; without the limit a size of 2^63
    // would turn negative.
    if (attributes.size)
        entry.size = qint64(qMin<quint64>(*attributes.size, quint64(LLONG_MAX)));
    if (attributes.modified) {
        // SFTP gives the time itself, in seconds since 1970.
        entry.modified = QDateTime::fromSecsSinceEpoch(qint64(*attributes.modified), Qt::UTC);
        entry.modifiedIsExact = true;
    }
    return entry;
}

} // namespace

// The channel is built on handles taken from the connection, so the connection has to exist first.
// The SFTP handshake runs in the body, so a constructor that returns leaves a session ready for
// requests.
SftpSession::SftpSession(const SshSettings &settings, const std::function<void()> &onGreeting)
    : m_connection(std::make_unique<SshConnection>(settings, onGreeting))
    , m_channel(std::make_unique<SftpChannel>(
          m_connection->session(), m_connection->channel(), settings.timeout))
    , m_log(m_connection->log())
    , m_hostKey(m_connection->hostKey())
    , m_hostKeyFile(m_connection->hostKeyFile())
    , m_host(m_connection->host())
    , m_port(m_connection->port())
{
    startSftp();
}

SftpSession::~SftpSession() = default;

int SftpSession::descriptor() const noexcept
{
    return m_connection ? m_connection->descriptor() : -1;
}

// The channel uses the connection's handles and therefore goes first. The null pointers left
// behind are how the other methods see that the session is over; closing again does nothing.
void SftpSession::close() noexcept
{
    m_channel.reset();
    m_connection.reset();
}

// Closes the session and always throws, which is why call() returns nothing after its handlers. An
// empty prefix gives connectionFailed, any other gives transferFailed with the prefix before the
// message. The failure already holds its text, so closing first loses nothing.
void SftpSession::fail(const SftpChannel::Failure &failure, const QString &prefix)
{
    close();
    if (prefix.isEmpty())
        throw FTPError::connectionFailed(failure.message);
    throw FTPError::transferFailed(prefix + failure.message);
}

// Reads name and value pairs up to the end of the VERSION reply, so the reader must already be
// past the version number. It is all or nothing: one unreadable pair discards those read before
// it. A repeated name keeps its last value.
void SftpSession::readExtensions(SftpReader &reader)
{
    try {
        while (!reader.atEnd()) {
            const QByteArray name = reader.string().toByteArray();
            m_extensions.insert(name, reader.string().toByteArray());
        }
    } catch (const FTPError &) {
        // Extensions the server cannot spell are none: SFTP itself works without them.
        m_extensions.clear();
    }
}

void SftpSession::startSftp()
{
    // INIT and VERSION carry no request id, so this exchange cannot go through call(), which
    // compares ids.
    try {
        const SftpWriter init = SftpWriter(Sftp::init).u32(protocolVersion);
        m_log.request(init.body());
        m_channel->send(init.packet());
        const QByteArray reply = m_channel->receive();
        m_log.reply(reply);
        SftpReader reader(reply);
        // The version is read only once the type has matched; in any other packet those four bytes
        // mean something else.
        if (reader.u8() != Sftp::version || reader.u32() < protocolVersion)
            throw FTPError::invalidResponse(
                QStringLiteral("The server does not speak SFTP version 3"));
        readExtensions(reader);
    } catch (const SftpChannel::Failure &failure) {
        fail(failure);
    } catch (const FTPError &) {
        close();
        throw;
    }
    try {
        // Resolving "." asks the server for the folder the login starts in, which then becomes the
        // first current folder.
        m_homePath = realPath(QStringLiteral("."));
    } catch (const FTPError &) {
        // A server that names no home still serves absolute paths; a broken connection does not.
        if (!m_connection)
            throw;
        m_homePath = QStringLiteral("/");
    }
    m_currentPath = m_homePath;
}

QString SftpSession::absolutePath(const QString &path) const
{
    if (path.startsWith(u'/'))
        return path;
    return joinedRemotePath(m_currentPath, path);
}

// One full round trip: sends the request and takes the next packet as its answer. No other request
// may be in flight, or that request's reply would arrive first, fail the id check and close the
// session. The reply is returned whole, type and id included, because replyOf() reads it again
// from the start.
QByteArray SftpSession::call(const SftpWriter &request, quint32 id)
{
    if (!m_connection)
        throw FTPError::notConnected();
    try {
        m_log.request(request.body());
        m_channel->send(request.packet());
        QByteArray reply = m_channel->receive();
        m_log.reply(reply);
        SftpReader reader(reply);
        reader.u8();
        if (reader.u32() != id)
            throw FTPError::invalidResponse(
                QStringLiteral("The server answered a request it was not sent"));
        return reply;
    } catch (const SftpChannel::Failure &failure) {
        fail(failure);
    } catch (const FTPError &) {
        close();
        throw;
    }
}

// Returns a reader placed just after the type and id when the reply is of the wanted type. A
// status that is not the wanted success throws serverError and keeps the connection; any other
// type closes it, since the two sides no longer agree. The returned reader views the reply's
// bytes, so the reply must outlive it.
SftpReader SftpSession::replyOf(const QByteArray &reply, quint8 type, const QString &path)
{
    SftpReader reader(reply);
    const quint8 replyType = reader.u8();
    reader.u32();
    // A wanted status does not pass on its type alone: its code still has to be read below.
    if (replyType == type && type != Sftp::status)
        return reader;
    if (replyType == Sftp::status) {
        const SftpStatus status = readStatus(reader);
        if (status.code == Sftp::ok && type == Sftp::status)
            return reader;
        throw FTPError::serverError(path + QStringLiteral(": ") + status.message);
    }
    close();
    throw FTPError::invalidResponse(
        QStringLiteral("The server answered with an SFTP packet of type %1").arg(replyType));
}

void SftpSession::expectOk(const QByteArray &reply, const QString &path)
{
    replyOf(reply, Sftp::status, path);
}

// Sends the path as given, so a relative one is resolved by the server and not against
// m_currentPath. The errors thrown here for an unusable name leave the connection open, which is
// what lets startSftp() fall back to "/".
QString SftpSession::realPath(const QString &path)
{
    const quint32 id = m_channel ? m_channel->nextId() : 0;
    // The reader only views the reply, which is kept for as long as it reads.
    const QByteArray reply = call(SftpWriter(Sftp::realpath).u32(id).path(path), id);
    SftpReader reader = replyOf(reply, Sftp::name, path);
    if (reader.u32() != 1)
        throw FTPError::invalidResponse(QStringLiteral("The server resolved a path to no name"));
    const std::optional<QString> resolved = decodedName(reader.string());
    if (!resolved || !resolved->startsWith(u'/'))
        throw FTPError::invalidResponse(QStringLiteral("The server resolved a path to no path"));
    return *resolved;
}

// Decides from the extensions sent in the handshake, without asking the server again. A value of
// "md5,sha256" offers the method and "md5" alone does not; an empty value names no algorithms and
// is accepted, leaving the server to refuse the request itself.
std::optional<QString> SftpSession::contentHashMethod() const
{
    const auto found = m_extensions.constFind(QByteArrayLiteral("check-file"));
    if (found == m_extensions.cend())
        return std::nullopt;
    // Servers that name their algorithms list them separated by commas.
    if (!found->isEmpty() && !found->split(',').contains(QByteArrayLiteral("sha256")))
        return std::nullopt;
    return QStringLiteral("check-file sha256");
}

QByteArray SftpSession::fileHash(const QString &path)
{
    if (!contentHashMethod())
        throw FTPError::notOffered(
            QStringLiteral("hashing a file (the check-file extension with SHA-256)"));
    constexpr qsizetype digestLength = 32;
    const QString absolute = absolutePath(path);
    const quint32 id = m_channel ? m_channel->nextId() : 0;
    // The whole file (from 0, length 0) as one block (size 0).
    const QByteArray reply = call(SftpWriter(Sftp::extended)
                                      .u32(id)
                                      .string("check-file-name")
                                      .path(absolute)
                                      .string("sha256")
                                      .u64(0)
                                      .u64(0)
                                      .u32(0),
        id);
    SftpReader reader = replyOf(reply, Sftp::extendedReply, absolute);
    // The operands run left to right, each reading the next field: the extension's name, the
    // algorithm, then exactly 32 raw bytes. That last check is what makes taking the reply's final
    // 32 bytes below correct.
    if (reader.string() != "check-file" || reader.string() != "sha256"
        || reader.remaining() != digestLength)
        throw FTPError::invalidResponse(
            QStringLiteral("The reply is not the SHA-256 hash of ") + absolute);
    return reply.right(digestLength);
}

// Uses STAT, which follows symbolic links, so the answer describes a link's target. A missing file
// is an ordinary result, nullopt; other refusals throw.
std::optional<SftpAttributes> SftpSession::attributes(const QString &path)
{
    const QString absolute = absolutePath(path);
    const quint32 id = m_channel ? m_channel->nextId() : 0;
    const QByteArray reply = call(SftpWriter(Sftp::stat).u32(id).path(absolute), id);
    SftpReader reader(reply);
    if (reader.u8() == Sftp::status) {
        reader.u32();
        if (readStatus(reader).code == Sftp::noSuchFile)
            return std::nullopt;
    }
    // Starts over with a fresh reader, so a status other than "no such file" is turned into its
    // error by replyOf().
    return replyOf(reply, Sftp::attrs, absolute).attributes();
}

// The current path is assigned last, after the server has resolved the new one and shown it to be
// a folder. A failure at an earlier step leaves the session where it was.
void SftpSession::changeDirectory(const QString &path)
{
    const QString resolved = realPath(absolutePath(path));
    const std::optional<SftpAttributes> found = attributes(resolved);
    if (!found)
        throw FTPError::serverError(path + QStringLiteral(": No such file"));
    if (!found->isDirectory())
        throw FTPError::serverError(path + QStringLiteral(": Not a folder"));
    m_currentPath = resolved;
}

// Sends the path as it stands, so callers pass an absolute one. The reply is a temporary that the
// reader only views; toByteArray() copies the handle out before the reply is gone.
QByteArray SftpSession::openHandle(const QString &path, quint32 flags)
{
    const quint32 id = m_channel ? m_channel->nextId() : 0;
    QByteArray handle
        = replyOf(call(SftpWriter(Sftp::open).u32(id).path(path).u32(flags).attributes(), id),
            Sftp::handle, path)
              .string()
              .toByteArray();
    m_log.openedHandle(handle, path);
    return handle;
}

QByteArray SftpSession::openFolder(const QString &path)
{
    const quint32 id = m_channel ? m_channel->nextId() : 0;
    QByteArray handle
        = replyOf(call(SftpWriter(Sftp::opendir).u32(id).path(path), id), Sftp::handle, path)
              .string()
              .toByteArray();
    m_log.openedHandle(handle, path);
    return handle;
}

// Usable during cleanup, as it swallows the FTPError that call() throws. It makes a round trip of
// its own, so replies still owed must have been taken first. On a closed session there is no
// channel to use and it returns at once.
void SftpSession::closeHandle(const QByteArray &handle) noexcept
{
    if (!m_connection)
        return;
    try {
        const quint32 id = m_channel->nextId();
        call(SftpWriter(Sftp::close).u32(id).string(handle), id);
    } catch (const FTPError &) {
        // The handle goes with the connection when the server does not answer.
    }
    m_log.closedHandle(handle);
}

void SftpSession::listFolder(
    const QString &path, bool includeHidden, const EntriesCallback &onEntries)
{
    const QString absolute = absolutePath(path);
    const QByteArray handle = openFolder(absolute);
    qsizetype listed = 0;
    // A few reads of the folder in flight: a server answers them in turn, each with the
    // next names, so a large folder does not cost a round trip per batch.
    std::deque<quint32> pending;
    bool ended = false;
    m_log.sent(QStringLiteral("READDIR %1, %2 requests in flight")
                   .arg(m_log.handleName(handle))
                   .arg(folderReadsInFlight));
    std::optional<SftpLogTally> tally;
    tally.emplace(m_log, QStringLiteral("NAME"), QStringLiteral("names"));
    // Tops the window up to folderReadsInFlight. An id is queued only after its send succeeded, so
    // pending holds just the requests that are owed a reply.
    const auto askMore = [&] {
        while (!ended && pending.size() < size_t(folderReadsInFlight)) {
            const quint32 id = m_channel->nextId();
            m_channel->send(SftpWriter(Sftp::readdir).u32(id).string(handle).packet());
            pending.push_back(id);
        }
    };
    try {
        try {
            askMore();
            while (!pending.empty()) {
                const QByteArray reply = m_channel->receive();
                SftpReader reader(reply);
                const quint8 type = reader.u8();
                // Replies are matched with the oldest request, so they must come in the order the
                // requests were sent. Any other id means the stream can no longer be followed.
                if (reader.u32() != pending.front()) {
                    close();
                    throw FTPError::invalidResponse(
                        QStringLiteral("The server answered a request it was not sent"));
                }
                pending.pop_front();
                if (type == Sftp::status) {
                    SftpReader status(reply);
                    status.u8();
                    status.u32();
                    // The end of the folder stops new requests but not the loop: reads already in
                    // flight each get a reply too, and leaving one unread would make the next
                    // call() take it for its own.
                    if (readStatus(status).code == Sftp::eof) {
                        if (!ended)
                            tally->finish(QStringLiteral("end of folder"));
                        ended = true;
                        continue;
                    }
                }
                if (ended)
                    continue;
                // replyOf() is about to throw for this reply, so the refusal is noted now for the
                // tally's line.
                if (type != Sftp::name && m_log.isOn())
                    tally->finish(replyText(reply));
                reader = replyOf(reply, Sftp::name, absolute);
                const quint32 count = reader.u32();
                // The tally counts names as sent, while listed counts those kept. For ".", "..",
                // ".git", "a" and "b" with hidden names left out, the tally grows by 5 and listed
                // by 2.
                tally->add(count);
                QList<RemoteEntry> entries;
                for (quint32 i = 0; i < count; ++i) {
                    const QByteArrayView name = reader.string();
                    const QByteArrayView longName = reader.string();
                    const SftpAttributes attributes = reader.attributes();
                    // A name that is not UTF-8 could not be sent back as it came.
                    const std::optional<QString> decoded = decodedName(name);
                    if (!decoded || *decoded == u"." || *decoded == u"..")
                        continue;
                    if (!includeHidden && decoded->startsWith(u'.'))
                        continue;
                    entries.append(entryOf(*decoded, longName, attributes));
                }
                listed += entries.size();
                // Checked before this batch is handed over; earlier batches have already reached
                // the callback.
                if (listed > maximumListingEntries)
                    throw FTPError::transferFailed(QStringLiteral("Listing too large"));
                // Other reads may still be in flight here, so the callback must not make requests
                // on this session: call() would receive a READDIR reply instead of its own.
                if (!entries.isEmpty())
                    onEntries(entries);
                askMore();
            }
        } catch (const SftpChannel::Failure &failure) {
            // Turned into an FTPError inside the inner block, so the outer handler cleans up after
            // this failure as after any other.
            fail(failure);
        }
    } catch (...) {
        ended = true;
        // Tells the tally's line now, so it stands in the log before the CLOSE. The replies still
        // owed are then dealt with before closeHandle(), whose own answer would otherwise be
        // behind them.
        tally.reset();
        drain(pending.size());
        closeHandle(handle);
        throw;
    }
    tally.reset();
    closeHandle(handle);
}

// Gathers the batches for the current folder; if the listing throws, those already gathered are
// lost.
QList<RemoteEntry> SftpSession::list(bool includeHidden)
{
    QList<RemoteEntry> whole;
    listFolder(m_currentPath, includeHidden,
        [&whole](const QList<RemoteEntry> &entries) { whole.append(entries); });
    return whole;
}

void SftpSession::makeDirectory(const QString &path)
{
    const QString absolute = absolutePath(path);
    const quint32 id = m_channel ? m_channel->nextId() : 0;
    expectOk(call(SftpWriter(Sftp::mkdir).u32(id).path(absolute).attributes(), id), absolute);
}

// The caller says whether the path is a folder, and nothing checks it first: the protocol has
// separate requests for the two, and a wrong choice is left to the server to refuse.
void SftpSession::remove(const QString &path, bool isDirectory)
{
    const QString absolute = absolutePath(path);
    const quint32 id = m_channel ? m_channel->nextId() : 0;
    expectOk(call(SftpWriter(isDirectory ? Sftp::rmdir : Sftp::remove).u32(id).path(absolute), id),
        absolute);
}

void SftpSession::rename(const QString &from, const QString &to)
{
    const QString source = absolutePath(from);
    const quint32 id = m_channel ? m_channel->nextId() : 0;
    // A refusal is reported under the source path, even when the target is its cause.
    expectOk(
        call(SftpWriter(Sftp::rename).u32(id).path(source).path(absolutePath(to)), id), source);
}

void SftpSession::setPermissions(const QString &path, quint32 mode)
{
    const QString target = absolutePath(path);
    const quint32 id = m_channel ? m_channel->nextId() : 0;
    expectOk(call(SftpWriter(Sftp::setstat).u32(id).path(target).attributes(mode), id), target);
}

// A missing file is a serverError, while a file whose attributes hold no time is an
// invalidResponse. The result is in UTC and whole seconds.
QDateTime SftpSession::modificationTime(const QString &path)
{
    const QString absolute = absolutePath(path);
    const std::optional<SftpAttributes> found = attributes(absolute);
    if (!found)
        throw FTPError::serverError(absolute + QStringLiteral(": No such file"));
    if (!found->modified)
        throw FTPError::invalidResponse(
            QStringLiteral("The server gave no modification time for ") + absolute);
    return QDateTime::fromSecsSinceEpoch(qint64(*found->modified), Qt::UTC);
}

void SftpSession::setModificationTime(const QString &path, quint32 secondsSince1970)
{
    const QString target = absolutePath(path);
    const quint32 id = m_channel ? m_channel->nextId() : 0;
    // Version 3 sends access and modification time as a pair, so setting one sets both; the access
    // time gets the same value here.
    expectOk(call(SftpWriter(Sftp::setstat)
                      .u32(id)
                      .path(target)
                      .timeAttributes(secondsSince1970, secondsSince1970),
                 id),
        target);
}

// Meant for a session with no request outstanding, since input of any kind counts as the end. It
// is more than a query: when it returns true the session is closed, and later requests throw
// notConnected.
bool SftpSession::peerHasClosed()
{
    if (!m_connection)
        return true;
    // Nothing is owed on an idle connection: any input, or its end, means it is over. The
    // poll for input comes first, since it is what reads the end of the connection.
    const bool input = m_channel->hasInput();
    if (!input && ssh_is_connected(m_connection->session())
        && ssh_channel_is_open(m_connection->channel())
        && !ssh_channel_is_eof(m_connection->channel()))
        return false;
    close();
    return true;
}

} // namespace Orvanta::Private
