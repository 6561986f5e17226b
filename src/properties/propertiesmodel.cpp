/*
 * Holds the edited mode of one remote entry beside the mode it was listed with, and keeps
 * permission bits and octal text in step. Valid input from either side goes through setMode(),
 * which rewrites the text only when the bits were changed directly. apply() hands a single change
 * to the session and finishes at once, or starts a coroutine that runs the folder walk on a worker
 * thread and finishes when its outcome is back. The model may be destroyed during that walk, so
 * the worker captures what it needs instead of the model.
 */
#include "properties/propertiesmodel.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include "common/countedtext.h"
#include "properties/permissionwalk.h"
#include "remote/remoteclient.h"
#include "remote/remotetree.h"
#include "session/sessionmanager.h"
#include "transfers/transfermanager.h"

namespace Orvanta {

namespace {

QString reportOf(const PermissionWalkOutcome &outcome)
{
    QStringList lines;
    if (outcome.changed > 0)
        lines.append(countedText(outcome.changed, PropertiesModel::tr("1 item inside changed."),
            PropertiesModel::tr("%1 items inside changed.")));
    if (outcome.unchanged > 0)
        lines.append(countedText(outcome.unchanged,
            PropertiesModel::tr("1 item had these permissions already."),
            PropertiesModel::tr("%1 items had these permissions already.")));
    if (outcome.links > 0)
        lines.append(countedText(outcome.links,
            PropertiesModel::tr("1 link left alone: links are not followed."),
            PropertiesModel::tr("%1 links left alone: links are not followed.")));
    if (!outcome.failed.isEmpty()) {
        lines.append(
            countedText(outcome.failed.size(), PropertiesModel::tr("1 item was not changed:"),
                PropertiesModel::tr("%1 items were not changed:")));
        lines.append(groupedFailureTexts(outcome.failed));
    }
    if (outcome.error)
        lines.append(*outcome.error);
    // Each entry tried adds to one of the counts above, so no lines means an empty folder and no
    // error.
    if (lines.isEmpty())
        lines.append(PropertiesModel::tr("The folder holds nothing to change."));
    return lines.join(u'\n');
}

} // namespace

// Counts equal reasons in order of first appearance, then puts the most frequent first. Failures
// with reasons A, B, B give "2 items: B" and then "1 item: A".
QStringList groupedFailureTexts(const QList<TransferBatch::LeftItem> &failures)
{
    QList<std::pair<QString, qsizetype>> reasons;
    for (const TransferBatch::LeftItem &failure : failures) {
        const auto found = std::find_if(reasons.begin(), reasons.end(),
            [&failure](const auto &reason) { return reason.first == failure.reason; });
        if (found == reasons.end())
            reasons.append({failure.reason, 1});
        else
            ++found->second;
    }
    // Stable, so reasons with equal counts stay in the order in which they were met.
    std::stable_sort(reasons.begin(), reasons.end(),
        [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList texts;
    for (const auto &[reason, count] : std::as_const(reasons))
        texts.append(countedText(
            count, PropertiesModel::tr("1 item: %1"), PropertiesModel::tr("%1 items: %2"))
                         .arg(reason));
    return texts;
}

PropertiesModel::PropertiesModel(SessionManager &session, TransferManager &transfers,
    RemoteEntry entry, QString directory, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_transfers(transfers)
    , m_entry(std::move(entry))
    , m_directory(std::move(directory))
    , m_mode(m_entry.permissions)
{
    if (m_mode)
        m_octalText = octalModeText(*m_mode);
}

PropertiesModel::~PropertiesModel()
{
    // Work still under way inside a folder ends between two of its operations.
    stop();
}

QString PropertiesModel::path() const
{
    return joinedRemotePath(m_directory, m_entry.nameOnServer());
}

bool PropertiesModel::hasBit(PermissionClass who, PermissionAccess access) const
{
    // An unknown mode shows each bit as off.
    return m_mode && (*m_mode & permissionBit(who, access));
}

void PropertiesModel::setBit(PermissionClass who, PermissionAccess access, bool on)
{
    const int bit = permissionBit(who, access);
    // An unknown mode counts as 0 here, so switching on owner read gives exactly 0400.
    const int mode = m_mode.value_or(0);
    setMode(on ? mode | bit : mode & ~bit, false);
}

void PropertiesModel::setOctalText(const QString &text)
{
    const std::optional<int> mode = modeFromOctalText(text);
    // Empty text stands for an unknown mode, which is valid only if the server listed none.
    const bool valid = mode.has_value() || (text.isEmpty() && !m_entry.permissions);
    if (text == m_octalText && valid == m_octalTextIsValid)
        return;
    m_octalText = text;
    m_octalTextIsValid = valid;
    Q_EMIT octalTextChanged();
    // Invalid text leaves the last valid mode in place, and apply() checks the validity flag for
    // that reason. Short text is valid: typing 755 passes through the modes 07 and 075.
    if (mode)
        setMode(mode, true);
    else if (text.isEmpty() && !m_entry.permissions)
        setMode(std::nullopt, true);
}

void PropertiesModel::setMode(std::optional<int> mode, bool fromOctalText)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT modeChanged();
    // Typed text stays as typed; a change of the bits writes the text anew.
    if (!fromOctalText) {
        m_octalText = mode ? octalModeText(*mode) : QString();
        m_octalTextIsValid = true;
        Q_EMIT octalTextChanged();
    }
}

bool PropertiesModel::isChanged() const
{
    return m_mode != m_entry.permissions;
}

void PropertiesModel::setAppliesInside(bool applies)
{
    applies = applies && isFolder();
    if (applies == m_appliesInside)
        return;
    m_appliesInside = applies;
    Q_EMIT appliesInsideChanged();
}

void PropertiesModel::apply()
{
    if (m_isApplying)
        return;
    // Nothing is sent in these cases, but finished() is still emitted, so a caller waiting for it
    // is not left hanging.
    if (!isChanged() || !m_mode || !m_octalTextIsValid || !canChangePermissions()) {
        Q_EMIT finished();
        return;
    }
    if (m_appliesInside) {
        // The task is not kept: a QCoro task starts at once and runs on without its handle. The
        // mode goes by value, so later edits do not reach the walk.
        applyInside(*m_mode);
        return;
    }
    m_session.setPermissions(m_directory, m_entry, *m_mode);
    Q_EMIT finished();
}

void PropertiesModel::stop()
{
    m_stop->store(true);
}

QCoro::Task<> PropertiesModel::applyInside(int mode)
{
    // Becomes null when the model is destroyed, which can happen while the coroutine is suspended.
    QPointer<PropertiesModel> self(this);
    const std::shared_ptr<RemoteClient> origin = m_transfers.client();
    if (!origin) {
        m_report = tr("Not connected to the server.");
        Q_EMIT reportChanged();
        Q_EMIT finished();
        co_return;
    }
    setIsApplying(true);
    setProgressText(tr("Changing permissions…"));
    // The worker changes directories on this client and disconnects it at the end, so it is given
    // a sibling and not the client the transfers hold.
    const std::shared_ptr<RemoteClient> client = origin->sibling();
    // If the listed mode is unknown, the change only sets bits and clears none inside.
    const PermissionChange change = PermissionChange::between(m_entry.permissions, mode);
    // Runs on the worker thread: it only copies the guard and posts the count.
    auto onProgress = [self](qsizetype tried) {
        // Posted to the application object because the model may be gone by then. The guard is
        // tested in the posted call, on the main thread, where the model lives; the applying flag
        // keeps a late count from showing after the end.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, tried] {
                if (self && self->m_isApplying)
                    self->setProgressText(
                        countedText(tried, tr("Changing permissions: 1 item inside done…"),
                            tr("Changing permissions: %1 items inside done…")));
            },
            Qt::QueuedConnection);
    };
    // path() is evaluated here, before the worker starts, so the worker does not read the model.
    QFuture<PermissionWalkOutcome> work
        = QtConcurrent::run([client, folder = path(), mode, change, stop = m_stop, onProgress] {
              PermissionWalkOutcome outcome
                  = changePermissionsInside(*client, folder, mode, change, *stop, onProgress);
              // Waiting here blocks only the worker thread.
              client->disconnect().waitForFinished();
              return outcome;
          });
    const PermissionWalkOutcome outcome = co_await work;
    // Must come before any use of a member: after the wait, the model may no longer exist.
    if (!self)
        co_return;
    m_failures = outcome.failed;
    m_report = reportOf(outcome);
    Q_EMIT reportChanged();
    if (outcome.folderChanged) {
        // What is shown is what the folder has now: nothing left to apply.
        m_entry.permissions = mode;
        // The edited mode may be the same as before, but isChanged() compares it with the entry's
        // mode, which has just moved.
        Q_EMIT modeChanged();
    }
    // Done after a failure or a stop as well, since some entries may have been changed before it.
    m_session.refresh();
    setProgressText(QString());
    // Cleared before finished(), so that a slot calling apply() again is not turned away.
    setIsApplying(false);
    Q_EMIT finished();
}

void PropertiesModel::setIsApplying(bool applying)
{
    if (applying == m_isApplying)
        return;
    m_isApplying = applying;
    Q_EMIT isApplyingChanged();
}

void PropertiesModel::setProgressText(const QString &text)
{
    if (text == m_progressText)
        return;
    m_progressText = text;
    Q_EMIT progressTextChanged();
}

} // namespace Orvanta
