/*
 * Turns one transfer into the words, numbers and names that the program shows or stores. The texts
 * build on one another: progress() feeds the percentage in the status text, and the status text
 * and tooltip feed the accessible description. Two tables pair enum values with raw names and are
 * read in both directions, so what rawValue gives, the matching FromRawValue function reads back.
 * Nothing here changes a transfer once it is constructed.
 */
#include "transfers/transfer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "common/bytecountformatter.h"

namespace Orvanta {

namespace {

// Every value of the enum needs a row: without one, nameOf gives an empty string, which valueNamed
// cannot read back.
constexpr std::array<std::pair<Transfer::Direction, QLatin1StringView>, 2> directionNames {{
    {Transfer::Direction::upload, QLatin1StringView("upload")},
    {Transfer::Direction::download, QLatin1StringView("download")},
}};

constexpr std::array<std::pair<Transfer::Status, QLatin1StringView>, 5> statusNames {{
    {Transfer::Status::queued, QLatin1StringView("queued")},
    {Transfer::Status::transferring, QLatin1StringView("transferring")},
    {Transfer::Status::completed, QLatin1StringView("completed")},
    {Transfer::Status::failed, QLatin1StringView("failed")},
    {Transfer::Status::cancelled, QLatin1StringView("cancelled")},
}};

QString tr(const char *text)
{
    return QCoreApplication::translate("Orvanta::Transfer", text);
}

// "12 s", "4 min", "2 h": the one unit that matters at a glance, rounded up.
QString durationText(double seconds)
{
    const auto up = [](double value) { return qint64(std::ceil(value)); };
    // The limits are tested before rounding, so 59.2 seconds gives "60 s", 61 seconds "2 min" and
    // 3601 seconds "2 h". Zero shows as 1 s.
    if (seconds < 60)
        return tr("%1 s").arg(std::max<qint64>(1, up(seconds)));
    if (seconds < 3600)
        return tr("%1 min").arg(up(seconds / 60));
    return tr("%1 h").arg(up(seconds / 3600));
}

template<typename Enum, std::size_t N>
QString nameOf(const std::array<std::pair<Enum, QLatin1StringView>, N> &names, Enum value)
{
    for (const auto &[candidate, name] : names)
        if (candidate == value)
            return QString(name);
    return {};
}

// The comparison is exact, letter case included; an unknown name gives nothing, which leaves the
// choice of a fallback to the caller.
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
    // An empty file has a total of 0, so this test also prevents a division by zero.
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

QString Transfer::statusText() const
{
    switch (status) {
    case Status::queued:
        // An error on a transfer that waits for Start tells why it could not be started, so it
        // takes the place of the plain text.
        if (waitsForStart)
            return error ? *error : tr("Waiting for Start");
        return tr("Waiting");
    case Status::transferring: {
        QStringList parts;
        // Cut off, not rounded: a fraction of 0.999 shows as 99%, so 100% appears only when the
        // total is reached.
        if (const std::optional<double> fraction = progress())
            parts.append(tr("%1%").arg(qint64(std::clamp(*fraction, 0.0, 1.0) * 100)));
        if (bytesPerSecond && *bytesPerSecond > 0) {
            parts.append(tr("%1/s").arg(formatByteCount(qint64(*bytesPerSecond))));
            // Example: 600 bytes left at 50 bytes a second give 12 s. A count beyond the total
            // would make the time negative, so the part is then left out.
            if (totalBytes && *totalBytes >= bytesTransferred)
                parts.append(tr("%1 left").arg(
                    durationText(double(*totalBytes - bytesTransferred) / *bytesPerSecond)));
        }
        return parts.isEmpty() ? tr("Transferring") : parts.join(QStringLiteral(" · "));
    }
    case Status::completed:
        return timeNotKept
            ? tr("Completed, but its modification time was not kept: %1").arg(*timeNotKept)
            : tr("Completed");
    case Status::failed:
        return error ? tr("Failed: %1").arg(failureReason()) : tr("Failed");
    case Status::cancelled:
        return remotePartLeft ? tr("Cancelled; the server keeps the part sent") : tr("Cancelled");
    }
    Q_UNREACHABLE();
    return {};
}

QString Transfer::placeText() const
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(localURL.toLocalFile()).path());
    const QString home = QDir::homePath();
    // The slash in the test keeps similar names apart: with the home folder /home/u, /home/u/docs
    // becomes ~/docs while /home/u2 stays whole.
    const QString shown = folder == home || folder.startsWith(home + u'/')
        ? u'~' + folder.mid(home.size())
        : folder;
    return siteName.isEmpty() ? shown : tr("%1 · %2").arg(siteName, shown);
}

QString Transfer::toolTip() const
{
    const QString remote = siteName.isEmpty() ? remotePath : tr("%1: %2").arg(siteName, remotePath);
    const QString local = localURL.toLocalFile();
    return direction == Direction::upload ? tr("From %1\nTo %2").arg(local, remote)
                                          : tr("From %1\nTo %2").arg(remote, local);
}

QString Transfer::failureReason() const
{
    // The row says "Failed" itself; the engine's word for the same adds nothing.
    const QString said = error.value_or(QString());
    const QLatin1StringView transferFailed("Transfer failed: ");
    // Removed only at the start of the message; the same words further on stay.
    return said.startsWith(transferFailed) ? said.mid(transferFailed.size()) : said;
}

QString Transfer::accessibleText() const
{
    // A failure is heard first, before the name.
    if (status == Status::failed)
        return error ? tr("Failed: %1, %2").arg(displayName(), failureReason())
                     : tr("Failed: %1").arg(displayName());
    return tr("%1, %2").arg(displayName(), statusText());
}

QString Transfer::accessibleDescription() const
{
    // All four values go into one arg() call, so a percent sign in a file name is not taken for a
    // placeholder. The tooltip's line break becomes a comma, which makes one line of it.
    return tr("%1, %2, %3, %4")
        .arg(direction == Direction::upload ? tr("Upload") : tr("Download"), formattedProgress(),
            statusText(), toolTip().replace(u'\n', QStringLiteral(", ")));
}

bool Transfer::canRetry() const
{
    return status == Status::failed || status == Status::cancelled;
}

bool Transfer::canCancel() const
{
    return status == Status::queued || status == Status::transferring;
}

bool Transfer::isFinished() const
{
    // Derived from canCancel() so that the two stay opposites; a new status counts as finished
    // unless it is added there.
    return !canCancel();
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
    // Equal transfers must hash alike, and they do, because each value mixed in also takes part in
    // operator==. Fields left out, such as waitsForStart, can only make unequal transfers collide.
    // The total and the error are mixed in with their presence, so an absent total differs from a
    // total of 0.
    return qHashMulti(seed, transfer.id, transfer.localURL, transfer.remotePath,
        int(transfer.direction), int(transfer.status), transfer.bytesTransferred,
        transfer.totalBytes.has_value(), transfer.totalBytes.value_or(0),
        transfer.error.has_value(), transfer.error.value_or(QString()),
        transfer.bytesPerSecond.value_or(-1), transfer.remotePartLeft,
        transfer.continuesDestination, transfer.batchId, transfer.siteName,
        transfer.timeNotKept.value_or(QString()));
}

} // namespace Orvanta
