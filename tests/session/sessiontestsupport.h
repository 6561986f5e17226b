/*
 * Helpers for session tests against a local FTP server: they build the site to connect to, put
 * files straight into the server's root folder or look for them there, and reduce listings to
 * names. A log object records the order of the session's change signals from its construction on,
 * and a small event loop helper lets posted work finish before a test checks the result.
 */
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include "session/sessionmanager.h"
#include "sites/site.h"
#include "support/ftpserverprocess.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"

namespace Orvanta::Testing {

// The site carries no password; callers pass server.password() to connect themselves.
inline Site siteFor(const FtpServerProcess &server, const QString &name)
{
    Site site;
    site.name = name;
    site.host = server.host();
    site.port = server.port();
    site.username = server.user();
    site.security = ConnectionSecurity::plain;
    return site;
}

// The path is relative to the server's root: "a.txt" lands inside it, while "/a.txt" would be
// taken as absolute and leave it. A failed assert ends this helper but not the calling test.
inline void writeServerFile(
    const FtpServerProcess &server, const QString &path, const QByteArray &bytes)
{
    const QString full = QDir(server.rootPath()).filePath(path);
    ASSERT_TRUE(writeFile(full, bytes)) << full.toStdString();
}

// Looks at the disk, not through the session, so a stale listing cannot affect the answer. The
// path must be relative here too.
inline bool serverHas(const FtpServerProcess &server, const QString &path)
{
    return QFileInfo::exists(QDir(server.rootPath()).filePath(path));
}

// Being a set, the result ignores the listing's order, and entries with equal names count once.
inline QSet<QString> namesOf(const QList<RemoteEntry> &entries)
{
    QSet<QString> names;
    for (const RemoteEntry &entry : entries)
        names.insert(entry.name);
    return names;
}

/// The order in which the session manager's observed properties notified.
class NotificationLog final
{
public:
    explicit NotificationLog(SessionManager &manager)
    {
        record(manager, &SessionManager::isConnectedChanged, "isConnected");
        record(manager, &SessionManager::currentPathChanged, "currentPath");
        record(manager, &SessionManager::entriesChanged, "entries");
        record(manager, &SessionManager::isLoadingChanged, "isLoading");
        record(manager, &SessionManager::errorChanged, "error");
        record(manager, &SessionManager::currentSiteChanged, "currentSite");
    }

    // Empties the log as it returns it, so each call gives the notifications since the call
    // before.
    QStringList take() { return std::exchange(m_names, {}); }

private:
    // The context object belongs to the log, so the connections end with it and the captured this
    // is not used afterwards.
    template<typename Signal> void record(SessionManager &manager, Signal signal, const char *name)
    {
        QObject::connect(&manager, signal, &m_context,
            [this, name] { m_names.append(QString::fromLatin1(name)); });
    }

    QObject m_context;
    QStringList m_names;
};

/// Lets every job already posted to the event loop run (a job posted later runs later).
inline void runPostedJobs()
{
    bool reached = false;
    // Queued, so the marker goes behind the jobs already posted even though the call comes from
    // the same thread. It may refer to a local because the function does not return until it has
    // run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    while (!reached)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace Orvanta::Testing
