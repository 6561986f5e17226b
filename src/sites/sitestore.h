#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "sites/site.h"

namespace Orvanta {

class SecretStore;

/// @brief The saved sites, in stored order, and the site file that holds them. Loads the
/// file once when made and rewrites it whole, atomically, after every change; passwords go
/// straight to the secret store. One the secret store cannot keep (no secret service
/// answers) is held in memory until the process ends, never written anywhere. Main thread only; no
/// operation reports a failure. A file that exists but cannot be read is renamed aside, with the
/// UTC moment appended, before the first save replaces it; when that rename fails, the
/// file is left alone for the rest of the run.
class SiteStore final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Orvanta::Site> sites READ sites NOTIFY sitesChanged)

public:
    explicit SiteStore(SecretStore &secrets, QObject *parent = nullptr);

    const QList<Site> &sites() const { return m_sites; }
    /// The site file: "Orvanta/sites.json" in the user's data directory.
    QString saveLocation() const { return m_saveLocation; }

    /// Appends @p site and stores its password (an empty one removes any stored).
    void add(const Site &site, const QString &password);
    /// Replaces the first site with the same id, in place, and stores its password;
    /// does nothing at all when no site has that id.
    void update(const Site &site, const QString &password);
    /// As update(), but leaves the stored password alone.
    void updateKeepingPassword(const Site &site);
    /// Removes every site with the id of @p site, and its password, even when none matched.
    void remove(const Site &site);
    /// The stored password, or the one held for this run; nothing when there is neither.
    std::optional<QString> password(const Site &site) const;
    /// Holds @p password for @p site until the process ends, without storing it.
    void keepForSession(const Site &site, const QString &password);
    /// Whether a secret service answers, so that passwords are kept across runs.
    bool canKeepPasswords() const;

Q_SIGNALS:
    void sitesChanged();

private:
    enum class FileState { usable, setAsideBeforeSave, leftAlone };

    void load();
    bool replaceSite(const Site &site);
    void save();
    /// Stores the password, or holds it for the session when it cannot be stored.
    void storePassword(const QUuid &siteId, const QString &password);

    SecretStore &m_secrets;
    QString m_saveLocation;
    QList<Site> m_sites;
    QHash<QUuid, QString> m_sessionPasswords;
    FileState m_fileState = FileState::usable;
};

} // namespace Orvanta
