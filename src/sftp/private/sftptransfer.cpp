// The two transfers of SftpSession, each keeping many requests in flight.
#include "sftp/private/sftpsession.h"

#include <algorithm>
#include <limits>
#include <map>

#include <unistd.h>

#include "remote/ftperror.h"
#include "remote/ratelimiter.h"
#include "remote/engine/localtransferfile.h"
#include "remote/transfercancellation.h"

namespace Orvanta::Private {

namespace {

// While a transfer runs, a cancel cuts the connection under it, from any thread: SFTP has
// no way to stop one request, and the connection is the transfer's own.
class CancelScope final
{
public:
    // A throw here leaves the object unconstructed, so the destructor does not run and no detach
    // follows an attach that was refused.
    CancelScope(TransferCancellation *cancellation, int descriptor)
        : m_cancellation(cancellation)
    {
        if (m_cancellation && !m_cancellation->attach(descriptor))
            throw FTPError::cancelled();
    }
    ~CancelScope()
    {
        if (m_cancellation)
            m_cancellation->detach();
    }
    // A copy would call detach a second time for the one attach.
    CancelScope(const CancelScope &) = delete;
    CancelScope &operator=(const CancelScope &) = delete;

    // Without a cancellation object this is always false, so a transfer that cannot be cancelled
    // needs no test of its own.
    bool isCancelled() const { return m_cancellation && m_cancellation->isCancelled(); }

private:
    // Not owned: it comes from the transfer's options, which outlive the scope.
    TransferCancellation *m_cancellation;
};

// The range an unanswered READ asked for, kept under its request id. Replies may come in any order
// and name only the id, so the offset has to be remembered here.
struct Pending
{
    quint64 offset = 0;
    quint32 length = 0;
};

} // namespace

// Counts packets without matching their ids, so the caller must pass exactly the number still
// owed: one too many would wait for a packet that never comes. Without a channel nothing is read,
// and anything thrown on the way ends in close(), which is what lets this be noexcept.
void SftpSession::drain(size_t replies) noexcept
{
    try {
        for (; replies > 0 && m_channel; --replies)
            m_channel->receive();
    } catch (...) {
        close();
    }
}

// Asks for pieces ahead of the bytes written, matches each reply to its piece by id, and writes to
// the local file strictly in order, holding back what comes early. The file is committed only
// after its end was seen and its length checked against the size known.
void SftpSession::download(const QString &remotePath, const QString &localPath,
    const ProgressCallback &onProgress, const TransferOptions &options)
{
    const QString path = absolutePath(remotePath);
    // A size a listing gave a moment ago spares the STAT; the file's end still tells a
    // download cut short.
    std::optional<qint64> total = options.knownSize;
    if (!total) {
        const std::optional<SftpAttributes> found = attributes(path);
        if (!found)
            throw FTPError::serverError(path + QStringLiteral(": No such file"));
        if (found->isDirectory())
            throw FTPError::serverError(path + QStringLiteral(": Is a folder"));
        if (found->size)
            total = qint64(*found->size);
    }
    DownloadFile file(localPath, options.partialPath, options.continueDestination);
    qint64 restartAt = file.existingBytes();
    // Bytes already here are taken up again. More bytes than the whole file cannot be its
    // beginning: that is an error when the caller asked to continue the destination, and otherwise
    // a start from zero. A partial file of exactly the full size goes on below, where a single
    // read at the end meets the end of file and the commit follows.
    if (options.continueDestination || restartAt > 0) {
        if (total && restartAt > *total) {
            if (options.continueDestination)
                throw FTPError::transferFailed(QStringLiteral(
                    "The file at the destination is longer than the one to transfer"));
            restartAt = 0;
        } else if (options.continueDestination && total && restartAt == *total) {
            // Nothing is left to fetch, so no handle is opened, but the caller still hears that
            // the transfer is complete.
            if (onProgress)
                onProgress(restartAt, total);
            return;
        }
    }
    const QByteArray handle = openHandle(path, Sftp::openRead);
    qint64 written = restartAt;
    // The replies still owed, by request id. Its size limits the requests in flight and tells
    // drain() how many packets to read after a failure, so it lives outside the try.
    std::map<quint32, Pending> pending;
    m_log.sent(QStringLiteral("READ %1 from byte %2, %3 bytes a request, %4 in flight")
                   .arg(m_log.handleName(handle))
                   .arg(restartAt)
                   .arg(readSize)
                   .arg(requestsInFlight));
    // Held in an optional so that it can be ended before the handle is closed, on the failing path
    // as well as the good one.
    std::optional<SftpLogTally> tally;
    tally.emplace(m_log, QStringLiteral("DATA"), QStringLiteral("bytes"));
    try {
        // Declared inside the try, so it has detached from the descriptor before the handler below
        // closes the connection.
        const CancelScope cancel(options.cancellation.get(), descriptor());
        file.open(restartAt);
        // Replies that came before the bytes ahead of them; at most what is in flight.
        std::map<quint64, QByteArray> early;
        quint64 nextOffset = quint64(restartAt);
        // The lowest offset the server said the file ends at; nothing is asked beyond it.
        quint64 endsAt = std::numeric_limits<quint64>::max();
        bool ended = false;
        // Bytes came from beyond the known end: the file grew, and is read to its end.
        bool longerThanKnown = false;
        const auto request = [&](quint64 offset, quint32 length) {
            const quint32 id = m_channel->nextId();
            m_channel->send(
                SftpWriter(Sftp::read).u32(id).string(handle).u64(offset).u32(length).packet());
            // Recorded only after send() returns: a request that failed to go out is owed no
            // reply.
            pending.emplace(id, Pending {offset, length});
        };
        try {
            for (;;) {
                if (cancel.isCancelled())
                    throw FTPError::cancelled();
                while (!ended && pending.size() < size_t(requestsInFlight)) {
                    // Where the file is known to end, a piece ends there and one read after
                    // it finds the end: a short reply costs no read of the rest, and no
                    // reads past the end make the server answer in more pieces than one.
                    quint32 length = readSize;
                    // With 100000 bytes known, the requests are 65536 at 0, 34464 at 65536 and a
                    // full 65536 at 100000. The next offset is then 165536, past the known end,
                    // and asking stops unless a reply shows that the file grew.
                    if (total && nextOffset < quint64(*total))
                        length = quint32(std::min<quint64>(readSize, quint64(*total) - nextOffset));
                    else if (total && nextOffset > quint64(*total) && !longerThanKnown)
                        break;
                    request(nextOffset, length);
                    nextOffset += length;
                }
                // Reached with nothing owed only when no more is to be asked, so the transfer is
                // over.
                if (pending.empty())
                    break;
                const QByteArray reply = m_channel->receive();
                SftpReader reader(reply);
                const quint8 type = reader.u8();
                const auto asked = pending.find(reader.u32());
                if (asked == pending.end())
                    throw FTPError::invalidResponse(
                        QStringLiteral("The server answered a request it was not sent"));
                const Pending piece = asked->second;
                // Erased before the reply is judged, so that on any error below the count given to
                // drain() holds only replies still to come.
                pending.erase(asked);
                if (type == Sftp::status) {
                    const SftpStatus status = readStatus(reader);
                    if (status.code != Sftp::eof) {
                        tally->finish(replyText(reply));
                        throw FTPError::transferFailed(
                            path + QStringLiteral(": ") + status.message);
                    }
                    // Several reads in flight can each meet the end of the file, and only the
                    // first of them finishes the tally.
                    if (!ended)
                        tally->finish(QStringLiteral("end of file"));
                    ended = true;
                    // The ends may be reported out of order, so the lowest one is kept.
                    endsAt = std::min(endsAt, piece.offset);
                    continue;
                }
                if (type != Sftp::data)
                    throw FTPError::invalidResponse(
                        QStringLiteral("The server answered a read with an SFTP packet of type %1")
                            .arg(type));
                // A view into reply, valid only until the next turn of the loop.
                const QByteArrayView bytes = reader.string();
                tally->add(bytes.size());
                longerThanKnown = longerThanKnown
                    || (total && piece.offset + quint64(bytes.size()) > quint64(*total));
                // Charged after the bytes arrived. Time spent here delays the next receive and the
                // next requests, which is how the limit reaches the server.
                if (options.rateLimiter)
                    options.rateLimiter->take(bytes.size(), options.cancellation.get());
                // An empty reply would have the same range asked for again without end, and one
                // longer than asked would overlap the next piece.
                if (bytes.isEmpty() || quint64(bytes.size()) > piece.length)
                    throw FTPError::invalidResponse(
                        QStringLiteral("The server sent %1 bytes for a read of %2")
                            .arg(bytes.size())
                            .arg(piece.length));
                // A short read: the rest of the piece is asked for again.
                if (quint32(bytes.size()) < piece.length
                    && piece.offset + quint64(bytes.size()) < endsAt)
                    request(
                        piece.offset + quint64(bytes.size()), piece.length - quint32(bytes.size()));
                // If 65536 bytes were asked for at 0 and 32768 came, the rest is a new request at
                // 32768. The piece at 65536 may arrive before it and waits in early, copied
                // because the view dies with reply. Once the rest is written, written is 65536 and
                // the loop below finds the waiting piece.
                if (piece.offset != quint64(written)) {
                    early.emplace(piece.offset, bytes.toByteArray());
                    continue;
                }
                writeAll(file.handle(), bytes.constData(), bytes.size());
                written += bytes.size();
                // One write can close the gap before several waiting pieces, so the search goes on
                // from each new end.
                for (auto next = early.find(quint64(written)); next != early.end();
                     next = early.find(quint64(written))) {
                    writeAll(file.handle(), next->second.constData(), next->second.size());
                    written += next->second.size();
                    early.erase(next);
                }
                // A file that grew past its known size reports the bytes written as the total, so
                // progress never exceeds it: 150 written of a known 100 is told as 150 of 150.
                if (onProgress)
                    onProgress(written,
                        total && written > *total ? std::optional<qint64>(written) : total);
            }
            // Pieces left here start beyond a point that was never filled, for example when the
            // server reported the end at a lower offset than data it also sent.
            if (!early.empty())
                throw FTPError::invalidResponse(
                    QStringLiteral("The server's replies left a gap in the file"));
        } catch (const SftpChannel::Failure &failure) {
            // A cancel cuts the connection, which shows up here as a channel failure. It has to be
            // told apart first, since fail() does not return.
            if (cancel.isCancelled())
                throw FTPError::cancelled();
            fail(failure, QStringLiteral("Read failed: "));
        }
    } catch (const FTPError &error) {
        // A cancelled download is not continued later; a cut one costs the connection.
        if (error.errorCase() == FTPError::Case::cancelled) {
            // Only a cancel discards the local file. Cancelled and invalid replies both close the
            // connection, because its replies can no longer be relied on to be in step; a plain
            // refusal by the server keeps it open and drains it instead.
            file.discard();
            close();
        } else if (error.errorCase() == FTPError::Case::invalidResponse) {
            close();
        }
        tally.reset();
        drain(pending.size());
        closeHandle(handle);
        throw;
    }
    tally.reset();
    closeHandle(handle);
    // A file that ended short of the size the server gave is not taken for the whole. A
    // size from a listing may be older than the file: the server is asked then, and a file
    // that shrank to what arrived is whole.
    if (total && written < *total && options.knownSize) {
        // If a listing said 100000 and 60000 arrived, a fresh size of 60000 makes the download
        // whole. Any other answer leaves the total alone and the check below fails.
        try {
            const std::optional<SftpAttributes> now = attributes(path);
            if (now && now->size && *now->size == quint64(written))
                total = written;
        } catch (const FTPError &) {
            // What ended the connection is told by the short file below.
        }
    }
    if (total && written < *total)
        throw FTPError::transferFailed(
            QStringLiteral("The file ended after %1 of %2 bytes").arg(written).arg(*total));
    file.commit();
}

// Reads the local file in order and sends each block as a WRITE with its own offset, so
// confirmations may come back in any order. Success is reported only after every block and the
// closing of the handle were answered with OK.
void SftpSession::upload(const QString &localPath, const QString &remotePath,
    const ProgressCallback &onProgress, const TransferOptions &options)
{
    const QString path = absolutePath(remotePath);
    // Opened before anything is asked of the server, so an unreadable source never truncates the
    // remote file.
    const LocalFile file = openUploadSource(localPath);
    const std::optional<qint64> total = file.size();
    qint64 restartAt = 0;
    if (options.continueDestination) {
        const std::optional<SftpAttributes> kept = attributes(path);
        if (!kept || !kept->size)
            throw FTPError::transferFailed(
                QStringLiteral("The server did not give the size of the file to continue"));
        restartAt = qint64(*kept->size);
        if (restartAt > *total)
            throw FTPError::transferFailed(
                QStringLiteral("The file at the destination is longer than the one to transfer"));
        // The remote file already has the full length. Only lengths are compared here, not
        // contents.
        if (restartAt == *total) {
            if (onProgress)
                onProgress(*total, total);
            return;
        }
        // The local position and the WRITE offset must start together: with 1000 bytes kept, the
        // first block is read from byte 1000 and written at 1000.
        if (::lseek(file.fd(), restartAt, SEEK_SET) < 0)
            throw LocalReadError(systemMessage(errno));
    }
    // Truncating is left out when continuing, since it would erase the bytes being continued. With
    // nothing to keep, it clears whatever longer file was there.
    const QByteArray handle = openHandle(path,
        Sftp::openWrite | Sftp::openCreate | (restartAt > 0 ? 0u : quint32(Sftp::openTruncate)));
    // Request id to the number of bytes it carried; an OK reply names only the id, so the length
    // is looked up here.
    std::map<quint32, quint32> pending;
    m_log.sent(QStringLiteral("WRITE %1 from byte %2, %3 bytes a request, %4 in flight")
                   .arg(m_log.handleName(handle))
                   .arg(restartAt)
                   .arg(blockSize)
                   .arg(requestsInFlight));
    std::optional<SftpLogTally> tally;
    tally.emplace(m_log, QStringLiteral("OK"), QStringLiteral("bytes"));
    try {
        const CancelScope cancel(options.cancellation.get(), descriptor());
        // What has been sent, while confirmed below is what the server has accepted. With 64
        // blocks of 32768 in flight, the first can lead the second by 2 MiB.
        quint64 offset = quint64(restartAt);
        qint64 confirmed = restartAt;
        bool readAll = false;
        // One buffer serves every block, because SftpWriter copies the bytes into its packet
        // before the next read overwrites them.
        QByteArray piece(blockSize, Qt::Uninitialized);
        try {
            for (;;) {
                if (cancel.isCancelled())
                    throw FTPError::cancelled();
                while (!readAll && pending.size() < size_t(requestsInFlight)) {
                    const ssize_t count = ::read(file.fd(), piece.data(), blockSize);
                    if (count < 0)
                        throw LocalReadError(systemMessage(errno));
                    // The end of the local file stops the sending only; the loop goes on until the
                    // outstanding replies are in.
                    if (count == 0) {
                        readAll = true;
                        break;
                    }
                    // Taken before the send, so the limit holds back the bytes themselves.
                    if (options.rateLimiter)
                        options.rateLimiter->take(count, options.cancellation.get());
                    const quint32 id = m_channel->nextId();
                    m_channel->send(SftpWriter(Sftp::write)
                                        .u32(id)
                                        .string(handle)
                                        .u64(offset)
                                        .string(QByteArrayView(piece.constData(), count))
                                        .packet());
                    pending.emplace(id, quint32(count));
                    offset += quint64(count);
                }
                if (pending.empty())
                    break;
                const QByteArray reply = m_channel->receive();
                SftpReader reader(reply);
                const quint8 type = reader.u8();
                const auto sent = pending.find(reader.u32());
                if (type != Sftp::status || sent == pending.end())
                    throw FTPError::invalidResponse(
                        QStringLiteral("The server answered a write it was not sent"));
                const SftpStatus status = readStatus(reader);
                if (status.code != Sftp::ok) {
                    tally->finish(replyText(reply));
                    throw FTPError::transferFailed(path + QStringLiteral(": ") + status.message);
                }
                tally->add(sent->second);
                confirmed += sent->second;
                pending.erase(sent);
                // Progress follows the server's confirmations, not the bytes handed to the
                // channel.
                if (onProgress)
                    onProgress(confirmed, total);
            }
        } catch (const SftpChannel::Failure &failure) {
            // As in download, a cancel arrives as a channel failure and must be recognised before
            // fail() throws its own error.
            if (cancel.isCancelled())
                throw FTPError::cancelled();
            fail(failure, QStringLiteral("Write failed: "));
        }
    } catch (const FTPError &error) {
        // After either of these the state of the connection is unknown, so it is closed rather
        // than drained.
        if (error.errorCase() == FTPError::Case::cancelled
            || error.errorCase() == FTPError::Case::invalidResponse)
            close();
        tally.reset();
        drain(pending.size());
        closeHandle(handle);
        throw;
    } catch (...) {
        tally.reset();
        drain(pending.size());
        closeHandle(handle);
        throw;
    }
    tally.reset();
    // The server may report a failure to store the bytes only when the file is closed.
    const quint32 id = m_channel->nextId();
    const QByteArray closed = call(SftpWriter(Sftp::close).u32(id).string(handle), id);
    // The log is told before the reply is judged, so the handle is released there even when the
    // close is refused.
    m_log.closedHandle(handle);
    expectOk(closed, path);
}

} // namespace Orvanta::Private
