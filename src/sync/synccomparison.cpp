/*
 * Plans a folder synchronisation on a worker thread and reports progress and result through
 * signals. start() runs the walk on a sibling of the given connection; each folder found posts a
 * progress text, and the watcher's finished signal leads to finishWalk(), which stores the plan or
 * the error. Two things end a run early: the shared stop flag, which the walk reads, and the
 * generation number, which makes late texts and results of an older run be ignored.
 */
#include "sync/synccomparison.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include "common/countedtext.h"
#include "remote/failuretext.h"
#include "remote/ftperror.h"
#include "remote/remoteclient.h"
#include "sync/synchronization.h"

namespace Orvanta {

SyncComparison::SyncComparison(QObject *parent)
    : QObject(parent)
{ }

SyncComparison::~SyncComparison()
{
    // The walk is not waited for; it holds its own shares of the client and the flag and ends at
    // its next folder.
    if (m_stop)
        *m_stop = true;
}

void SyncComparison::start(const std::shared_ptr<RemoteClient> &server, const QString &localFolder,
    const QString &remoteFolder, SyncDirection direction, bool compareContents)
{
    cancel();
    const quint64 generation = ++m_generation;
    m_plan = {};
    m_server = server;
    if (!server) {
        setState(State::failed, tr("Not connected to the server."));
        return;
    }
    m_client = server->sibling();
    m_stop = std::make_shared<std::atomic<bool>>(false);
    setProgressText(tr("Looking through the folder on this computer…"));
    setState(State::walking);

    // Runs on the I/O thread: it only counts and posts; a cancelled walk ends at its next
    // folder.
    QPointer<SyncComparison> self(this);
    auto onFolder = [self, generation, stop = m_stop, folders = qsizetype(0), files = qsizetype(0)](
                        const RemoteTree &found) mutable {
        if (*stop)
            throw FTPError::cancelled();
        // Running totals: folders with 3 and then 4 files post the counts 1 and 3, then 2 and 7.
        folders += 1;
        files += found.files.size();
        // Posted to the application object because self may be gone by now; it is checked only
        // once the call runs in that object's thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, folders, files] {
                if (self && self->m_generation == generation)
                    self->setProgressText(
                        tr("Looking through the folder on the server: %1, %2")
                            .arg(countedText(folders, tr("1 folder"), tr("%1 folders")),
                                countedText(files, tr("1 file"), tr("%1 files"))));
            },
            Qt::QueuedConnection);
    };
    SyncRequest request {localFolder, remoteFolder, direction, compareContents, {}, onFolder};
    QFuture<Outcome> walking = QtConcurrent::run([client = m_client, stop = m_stop, request] {
        Outcome outcome;
        try {
            outcome.plan = planSynchronization(*client, request);
        } catch (const FTPError &error) {
            // The run is already abandoned, so this empty outcome is never looked at.
            if (*stop)
                return outcome;
            switch (error.errorCase()) {
            case FTPError::Case::localFileError:
                outcome.error
                    = tr("Could not read the folder on this computer: %1").arg(error.message());
                break;
            case FTPError::Case::notOffered:
                outcome.error
                    = tr("Could not compare the folders: %1").arg(error.errorDescription());
                break;
            default:
                outcome.error = tr("Could not read the folder on the server: %1")
                                    .arg(error.errorDescription());
            }
        } catch (...) {
            // Left uncaught, the exception would be rethrown by result() in finishWalk().
            outcome.error = tr("Could not compare the folders: %1")
                                .arg(failureText(std::current_exception()));
        }
        return outcome;
    });
    delete m_watcher;
    m_watcher = new QFutureWatcher<Outcome>(this);
    connect(m_watcher, &QFutureWatcher<Outcome>::finished, this, [this, generation] {
        // A cancelled walk still finishes, with m_client already reset; the generation check keeps
        // it out of finishWalk().
        if (m_generation == generation)
            finishWalk();
    });
    // Set after connecting, so that the finished signal of a quick walk is not missed.
    m_watcher->setFuture(walking);
}

void SyncComparison::finishWalk()
{
    const Outcome outcome = m_watcher->result();
    // The walk's connection has done its work.
    m_client->disconnect();
    m_client.reset();
    if (outcome.error) {
        setState(State::failed, *outcome.error);
        return;
    }
    // Stored before the state changes, so a slot on stateChanged finds the plan in place.
    m_plan = outcome.plan;
    setState(State::ready);
}

void SyncComparison::cancel()
{
    if (m_state != State::walking)
        return;
    // From here on, whatever the old walk still delivers is stale.
    ++m_generation;
    *m_stop = true;
    // Queued behind the walk, which ends at its next folder.
    m_client->disconnect();
    // Gives up only this object's share; the running walk captured its own.
    m_client.reset();
    setState(State::cancelled);
}

void SyncComparison::setState(State state, const QString &error)
{
    if (m_state == state && m_error == error)
        return;
    m_state = state;
    m_error = error;
    Q_EMIT stateChanged();
}

void SyncComparison::setProgressText(const QString &text)
{
    if (m_progressText == text)
        return;
    m_progressText = text;
    Q_EMIT progressTextChanged();
}

} // namespace Orvanta
