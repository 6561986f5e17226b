#include <atomic>
#include <functional>

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include "properties/permissionwalk.h"
#include "support/ftpscriptedclient.h"
#include "support/qtprinters.h"
#include "support/scriptedtreeserver.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

QByteArray line(const char *mode, const QByteArray &name)
{
    return QByteArray(mode) + " 1 web web 3 Jan 05 2024 " + name + "\r\n";
}

/// A site whose files and folders have various modes, a link, a name that is not one
/// segment, a file listed without a mode and one whose SITE CHMOD the server refuses.
/// @p chmodReply, when given, answers SITE CHMOD instead.
ScriptedTree siteTree(const std::function<QByteArray(const QByteArray &)> &chmodReply = {})
{
    ScriptedTree tree;
    tree.listings["/site"] = line("-rw-r--r--", "index.html") + line("-rw-rw-r--", "shared.txt")
        + line("lrwxrwxrwx", "up -> ..") + line("-rw-r--r--", "a/b") + line("drwxr-xr-x", "cgi")
        + line("-rw-r--r--", "locked.txt");
    tree.listings["/site/cgi"]
        = line("-rwx------", "run.sh") + QByteArray("10-15-23 02:30PM 12 dos.txt\r\n");
    tree.otherCommand = [chmodReply](const QByteArray &command) -> QByteArray {
        if (!command.startsWith("SITE CHMOD "))
            return "502 Not here";
        if (chmodReply)
            return chmodReply(command);
        return command.endsWith("locked.txt") ? "550 Permission denied." : "200 SITE CHMOD ok.";
    };
    return tree;
}

QList<QByteArray> chmodsOf(const ScriptedFtpPeer &peer)
{
    QList<QByteArray> sent;
    for (int connection = 0; connection < peer.connectionCount(); ++connection)
        for (const QByteArray &command : peer.commands(connection))
            if (command.startsWith("SITE"))
                sent.append(command);
    return sent;
}

// Group write added: each entry inside gains it and keeps its other bits, files first, then
// folders deepest first and the folder itself last. What was not changed says why; links,
// the refused name and entries without a listed mode are never sent.
TEST(PermissionWalk, CarriesTheChangeToEverythingInsideAndReportsWhatFailed)
{
    const ScriptedTree tree = siteTree();
    ScriptedFtpPeer peer(
        [&tree](ScriptedFtpConnection &connection) { serveScriptedTree(connection, tree); });
    const auto client = clientOf(peer);
    std::atomic<bool> stop = false;
    qsizetype lastProgress = 0;
    const PermissionWalkOutcome outcome
        = changePermissionsInside(*client, u"/site"_s, 0775, PermissionChange::between(0755, 0775),
            stop, [&lastProgress](qsizetype tried) { lastProgress = tried; });
    client->disconnect().waitForFinished();

    EXPECT_EQ(chmodsOf(peer),
        QList<QByteArray>({"SITE CHMOD 664 /site/index.html", "SITE CHMOD 664 /site/locked.txt",
            "SITE CHMOD 720 /site/cgi/run.sh", "SITE CHMOD 775 /site/cgi",
            "SITE CHMOD 775 /site"}));
    EXPECT_EQ(outcome.changed, 3);
    EXPECT_EQ(outcome.unchanged, 1);
    EXPECT_EQ(outcome.links, 1);
    EXPECT_TRUE(outcome.folderChanged);
    EXPECT_EQ(outcome.error, std::nullopt);
    EXPECT_EQ(lastProgress, 6);
    ASSERT_EQ(outcome.failed.size(), 3);
    EXPECT_EQ(outcome.failed[0].path, u"a/b"_s);
    EXPECT_TRUE(outcome.failed[0].reason.contains(u"“/”"_s))
        << outcome.failed[0].reason.toStdString();
    EXPECT_EQ(outcome.failed[1].path, u"locked.txt"_s);
    EXPECT_EQ(outcome.failed[1].reason, u"Server error: 550 Permission denied."_s);
    EXPECT_EQ(outcome.failed[2].path, u"cgi/dos.txt"_s);
    EXPECT_EQ(outcome.failed[2].reason, u"The server did not list its permissions."_s);
}

