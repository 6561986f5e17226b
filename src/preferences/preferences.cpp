/*
 * Loads the preferences at construction and writes each later change straight to QSettings.
 * Reading is tolerant: a value that cannot be understood leaves the default. The setters share one
 * order: bring a number into range, return if nothing changed, update the member, store, then
 * emit. A slot that reads the value back therefore finds the new one, and setting the same value
 * again neither writes nor signals.
 */
#include "preferences/preferences.h"

#include <algorithm>

#include <QSettings>

#include "sites/sitesecurity.h"

namespace Orvanta {

namespace {

const QString transfersAtOnceKey = QStringLiteral("Preferences/transfersAtOnce");
const QString downloadLimitKey = QStringLiteral("Preferences/downloadLimit");
const QString uploadLimitKey = QStringLiteral("Preferences/uploadLimit");
const QString keepsModificationTimesKey = QStringLiteral("Preferences/keepModificationTimes");
const QString newSiteSecurityKey = QStringLiteral("Preferences/newSiteSecurity");
const QString existingFilesKey = QStringLiteral("Preferences/existingFiles");

// Makes a fresh object on each call. QSettings objects with the same names in one process see each
// other's changes at once.
QSettings settings()
{
    return QSettings(QStringLiteral("Orvanta"), QStringLiteral("Orvanta"));
}

// These words are what the settings file holds: after renaming one, a stored answer would no
// longer be recognised and would fall back to the default.
QString rawValue(Preferences::ExistingFiles existingFiles)
{
    switch (existingFiles) {
    case Preferences::ExistingFiles::ask:
        return QStringLiteral("ask");
    case Preferences::ExistingFiles::skip:
        return QStringLiteral("skip");
    case Preferences::ExistingFiles::replace:
        return QStringLiteral("replace");
    case Preferences::ExistingFiles::resume:
        return QStringLiteral("resume");
    }
    return {};
}

// Inverts rawValue() by trying each answer, so a new enumerator must join this list too. A missing
// key arrives as an empty string and matches none.
std::optional<Preferences::ExistingFiles> existingFilesFromRawValue(const QString &raw)
{
    for (const auto answer : {Preferences::ExistingFiles::ask, Preferences::ExistingFiles::skip,
             Preferences::ExistingFiles::replace, Preferences::ExistingFiles::resume})
        if (rawValue(answer) == raw)
            return answer;
    return std::nullopt;
}

/// A stored number of bytes a second; anything else is no limit.
qint64 storedLimit(const QSettings &stored, const QString &key)
{
    bool ok = false;
    const qint64 limit = stored.value(key, 0).toLongLong(&ok);
    return ok && limit > 0 ? limit : 0;
}

} // namespace

Preferences::Preferences(QObject *parent)
    : QObject(parent)
{
    // A value edited by hand into something else leaves the default in its place.
    const QSettings stored = settings();
    bool ok = false;
    const int count = stored.value(transfersAtOnceKey, m_transfersAtOnce).toInt(&ok);
    // A number out of range is clamped: 25 becomes 10 and 0 becomes 1.
    if (ok)
        m_transfersAtOnce = std::clamp(count, fewestTransfersAtOnce, mostTransfersAtOnce);
    m_downloadLimit = storedLimit(stored, downloadLimitKey);
    m_uploadLimit = storedLimit(stored, uploadLimitKey);
    const QVariant keeps = stored.value(keepsModificationTimesKey);
    // An INI file gives strings back, and QVariant turns nearly any non-empty string into true.
    // Only the two exact words are accepted, so "no" leaves the default.
    if (keeps.typeId() == QMetaType::Bool || keeps.toString() == u"true"
        || keeps.toString() == u"false")
        m_keepsModificationTimes = keeps.toBool();
    m_newSiteSecurity = connectionSecurityFromRawValue(stored.value(newSiteSecurityKey).toString())
                            .value_or(m_newSiteSecurity);
    m_existingFiles = existingFilesFromRawValue(stored.value(existingFilesKey).toString())
                          .value_or(m_existingFiles);
}

void Preferences::setTransfersAtOnce(int count)
{
    // Clamped before the comparison, so asking for 15 when the value is 10 changes nothing.
    count = std::clamp(count, fewestTransfersAtOnce, mostTransfersAtOnce);
    if (count == m_transfersAtOnce)
        return;
    m_transfersAtOnce = count;
    store(transfersAtOnceKey, count);
    Q_EMIT transfersAtOnceChanged();
}

void Preferences::setDownloadLimit(qint64 bytesPerSecond)
{
    bytesPerSecond = std::max<qint64>(0, bytesPerSecond);
    if (bytesPerSecond == m_downloadLimit)
        return;
    m_downloadLimit = bytesPerSecond;
    store(downloadLimitKey, bytesPerSecond);
    // One signal serves both limits, so a receiver has to read both to know which changed.
    Q_EMIT speedLimitsChanged();
}

void Preferences::setUploadLimit(qint64 bytesPerSecond)
{
    bytesPerSecond = std::max<qint64>(0, bytesPerSecond);
    if (bytesPerSecond == m_uploadLimit)
        return;
    m_uploadLimit = bytesPerSecond;
    store(uploadLimitKey, bytesPerSecond);
    Q_EMIT speedLimitsChanged();
}

void Preferences::setKeepsModificationTimes(bool keeps)
{
    if (keeps == m_keepsModificationTimes)
        return;
    m_keepsModificationTimes = keeps;
    store(keepsModificationTimesKey, keeps);
    Q_EMIT keepsModificationTimesChanged();
}

void Preferences::setNewSiteSecurity(ConnectionSecurity security)
{
    if (security == m_newSiteSecurity)
        return;
    m_newSiteSecurity = security;
    store(newSiteSecurityKey, rawValue(security));
    Q_EMIT newSiteSecurityChanged();
}

void Preferences::setExistingFiles(ExistingFiles existingFiles)
{
    if (existingFiles == m_existingFiles)
        return;
    m_existingFiles = existingFiles;
    store(existingFilesKey, rawValue(existingFiles));
    Q_EMIT existingFilesChanged();
}

void Preferences::store(const QString &key, const QVariant &value) const
{
    // The temporary QSettings ends with this statement and passes the change on, so no sync() is
    // called.
    settings().setValue(key, value);
}

} // namespace Orvanta
