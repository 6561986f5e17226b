#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include "folders/transferbatch.h"
#include "properties/permissionmode.h"
#include "remote/remoteentry.h"

namespace Orvanta {

class SessionManager;
class TransferManager;

/// @brief What the properties of one listed entry show and what the user changes of them:
/// the permissions, as bits and as octal text kept in step. The mode starts as the listing
/// gave it, or unknown (no bit set) when it gave none; nothing is sent unless it changed.
/// A link's permissions are shown but never changed (a change would reach its target).
///
/// apply() sends a changed mode through the session, which refreshes the listing and reports
/// a refusal as its error. For a folder with appliesInside, the bits the user changed are
/// carried to everything inside on a connection of the work's own, and the outcome (what was
/// changed, what failed and why) lands in report() and failures(). Lives on the main thread.
class PropertiesModel final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<int> mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString octalText READ octalText WRITE setOctalText NOTIFY octalTextChanged)
    Q_PROPERTY(bool octalTextIsValid READ octalTextIsValid NOTIFY octalTextChanged)
    Q_PROPERTY(bool isChanged READ isChanged NOTIFY modeChanged)
    Q_PROPERTY(
        bool appliesInside READ appliesInside WRITE setAppliesInside NOTIFY appliesInsideChanged)
    Q_PROPERTY(bool isApplying READ isApplying NOTIFY isApplyingChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressTextChanged)
    Q_PROPERTY(QString report READ report NOTIFY reportChanged)

public:
    PropertiesModel(SessionManager &session, TransferManager &transfers, RemoteEntry entry,
        QString directory, QObject *parent = nullptr);
    ~PropertiesModel() override;
    Q_DISABLE_COPY_MOVE(PropertiesModel)

    const RemoteEntry &entry() const { return m_entry; }
    const QString &directory() const { return m_directory; }
    /// The entry's path on the server (for a link, the link's own name).
    QString path() const;
    bool isFolder() const { return m_entry.kind == RemoteEntry::Kind::directory; }
    /// The listing gave the mode.
    bool isModeListed() const { return m_entry.permissions.has_value(); }
    bool canChangePermissions() const { return !m_entry.isSymbolicLink; }

    const std::optional<int> &mode() const { return m_mode; }
    bool hasBit(PermissionClass who, PermissionAccess access) const;
    void setBit(PermissionClass who, PermissionAccess access, bool on);
    const QString &octalText() const { return m_octalText; }
    /// Text that reads as a mode sets it; other text stays as typed and is marked invalid.
    void setOctalText(const QString &text);
    bool octalTextIsValid() const { return m_octalTextIsValid; }
    bool isChanged() const;

    bool appliesInside() const { return m_appliesInside; }
    void setAppliesInside(bool applies);

    bool isApplying() const { return m_isApplying; }
    /// While applying inside: how far it got ("Changing permissions: 12 of 40 items…").
    const QString &progressText() const { return m_progressText; }
    /// After applying inside: what was done and what was not, as sentences.
    const QString &report() const { return m_report; }
    /// After applying inside: each entry that was not changed, with why.
    const QList<TransferBatch::LeftItem> &failures() const { return m_failures; }

    /// Sends the change (nothing when nothing changed). Without appliesInside, finished()
    /// follows at once; inside a folder, once the work is done.
    void apply();
    /// Ends the work inside a folder between two of its operations.
    void stop();

Q_SIGNALS:
    void modeChanged();
    void octalTextChanged();
    void appliesInsideChanged();
    void isApplyingChanged();
    void progressTextChanged();
    void reportChanged();
    /// Applying is over: at once for a single entry, after the work inside a folder.
    void finished();

private:
    QCoro::Task<> applyInside(int mode);
    void setMode(std::optional<int> mode, bool fromOctalText);
    void setIsApplying(bool applying);
    void setProgressText(const QString &text);

    SessionManager &m_session;
    TransferManager &m_transfers;
    RemoteEntry m_entry;
    QString m_directory;
    std::optional<int> m_mode;
    QString m_octalText;
    bool m_octalTextIsValid = true;
    bool m_appliesInside = false;
    bool m_isApplying = false;
    QString m_progressText;
    QString m_report;
    QList<TransferBatch::LeftItem> m_failures;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
};

/// The failures summed up by reason, the most frequent first, in the way folder batches
/// report refusals: "3 items: Server error: 550 Permission denied.".
QStringList groupedFailureTexts(const QList<TransferBatch::LeftItem> &failures);

} // namespace Orvanta