// A server without SITE CHMOD is not asked again: its first refusal ends the changes, the
// folder itself included, and is reported once rather than for every entry.
TEST(PermissionWalk, AServerThatDoesNotAllowItIsNotAskedAgain)
{
    const struct
    {
        const char *name;
        QByteArray acceptedFile;
        QList<QByteArray> sent;
        qsizetype changed;
        QString error;
    } cases[] = {
        {"at the first", {}, {"SITE CHMOD 664 /site/index.html"}, 0,
            u"The server does not allow changing permissions: nothing was changed."_s},
        {"after one change", "/site/index.html",
            {"SITE CHMOD 664 /site/index.html", "SITE CHMOD 664 /site/locked.txt"}, 1,
            u"The server does not allow changing permissions: nothing more was changed."_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray accepted = c.acceptedFile;
        const ScriptedTree tree = siteTree([accepted](const QByteArray &command) -> QByteArray {
            return !accepted.isEmpty() && command.endsWith(accepted) ? "200 SITE CHMOD ok."
                                                                     : "500 Unknown SITE command.";
        });
        ScriptedFtpPeer peer(
            [&tree](ScriptedFtpConnection &connection) { serveScriptedTree(connection, tree); });
        const auto client = clientOf(peer);
        std::atomic<bool> stop = false;
        const PermissionWalkOutcome outcome = changePermissionsInside(
            *client, u"/site"_s, 0775, PermissionChange::between(0755, 0775), stop);
        client->disconnect().waitForFinished();

        EXPECT_EQ(chmodsOf(peer), c.sent);
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.changed, c.changed);
        EXPECT_FALSE(outcome.folderChanged);
        // Only what the walk itself refused, before anything was sent.
        ASSERT_EQ(outcome.failed.size(), 1);
        EXPECT_EQ(outcome.failed[0].path, u"a/b"_s);
    }
}

// A tree beyond the limits, or a stop before the walk is done, changes nothing at all.
TEST(PermissionWalk, AWalkThatDoesNotFinishChangesNothing)
{
    const ScriptedTree tree = siteTree();
    ScriptedFtpPeer peer(
        [&tree](ScriptedFtpConnection &connection) { serveScriptedTree(connection, tree); });
    const auto client = clientOf(peer);
    std::atomic<bool> stop = false;
    const PermissionWalkOutcome tooDeep = changePermissionsInside(*client, u"/site"_s, 0775,
        PermissionChange::between(0755, 0775), stop, {}, TreeLimits {0, 100});
    ASSERT_TRUE(tooDeep.error);
    EXPECT_TRUE(tooDeep.error->contains(u"nested more than 0 levels"_s))
        << tooDeep.error->toStdString();
    EXPECT_FALSE(tooDeep.folderChanged);
    const PermissionWalkOutcome tooMany = changePermissionsInside(*client, u"/site"_s, 0775,
        PermissionChange::between(0755, 0775), stop, {}, TreeLimits {64, 3});
    ASSERT_TRUE(tooMany.error);
    EXPECT_TRUE(tooMany.error->contains(u"more than 3 entries"_s)) << tooMany.error->toStdString();
    stop = true;
    const PermissionWalkOutcome stopped = changePermissionsInside(
        *client, u"/site"_s, 0775, PermissionChange::between(0755, 0775), stop);
    EXPECT_EQ(stopped.error, u"Stopped; nothing inside was changed."_s);
    client->disconnect().waitForFinished();
    EXPECT_TRUE(chmodsOf(peer).isEmpty()) << chmodsOf(peer).join(' ').toStdString();
}

} // namespace
