#pragma once

#include <chrono>

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace Orvanta {

/// @brief Tells when the local copy of an edited file was saved: once for a burst of saves
/// (each save restarts the delay). Watches the copy's folder as well as the copy, because an
/// editor that saves by writing a new file and renaming it over the copy replaces the file
/// the watcher held; what counts as a save is a change of the copy's size, times or inode,
/// so files the editor keeps beside it (swap files, backups) change nothing.
class CopyWatcher final : public QObject
{
    Q_OBJECT

public:
    /// A save as the disk shows it: equal signatures are the same bytes for all we can tell.
    struct Signature
    {
        bool exists = false;
        qint64 size = 0;
        qint64 inode = 0;
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        friend bool operator==(const Signature &, const Signature &) = default;
    };

    CopyWatcher(const QString &path, std::chrono::milliseconds delay, QObject *parent = nullptr);

    static Signature signatureOf(const QString &path);
    /// The signature of the copy when it was last taken as saved.
    const Signature &lastSignature() const { return m_last; }
    void setDelay(std::chrono::milliseconds delay) { m_delay.setInterval(delay); }
    /// Whether a save has been seen and its delay is still running.
    bool isWaiting() const { return m_delay.isActive(); }

Q_SIGNALS:
    /// The copy was saved, and no other save came within the delay.
    void saved();

private:
    void look();

    QString m_path;
    QFileSystemWatcher m_watcher;
    QTimer m_delay;
    Signature m_last;
};

} // namespace Orvanta
