#pragma once

#include <QObject>
#include <QString>

#include "common/connectionsecurity.h"

namespace Orvanta {

/// @brief The user's preferences, kept in the user's settings file (QSettings under the
/// desktop's configuration folder) and written as soon as one changes. Each value is
/// observable, so what follows it applies a change at once. Lives on the main thread.
class Preferences final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int transfersAtOnce READ transfersAtOnce WRITE setTransfersAtOnce NOTIFY
            transfersAtOnceChanged)
    Q_PROPERTY(
        qint64 downloadLimit READ downloadLimit WRITE setDownloadLimit NOTIFY speedLimitsChanged)
    Q_PROPERTY(qint64 uploadLimit READ uploadLimit WRITE setUploadLimit NOTIFY speedLimitsChanged)
    Q_PROPERTY(bool keepsModificationTimes READ keepsModificationTimes WRITE
            setKeepsModificationTimes NOTIFY keepsModificationTimesChanged)
    Q_PROPERTY(Orvanta::ConnectionSecurity newSiteSecurity READ newSiteSecurity WRITE
            setNewSiteSecurity NOTIFY newSiteSecurityChanged)
    Q_PROPERTY(Orvanta::Preferences::ExistingFiles existingFiles READ existingFiles WRITE
            setExistingFiles NOTIFY existingFilesChanged)

public:
    /// What a folder transfer does with the files that exist at the destination.
    enum class ExistingFiles { ask, skip, replace, resume };
    Q_ENUM(ExistingFiles)

    static constexpr int fewestTransfersAtOnce = 1;
    static constexpr int mostTransfersAtOnce = 10;

    explicit Preferences(QObject *parent = nullptr);
    Q_DISABLE_COPY_MOVE(Preferences)

    /// 1 to 10; 4 until set.
    int transfersAtOnce() const { return m_transfersAtOnce; }
    /// Clamped to 1 to 10.
    void setTransfersAtOnce(int count);
    /// Bytes a second for all downloads together; 0 (the default) is no limit.
    qint64 downloadLimit() const { return m_downloadLimit; }
    void setDownloadLimit(qint64 bytesPerSecond);
    /// Bytes a second for all uploads together; 0 (the default) is no limit.
    qint64 uploadLimit() const { return m_uploadLimit; }
    void setUploadLimit(qint64 bytesPerSecond);
    /// Whether transferred files keep their source's modification time; on until set.
    bool keepsModificationTimes() const { return m_keepsModificationTimes; }
    void setKeepsModificationTimes(bool keeps);
    /// What a new site starts with; TLS required until set.
    ConnectionSecurity newSiteSecurity() const { return m_newSiteSecurity; }
    void setNewSiteSecurity(ConnectionSecurity security);
    /// Ask until set.
    ExistingFiles existingFiles() const { return m_existingFiles; }
    void setExistingFiles(ExistingFiles existingFiles);

Q_SIGNALS:
    void transfersAtOnceChanged();
    void speedLimitsChanged();
    void keepsModificationTimesChanged();
    void newSiteSecurityChanged();
    void existingFilesChanged();

private:
    void store(const QString &key, const QVariant &value) const;

    int m_transfersAtOnce = 4;
    qint64 m_downloadLimit = 0;
    qint64 m_uploadLimit = 0;
    bool m_keepsModificationTimes = true;
    ConnectionSecurity m_newSiteSecurity = ConnectionSecurity::requireTLS;
    ExistingFiles m_existingFiles = ExistingFiles::ask;
};

} // namespace Orvanta
