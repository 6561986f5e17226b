#include "transfers/transfer.h"

#include <array>
#include <utility>

#include "common/bytecountformatter.h"

namespace Orvanta {

namespace {

constexpr std::array<std::pair<Transfer::Direction, QLatin1StringView>, 2> directionNames {{
    {Transfer::Direction::upload, QLatin1StringView("upload")},
    {Transfer::Direction::download, QLatin1StringView("download")},
}};

constexpr std::array<std::pair<Transfer::Status, QLatin1StringView>, 4> statusNames {{
    {Transfer::Status::queued, QLatin1StringView("queued")},
    {Transfer::Status::transferring, QLatin1StringView("transferring")},
    {Transfer::Status::completed, QLatin1StringView("completed")},
    {Transfer::Status::failed, QLatin1StringView("failed")},
}};

template<typename Enum, std::size_t N>
QString nameOf(const std::array<std::pair<Enum, QLatin1StringView>, N> &names, Enum value)
{
    for (const auto &[candidate, name] : names)
        if (candidate == value)
            return QString(name);
    return {};
}

template<typename Enum, std::size_t N>
std::optional<Enum> valueNamed(
    const std::array<std::pair<Enum, QLatin1StringView>, N> &names, const QString &rawValue)
{
    for (const auto &[value, name] : names)
        if (rawValue == name)
            return value;
    return std::nullopt;
}

} // namespace

Transfer::Transfer(QUrl localURL, QString remotePath, Direction direction, Status status,
    qint64 bytesTransferred, std::optional<qint64> totalBytes, std::optional<QString> error)
    : localURL(std::move(localURL))
    , remotePath(std::move(remotePath))
    , direction(direction)
    , status(status)
    , bytesTransferred(bytesTransferred)
    , totalBytes(totalBytes)
    , error(std::move(error))
{ }

QString Transfer::displayName() const
{
    return localURL.fileName();
}

std::optional<double> Transfer::progress() const
{
    if (!totalBytes || *totalBytes <= 0)
        return std::nullopt;
    return double(bytesTransferred) / double(*totalBytes);
}

QString Transfer::formattedProgress() const
{
    QString text = formatByteCount(bytesTransferred);
    if (totalBytes)
        text += QStringLiteral(" / ") + formatByteCount(*totalBytes);
    return text;
}

QString rawValue(Transfer::Direction direction)
{
    return nameOf(directionNames, direction);
}

std::optional<Transfer::Direction> transferDirectionFromRawValue(const QString &rawValue)
{
    return valueNamed(directionNames, rawValue);
}

QString rawValue(Transfer::Status status)
{
    return nameOf(statusNames, status);
}

std::optional<Transfer::Status> transferStatusFromRawValue(const QString &rawValue)
{
    return valueNamed(statusNames, rawValue);
}

size_t qHash(const Transfer &transfer, size_t seed) noexcept
{
    return qHashMulti(seed, transfer.id, transfer.localURL, transfer.remotePath,
        int(transfer.direction), int(transfer.status), transfer.bytesTransferred,
        transfer.totalBytes.has_value(), transfer.totalBytes.value_or(0),
        transfer.error.has_value(), transfer.error.value_or(QString()));
}

} // namespace Orvanta
