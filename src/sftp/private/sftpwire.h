#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace Orvanta::Private {

/// The SFTP version 3 packet types and status codes the engine sends or reads.
namespace Sftp {
enum Type : quint8 {
    init = 1,
    version = 2,
    open = 3,
    close = 4,
    read = 5,
    write = 6,
    lstat = 7,
    setstat = 9,
    opendir = 11,
    readdir = 12,
    remove = 13,
    mkdir = 14,
    rmdir = 15,
    realpath = 16,
    stat = 17,
    rename = 18,
    status = 101,
    handle = 102,
    data = 103,
    name = 104,
    attrs = 105,
    extended = 200,
    extendedReply = 201,
};

enum Status : quint32 {
    ok = 0,
    eof = 1,
    noSuchFile = 2,
    permissionDenied = 3,
    failure = 4,
    badMessage = 5,
    noConnection = 6,
    connectionLost = 7,
    operationUnsupported = 8,
};

enum OpenFlag : quint32 {
    openRead = 0x01,
    openWrite = 0x02,
    openAppend = 0x04,
    openCreate = 0x08,
    openTruncate = 0x10,
    openExclusive = 0x20,
};

/// The largest packet the engine reads, as OpenSSH's own server and client bound theirs.
inline constexpr quint32 maximumPacketLength = 256 * 1024;
} // namespace Sftp

/// @brief A file's attributes as a server sends them; each field only when its flag was set.
struct SftpAttributes
{
    std::optional<quint64> size;
    std::optional<quint32> permissions;
    std::optional<quint32> modified;
    std::optional<quint32> uid;
    std::optional<quint32> gid;

    bool isDirectory() const;
    bool isSymbolicLink() const;
    bool isRegularFile() const;
};

/// @brief Builds the body of one packet (type, then fields); packet() prefixes its length.
class SftpWriter final
{
public:
    explicit SftpWriter(quint8 type);

    SftpWriter &u32(quint32 value);
    SftpWriter &u64(quint64 value);
    SftpWriter &string(QByteArrayView bytes);
    /// A path or name, as UTF-8.
    SftpWriter &path(const QString &text);
    /// Attributes with only the permissions set, or none at all.
    SftpWriter &attributes(std::optional<quint32> permissions = std::nullopt);
    /// Attributes with only the access and modification times set, in seconds since 1970.
    SftpWriter &timeAttributes(quint32 accessed, quint32 modified);

    /// The packet as it goes on the channel: its length, then the body.
    QByteArray packet() const;
    QByteArrayView body() const { return m_body; }

private:
    QByteArray m_body;
};

/// @brief Reads the fields of one packet's body, never past its end: a field that does not
/// fit throws FTPError::invalidResponse.
class SftpReader final
{
public:
    explicit SftpReader(QByteArrayView body);

    quint8 u8();
    quint32 u32();
    quint64 u64();
    /// A string's bytes, viewed in the packet.
    QByteArrayView string();
    SftpAttributes attributes();
    bool atEnd() const { return m_position == m_body.size(); }
    qsizetype remaining() const { return m_body.size() - m_position; }

private:
    QByteArrayView take(qsizetype length);

    QByteArrayView m_body;
    qsizetype m_position = 0;
};

/// @brief A STATUS reply: its code and the server's message.
struct SftpStatus
{
    quint32 code = Sftp::ok;
    QString message;
};

/// Reads a STATUS reply's fields after the id; the message is the server's text, or the
/// code's meaning in words when the server sent none.
SftpStatus readStatus(SftpReader &reader);

/// A name from the server: its text when it is valid UTF-8, nothing otherwise.
std::optional<QString> decodedName(QByteArrayView bytes);

} // namespace Orvanta::Private
