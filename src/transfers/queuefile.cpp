/*
 * Converts saved transfers to JSON and back. Reading is all or nothing: decodeQueueFile checks the
 * outer shape, decodeTransfer checks each entry, and the first failure discards the whole list.
 * Both directions share the keys and name tables below. The writer must therefore never produce an
 * entry that the reader refuses, or one transfer costs the entire queue.
 */
#include "transfers/queuefile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace Orvanta {

namespace {

// Each of these keys is required on reading, so renaming one makes queue files already on disk
// unreadable.
const QString transfersKey = QStringLiteral("transfers");
const QString idKey = QStringLiteral("id");
const QString directionKey = QStringLiteral("direction");
const QString statusKey = QStringLiteral("status");
const QString localPathKey = QStringLiteral("localPath");
const QString remotePathKey = QStringLiteral("remotePath");
const QString errorKey = QStringLiteral("error");
const QString continuesKey = QStringLiteral("continuesDestination");
const QString partLeftKey = QStringLiteral("remotePartLeft");
const QString siteNameKey = QStringLiteral("siteName");
const QString protocolKey = QStringLiteral("protocol");
const QString hostKey = QStringLiteral("host");
const QString portKey = QStringLiteral("port");
const QString usernameKey = QStringLiteral("username");
const QString securityKey = QStringLiteral("security");

// The names, not the enum's numbers, go into the file, so the enum can be reordered freely. A new
// value needs an entry here: without one nameOf gives an empty name, which valueNamed does not
// find again.
constexpr std::pair<RemoteProtocol, const char16_t *> protocolNames[]
    = {{RemoteProtocol::ftp, u"ftp"}, {RemoteProtocol::sftp, u"sftp"}};
constexpr std::pair<ConnectionSecurity, const char16_t *> securityNames[]
    = {{ConnectionSecurity::requireTLS, u"require-tls"},
        {ConnectionSecurity::implicitTLS, u"implicit-tls"}, {ConnectionSecurity::plain, u"plain"}};

template<typename Value, size_t count>
QString nameOf(const std::pair<Value, const char16_t *> (&names)[count], Value value)
{
    for (const auto &[candidate, name] : names)
        if (candidate == value)
            return QString::fromUtf16(name);
    return {};
}

// The match is exact, including case: "sftp" is found, "SFTP" is not. A missing member is not a
// string and gives nothing.
template<typename Value, size_t count>
std::optional<Value> valueNamed(
    const std::pair<Value, const char16_t *> (&names)[count], const QJsonValue &name)
{
    if (!name.isString())
        return std::nullopt;
    for (const auto &[value, candidate] : names)
        if (name.toString() == QString::fromUtf16(candidate))
            return value;
    return std::nullopt;
}

// A missing key and a value of another type both give nothing, but an empty string is accepted.
std::optional<QString> stringAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// Nothing is converted: a 1 or the text "true" is not a bool here.
std::optional<bool> boolAt(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// Works in two stages: first every member must be present with the right type, then its value must
// make sense. The second stage relies on the first when it dereferences the optionals.
std::optional<SavedTransfer> decodeTransfer(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = stringAt(object, idKey);
    const std::optional<QString> direction = stringAt(object, directionKey);
    const std::optional<QString> status = stringAt(object, statusKey);
    const std::optional<QString> localPath = stringAt(object, localPathKey);
    const std::optional<QString> remotePath = stringAt(object, remotePathKey);
    const std::optional<QString> siteName = stringAt(object, siteNameKey);
    const std::optional<QString> host = stringAt(object, hostKey);
    const std::optional<QString> username = stringAt(object, usernameKey);
    const std::optional<bool> continues = boolAt(object, continuesKey);
    const std::optional<bool> partLeft = boolAt(object, partLeftKey);
    const QJsonValue port = object.value(portKey);
    const QJsonValue error = object.value(errorKey);
    // The error may be null but not absent, since an absent member is neither null nor a string.
    if (!id || !direction || !status || !localPath || !remotePath || !siteName || !host || !username
        || !continues || !partLeft || !port.isDouble() || !(error.isNull() || error.isString()))
        return std::nullopt;
    // Malformed text gives a null id, which is refused below.
    const QUuid uuid = QUuid::fromString(*id);
    const auto directionValue = transferDirectionFromRawValue(*direction);
    const auto statusValue = transferStatusFromRawValue(*status);
    const auto protocol = valueNamed(protocolNames, object.value(protocolKey));
    const auto security = valueNamed(securityNames, object.value(securityKey));
    // JSON numbers are read as doubles, so the port has to be proved whole: 2121.5 becomes 2121
    // when cast and no longer matches. The range test comes first, so 70000 is refused before any
    // cast.
    const double portNumber = port.toDouble();
    // Only what a queue file holds: waiting, failed and cancelled transfers, local absolute paths.
    if (uuid.isNull() || !directionValue || !statusValue || !protocol || !security
        || *statusValue == Transfer::Status::completed
        || *statusValue == Transfer::Status::transferring || !localPath->startsWith(u'/')
        || portNumber < 1 || portNumber > 65535 || portNumber != double(qint64(portNumber)))
        return std::nullopt;
    SavedTransfer saved;
    saved.transfer = Transfer(QUrl::fromLocalFile(*localPath), *remotePath, *directionValue,
        *statusValue, 0, std::nullopt,
        error.isString() ? std::optional<QString>(error.toString()) : std::nullopt);
    // Set from the file so that the transfer keeps the id it was saved under.
    saved.transfer.id = uuid;
    saved.transfer.continuesDestination = *continues;
    saved.transfer.remotePartLeft = *partLeft;
    saved.transfer.siteName = *siteName;
    saved.server.protocol = *protocol;
    saved.server.host = *host;
    saved.server.port = qint64(portNumber);
    saved.server.username = *username;
    saved.server.security = *security;
    return saved;
}

} // namespace

// Nothing and an empty list are different answers: empty input fails to parse and gives nothing,
// while an empty "transfers" array is a valid empty queue. QueueStore sets the file aside only in
// the first case.
std::optional<QList<SavedTransfer>> decodeQueueFile(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue transfers = document.object().value(transfersKey);
    if (!transfers.isArray())
        return std::nullopt;
    QList<SavedTransfer> decoded;
    for (const auto &value : transfers.toArray()) {
        std::optional<SavedTransfer> saved = decodeTransfer(value);
        if (!saved)
            return std::nullopt;
        decoded.append(std::move(*saved));
    }
    return decoded;
}

// Completed transfers have to be left out by the caller, as QueueStore::save does. They would be
// written as they are, and decodeQueueFile would then refuse the whole file.
QByteArray encodeQueueFile(const QList<SavedTransfer> &transfers)
{
    QJsonArray array;
    for (const SavedTransfer &saved : transfers) {
        const Transfer &transfer = saved.transfer;
        QJsonObject object;
        // QUuid::fromString reads the id back without braces and in either case.
        object.insert(idKey, transfer.id.toString(QUuid::WithoutBraces).toUpper());
        object.insert(directionKey, rawValue(transfer.direction));
        // A transfer cut by the end of the run waits for its start like the others.
        object.insert(statusKey,
            rawValue(transfer.status == Transfer::Status::transferring ? Transfer::Status::queued
                                                                       : transfer.status));
        // The reader accepts only paths that begin with a slash, so localURL has to be an absolute
        // local file.
        object.insert(localPathKey, transfer.localURL.toLocalFile());
        object.insert(remotePathKey, transfer.remotePath);
        // Without an error an explicit null is written, because the reader insists on the key.
        object.insert(errorKey, transfer.error ? QJsonValue(*transfer.error) : QJsonValue());
        object.insert(continuesKey, transfer.continuesDestination);
        object.insert(partLeftKey, transfer.remotePartLeft);
        object.insert(siteNameKey, transfer.siteName);
        object.insert(protocolKey, nameOf(protocolNames, saved.server.protocol));
        object.insert(hostKey, saved.server.host);
        object.insert(portKey, saved.server.port);
        object.insert(usernameKey, saved.server.username);
        object.insert(securityKey, nameOf(securityNames, saved.server.security));
        array.append(object);
    }
    QJsonObject root;
    root.insert(transfersKey, array);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace Orvanta
