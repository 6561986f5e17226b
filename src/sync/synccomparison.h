#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include "sync/syncplan.h"

namespace Orvanta {

class RemoteClient;

/// @brief Walks a local and a remote folder and compares them, on a connection of its own
/// (a sibling of the one given) so that browsing goes on meanwhile, reporting how far the
/// walk has come. Cancel stops it at the next folder. Lives on the main thread.
class SyncComparison final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressTextChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)

public:
    enum class State { idle, walking, ready, failed, cancelled };
    Q_ENUM(State)

    explicit SyncComparison(QObject *parent = nullptr);
    ~SyncComparison() override;
    Q_DISABLE_COPY_MOVE(SyncComparison)

    State state() const { return m_state; }
    /// How far the walk has come: "Server: 12 folders, 340 files looked at".
    QString progressText() const { return m_progressText; }
    /// Why the comparison failed, saying which walk; empty unless failed.
    QString error() const { return m_error; }
    /// The comparison's outcome once ready.
    const SyncPlan &plan() const { return m_plan; }
    /// Whether the last comparison was started with @p server: a plan is carried out only on
    /// the connection it was made for.
    bool wasStartedWith(const std::shared_ptr<RemoteClient> &server) const
    {
        return server && m_server.lock() == server;
    }

    /// Compares @p localFolder with @p remoteFolder of @p server's server, on a sibling of
    /// @p server, with @p compareContents files of the same size by their hashes too (a
    /// server that cannot hash fails it before the walk); a comparison under way is
    /// cancelled first. Without a server, fails at once.
    void start(const std::shared_ptr<RemoteClient> &server, const QString &localFolder,
        const QString &remoteFolder, SyncDirection direction, bool compareContents = false);
    /// Stops the walk under way; its outcome is dropped.
    void cancel();

Q_SIGNALS:
    void stateChanged();
    void progressTextChanged();

private:
    struct Outcome
    {
        SyncPlan plan;
        std::optional<QString> error;
    };

    void setState(State state, const QString &error = {});
    void setProgressText(const QString &text);
    void finishWalk();

    State m_state = State::idle;
    QString m_progressText;
    QString m_error;
    SyncPlan m_plan;
    std::weak_ptr<RemoteClient> m_server;
    std::shared_ptr<RemoteClient> m_client;
    std::shared_ptr<std::atomic<bool>> m_stop;
    /// Which start the posted reports and the outcome belong to.
    quint64 m_generation = 0;
    QFutureWatcher<Outcome> *m_watcher = nullptr;
};

} // namespace Orvanta
