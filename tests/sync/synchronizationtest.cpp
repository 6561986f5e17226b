// Synchronisation against the real servers: one tree holding every kind of difference,
// planned, carried out and checked on both disks, in both directions, with and without
// deleting what is only on the destination.
#include <QMap>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "support/ftpserverprocess.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"
#include "sync/synchronization.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

/// A time well in the past, on a whole minute, so that listings to the minute show it as it is.
QDateTime baseTime()
{
    const QDateTime now = QDateTime::currentDateTimeUtc().addDays(-2);
    return QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch() / 60 * 60, QTimeZone::utc());
}

struct Side
{
    QString path;
    QByteArray bytes;
    /// Hours after the base time.
    int hours = 0;
};

/// One difference: what the source and the destination hold, how the plan sees it, and
/// what each disk holds after the run (absent: nothing at the path).
struct Case
{
    const char *name;
    std::optional<Side> source;
    std::optional<Side> destination;
    std::optional<SyncItem::Kind> kind;
    Snapshot sourceAfter;
    Snapshot destinationAfter;
    /// With deleting what is only on the destination.
    Snapshot destinationAfterDelete;
};

const QList<Case> &cases()
{
    static const QList<Case> table = {
        {"new", Side {u"new.txt"_s, "fresh", 0}, {}, SyncItem::Kind::newFile,
            {{u"new.txt"_s, "fresh"}}, {{u"new.txt"_s, "fresh"}}, {{u"new.txt"_s, "fresh"}}},
        {"changed by size", Side {u"size.txt"_s, "longer now", 0}, Side {u"size.txt"_s, "short", 0},
            SyncItem::Kind::changed, {{u"size.txt"_s, "longer now"}},
            {{u"size.txt"_s, "longer now"}}, {{u"size.txt"_s, "longer now"}}},
        {"changed by time only", Side {u"time.txt"_s, "edited", 2},
            Side {u"time.txt"_s, "EDITED", 0}, SyncItem::Kind::changed, {{u"time.txt"_s, "edited"}},
            {{u"time.txt"_s, "edited"}}, {{u"time.txt"_s, "edited"}}},
        {"unchanged", Side {u"same.txt"_s, "same", 0}, Side {u"same.txt"_s, "same", 0}, {},
            {{u"same.txt"_s, "same"}}, {{u"same.txt"_s, "same"}}, {{u"same.txt"_s, "same"}}},
        {"only on the destination", {}, Side {u"old/gone.txt"_s, "old", 0},
            SyncItem::Kind::onlyOnDestination, {},
            {{u"old"_s, "<folder>"}, {u"old/gone.txt"_s, "old"}}, {}},
        {"destination newer", Side {u"newer.txt"_s, "mine", 0}, Side {u"newer.txt"_s, "theirs!", 3},
            SyncItem::Kind::conflict, {{u"newer.txt"_s, "mine"}}, {{u"newer.txt"_s, "theirs!"}},
            {{u"newer.txt"_s, "theirs!"}}},
        {"case only", Side {u"Readme.txt"_s, "one", 1}, Side {u"README.txt"_s, "two", 0},
            SyncItem::Kind::caseClash, {{u"Readme.txt"_s, "one"}}, {{u"README.txt"_s, "two"}},
            {{u"README.txt"_s, "two"}}},
        {"folder against file", Side {u"assets/logo.png"_s, "png", 1},
            Side {u"assets"_s, "file", 0}, SyncItem::Kind::kindClash,
            {{u"assets"_s, "<folder>"}, {u"assets/logo.png"_s, "png"}}, {{u"assets"_s, "file"}},
            {{u"assets"_s, "file"}}},
    };
    return table;
}

/// The path the plan names for a case: a clash is reported where the two sides meet.
QString plannedPath(const Case &c)
{
    const Side &side = c.source ? *c.source : *c.destination;
    if (c.kind == SyncItem::Kind::kindClash)
        return side.path.section(u'/', 0, 0);
    return side.path;
}

Snapshot merged(Snapshot Case::*field)
{
    Snapshot all;
    for (const Case &c : cases())
        all.insert(c.*field);
    return all;
}

