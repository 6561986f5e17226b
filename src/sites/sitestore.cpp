#include "sites/sitestore.h"

#include <algorithm>

#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "sites/secretstore.h"
#include "sites/sitefile.h"

namespace Orvanta {

SiteStore::SiteStore(SecretStore &secrets, QObject *parent)
    : QObject(parent)
    , m_secrets(secrets)
{
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
        + QStringLiteral("/Orvanta");
    QDir().mkpath(directory);
    m_saveLocation = directory + QStringLiteral("/sites.json");
    load();
}

void SiteStore::load()
{
    QFile file(m_saveLocation);
    if (!file.exists())
        return;
    // From here on a failure means content we do not understand: keep it for later.
    m_fileState = FileState::setAsideBeforeSave;
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return;
    const std::optional<QList<Site>> sites = decodeSiteFile(bytes);
    if (!sites)
        return;
    m_fileState = FileState::usable;
    m_sites = *sites;
}

void SiteStore::add(const Site &site, const QString &password)
{
    m_sites.append(site);
    Q_EMIT sitesChanged();
    storePassword(site.id, password);
    save();
}

void SiteStore::update(const Site &site, const QString &password)
{
    if (!replaceSite(site))
        return;
    storePassword(site.id, password);
    save();
}

void SiteStore::updateKeepingPassword(const Site &site)
{
    if (!replaceSite(site))
        return;
    save();
}

void SiteStore::remove(const Site &site)
{
    m_sites.removeIf([&site](const Site &stored) { return stored.id == site.id; });
    Q_EMIT sitesChanged();
    m_secrets.deletePassword(site.id);
    m_sessionPasswords.remove(site.id);
    save();
}

std::optional<QString> SiteStore::password(const Site &site) const
{
    if (std::optional<QString> stored = m_secrets.password(site.id))
        return stored;
    const auto held = m_sessionPasswords.constFind(site.id);
    return held == m_sessionPasswords.constEnd() ? std::nullopt : std::optional<QString>(*held);
}

void SiteStore::keepForSession(const Site &site, const QString &password)
{
    if (password.isEmpty())
        m_sessionPasswords.remove(site.id);
    else
        m_sessionPasswords.insert(site.id, password);
}

bool SiteStore::canKeepPasswords() const
{
    return m_secrets.isAvailable();
}

void SiteStore::storePassword(const QUuid &siteId, const QString &password)
{
    m_sessionPasswords.remove(siteId);
    if (!m_secrets.setPassword(password, siteId) && !password.isEmpty())
        m_sessionPasswords.insert(siteId, password);
}

bool SiteStore::replaceSite(const Site &site)
{
    const auto found = std::find_if(m_sites.begin(), m_sites.end(),
        [&site](const Site &stored) { return stored.id == site.id; });
    if (found == m_sites.end())
        return false;
    *found = site;
    Q_EMIT sitesChanged();
    return true;
}

void SiteStore::save()
{
    if (m_fileState == FileState::leftAlone)
        return;
    if (m_fileState == FileState::setAsideBeforeSave) {
        const QString asideLocation = m_saveLocation + QStringLiteral(".unreadable-")
            + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        // QFile::rename never replaces an existing file, so an older copy set aside stays.
        if (!QFile::rename(m_saveLocation, asideLocation)) {
            m_fileState = FileState::leftAlone;
            return;
        }
        m_fileState = FileState::usable;
    }
    // commit() renames the temporary file over the old one even when its own last flush
    // or sync failed, so the bytes are checked on the disk first: unbuffered, a short write
    // (a full disk, a file-size limit) shows in write() whatever the size; fsync reports
    // what the file system could not store. Leaving uncommitted discards the file.
    QSaveFile file(m_saveLocation);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray bytes = encodeSiteFile(m_sites);
    if (file.write(bytes) != bytes.size() || ::fsync(file.handle()) != 0)
        return;
    file.commit();
}

} // namespace Orvanta
