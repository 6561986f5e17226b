#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>

#include "common/keyeddiff.h"
#include "ftp/remoteentry.h"

namespace Orvanta {

class SessionManager;

/// @brief The session's directory listing as a list model, rows keyed by RemoteEntry::id.
/// A new listing arrives as row removals, insertions and moves (never a reset), so a row
/// keeps its selection across a refresh. Roles: Qt::DisplayRole (name), EntryRole (the
/// RemoteEntry), IdRole, KindRole (raw value), SizeRole (qint64, invalid when unknown),
/// ModifiedRole (QDateTime, invalid when unknown).
class RemoteEntryListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        EntryRole = Qt::UserRole + 1,
        IdRole,
        KindRole,
        SizeRole,
        ModifiedRole,
    };
    Q_ENUM(Role)

    explicit RemoteEntryListModel(SessionManager *session, QObject *parent = nullptr);
    ~RemoteEntryListModel() override;
    Q_DISABLE_COPY_MOVE(RemoteEntryListModel)

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend struct ListModelDiffSink<RemoteEntryListModel>;

    void handleEntriesChanged();

    QPointer<SessionManager> m_session;
    QList<RemoteEntry> m_rows;
};

} // namespace Orvanta