class Synchronization
    : public testing::TestWithParam<std::tuple<FtpServerProcess::Kind, SyncDirection>>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_server.isRunning()) << m_server.startError().toStdString();
        ASSERT_TRUE(m_local.isValid());
        for (const Case &c : cases()) {
            if (c.source) {
                ASSERT_TRUE(writeFile(sourceRoot() + u'/' + c.source->path, c.source->bytes,
                    baseTime().addSecs(3600 * c.source->hours)));
            }
            if (c.destination) {
                ASSERT_TRUE(writeFile(destinationRoot() + u'/' + c.destination->path,
                    c.destination->bytes, baseTime().addSecs(3600 * c.destination->hours)));
            }
        }
    }

    bool uploads() const { return std::get<1>(GetParam()) == SyncDirection::upload; }
    QString sourceRoot() const { return uploads() ? m_local.path() : m_server.rootPath(); }
    QString destinationRoot() const { return uploads() ? m_server.rootPath() : m_local.path(); }

    std::shared_ptr<FTPClient> client() const
    {
        return FTPClient::create(
            m_server.host(), m_server.port(), m_server.user(), m_server.password());
    }

    SyncPlan plan(RemoteClient &walker) const
    {
        return planSynchronization(walker, m_local.path(), u"/"_s, std::get<1>(GetParam()));
    }

    FtpServerProcess m_server {std::get<0>(GetParam())};
    QTemporaryDir m_local;
};

TEST_P(Synchronization, PlansEveryDifferenceAndMovesOnlyNewAndChangedFiles)
{
    const std::shared_ptr<FTPClient> walker = client();
    const SyncPlan first = plan(*walker);
    // vsftpd lists times only for people, to the minute; the table's times differ by hours.
    if (m_server.kind() == FtpServerProcess::Kind::vsftpd) {
        EXPECT_EQ(first.timeTolerance, 60);
    }
    EXPECT_EQ(first.unchanged, 1);
    for (const Case &c : cases()) {
        if (!c.kind)
            continue;
        const auto found = std::find_if(first.items.cbegin(), first.items.cend(),
            [&](const SyncItem &item) { return item.relativePath == plannedPath(c); });
        ASSERT_NE(found, first.items.cend()) << c.name;
        EXPECT_EQ(found->kind, *c.kind) << c.name;
    }
    // Nothing below a clash is planned, and a folder only on the destination comes with
    // what it holds.
    QStringList paths;
    for (const SyncItem &item : first.items)
        paths.append(item.relativePath);
    EXPECT_EQ(paths,
        QStringList({u"Readme.txt"_s, u"assets"_s, u"new.txt"_s, u"newer.txt"_s, u"old"_s,
            u"old/gone.txt"_s, u"size.txt"_s, u"time.txt"_s}));

    TransferManager manager;
    manager.setTransfersAtOnce(3);
    manager.setClient(client());
    const SyncOutcome outcome
        = runSynchronization(*walker, manager, first, m_local.path(), u"/"_s, false);
    EXPECT_TRUE(outcome.succeeded()) << outcome.failed.value(0).reason.toStdString();
    EXPECT_EQ(outcome.transferred, 3);
    EXPECT_EQ(outcome.deleted, 0);
    EXPECT_EQ(snapshotOf(sourceRoot()), merged(&Case::sourceAfter));
    EXPECT_EQ(snapshotOf(destinationRoot()), merged(&Case::destinationAfter));

    // The copies just made are newer than their sources and the same size: nothing to move.
    const SyncPlan again = plan(*walker);
    EXPECT_TRUE(again.transfers().isEmpty());
    EXPECT_EQ(again.unchanged, 4);

    const SyncOutcome deleting
        = runSynchronization(*walker, manager, again, m_local.path(), u"/"_s, true);
    EXPECT_TRUE(deleting.succeeded()) << deleting.failed.value(0).reason.toStdString();
    EXPECT_EQ(deleting.deleted, 2);
    EXPECT_EQ(snapshotOf(sourceRoot()), merged(&Case::sourceAfter));
    EXPECT_EQ(snapshotOf(destinationRoot()), merged(&Case::destinationAfterDelete));
    manager.closeIdleConnection();
}

INSTANTIATE_TEST_SUITE_P(Servers, Synchronization,
    testing::Combine(
        testing::Values(FtpServerProcess::Kind::pyftpdlib, FtpServerProcess::Kind::vsftpd),
        testing::Values(SyncDirection::upload, SyncDirection::download)),
    [](const auto &info) {
        return std::string(std::get<0>(info.param) == FtpServerProcess::Kind::pyftpdlib
                       ? "pyftpdlib"
                       : "vsftpd")
            + (std::get<1>(info.param) == SyncDirection::upload ? "Up" : "Down");
    });

} // namespace
