/*
 * Turns SFTP fields into bytes and back. SftpWriter appends big-endian fields to a body, and
 * packet() puts the length in front. SftpReader moves forward over bytes it does not own, with
 * take() as the one place that advances, so fields must be read in the order they were sent. A
 * field that does not fit throws invalidResponse, and readStatus() passes that on to its caller.
 */
#include "sftp/private/sftpwire.h"

#include <QStringDecoder>

#include <sys/stat.h>

#include "remote/ftperror.h"

namespace Orvanta::Private {

namespace {

// Bits of the word that opens an attribute block; each says whether its field follows.
enum AttributeFlag : quint32 {
    sizeFlag = 0x1,
    ownerFlag = 0x2,
    permissionsFlag = 0x4,
    timesFlag = 0x8,
    extendedFlag = 0x80000000,
};

// The codes without a case of their own, such as failure and connectionLost, and unknown ones
// share "Failure".
QString statusMeaning(quint32 code)
{
    switch (code) {
    case Sftp::ok:
        return QStringLiteral("Success");
    case Sftp::eof:
        return QStringLiteral("End of file");
    case Sftp::noSuchFile:
        return QStringLiteral("No such file");
    case Sftp::permissionDenied:
        return QStringLiteral("Permission denied");
    case Sftp::badMessage:
        return QStringLiteral("Bad message");
    case Sftp::operationUnsupported:
        return QStringLiteral("Operation unsupported");
    default:
        return QStringLiteral("Failure");
    }
}

} // namespace

// The type sits in the permission bits, so without them this and the two tests below are all
// false: false can mean unknown.
bool SftpAttributes::isDirectory() const
{
    return permissions && S_ISDIR(*permissions);
}

bool SftpAttributes::isSymbolicLink() const
{
    return permissions && S_ISLNK(*permissions);
}

bool SftpAttributes::isRegularFile() const
{
    return permissions && S_ISREG(*permissions);
}

SftpWriter::SftpWriter(quint8 type)
{
    m_body.append(char(type));
}

// Highest byte first: 32768 goes out as 00 00 80 00.
SftpWriter &SftpWriter::u32(quint32 value)
{
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    m_body.append(bytes, 4);
    return *this;
}

SftpWriter &SftpWriter::u64(quint64 value)
{
    u32(quint32(value >> 32));
    return u32(quint32(value));
}

SftpWriter &SftpWriter::string(QByteArrayView bytes)
{
    u32(quint32(bytes.size()));
    m_body.append(bytes);
    return *this;
}

SftpWriter &SftpWriter::path(const QString &text)
{
    return string(text.toUtf8());
}

// With no permissions a zero flag word is still written, since the block itself must be present.
SftpWriter &SftpWriter::attributes(std::optional<quint32> permissions)
{
    if (!permissions)
        return u32(0);
    return u32(permissionsFlag).u32(*permissions);
}

SftpWriter &SftpWriter::timeAttributes(quint32 accessed, quint32 modified)
{
    return u32(timesFlag).u32(accessed).u32(modified);
}

// The length does not count its own four bytes: a READ with a four-byte handle has a body of 25
// and a packet of 29.
QByteArray SftpWriter::packet() const
{
    QByteArray whole;
    whole.reserve(m_body.size() + 4);
    const quint32 length = quint32(m_body.size());
    const char bytes[4] = {char(length >> 24), char(length >> 16), char(length >> 8), char(length)};
    whole.append(bytes, 4);
    whole.append(m_body);
    return whole;
}

// Only a view is kept, so the packet must outlive the reader and every string it returns.
SftpReader::SftpReader(QByteArrayView body)
    : m_body(body)
{ }

QByteArrayView SftpReader::take(qsizetype length)
{
    if (length < 0 || length > remaining())
        throw FTPError::invalidResponse(QStringLiteral("An SFTP packet ended inside a field"));
    const QByteArrayView field = m_body.sliced(m_position, length);
    m_position += length;
    return field;
}

quint8 SftpReader::u8()
{
    return quint8(take(1)[0]);
}

quint32 SftpReader::u32()
{
    const QByteArrayView bytes = take(4);
    // Going through quint8 first keeps a byte of 0x80 or more from being sign-extended where char
    // is signed.
    return quint32(quint8(bytes[0])) << 24 | quint32(quint8(bytes[1])) << 16
        | quint32(quint8(bytes[2])) << 8 | quint32(quint8(bytes[3]));
}

quint64 SftpReader::u64()
{
    // Read in its own statement because the operands of | have no fixed order of evaluation.
    const quint64 high = u32();
    return high << 32 | u32();
}

QByteArrayView SftpReader::string()
{
    const quint32 length = u32();
    if (length > quint32(remaining()))
        throw FTPError::invalidResponse(QStringLiteral("An SFTP packet ended inside a field"));
    return take(qsizetype(length));
}

SftpAttributes SftpReader::attributes()
{
    SftpAttributes attributes;
    const quint32 flags = u32();
    if (flags & sizeFlag)
        attributes.size = u64();
    if (flags & ownerFlag) {
        attributes.uid = u32();
        attributes.gid = u32();
    }
    if (flags & permissionsFlag)
        attributes.permissions = u32();
    if (flags & timesFlag) {
        // The access time is dropped, but must be read to reach the modification time.
        u32();
        attributes.modified = u32();
    }
    if (flags & extendedFlag) {
        // Each pair takes at least eight bytes, so a count larger than the packet fails
        // at its first missing field rather than looping.
        for (quint32 count = u32(); count > 0; --count) {
            string();
            string();
        }
    }
    return attributes;
}

// The reader must already be past the type and id. A message of blanks alone also gets the code's
// meaning.
SftpStatus readStatus(SftpReader &reader)
{
    SftpStatus status;
    status.code = reader.u32();
    // Servers of version 3 may leave out the message and language.
    if (!reader.atEnd())
        status.message = QString::fromUtf8(reader.string()).trimmed();
    if (status.message.isEmpty())
        status.message = statusMeaning(status.code);
    return status;
}

std::optional<QString> decodedName(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts only when its result becomes a QString, so the type must stay spelled out
    // for hasError() to see this text.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace Orvanta::Private
