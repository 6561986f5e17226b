/*
 * Runs the list model on a live session with a pyftpdlib server and checks what a view would see.
 * Connecting, refreshing and navigating are coroutines that QCoro::waitFor() runs to their end,
 * after which the rows are compared by name. Signal spies show how the model got there: by
 * inserting, removing and changing rows and without a reset, because a reset would cost a view its
 * selection and scroll position. One test follows the listing through these changes, the other
 * does so with a name filter and a sort order in place.
 */
#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include "sessiontestsupport.h"
#include "session/remoteentrylistmodel.h"
#include "session/sessionmanager.h"
#include "transfers/transfermanager.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

// Reads through index() and data(), the way a view does, so it shows the rows after filtering and
// sorting.
QStringList rowNames(const RemoteEntryListModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.index(row, 0).data().toString());
    return names;
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result.append(QString::fromUtf8(name));
    return result;
}

TEST(RemoteEntryListModelTest, FollowsTheListingRowByRowWithoutResets)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    for (const char *name : {"alpha.txt", "beta.txt", "gamma.txt"})
        writeServerFile(server, QString::fromLatin1(name), "12345");
    writeServerFile(server, QStringLiteral("docs/inside.txt"), "x");

    TransferManager transfers;
    SessionManager session(transfers);
    RemoteEntryListModel model(&session);
    // Set up before the session connects, so it watches the model from its first row on. In Fatal
    // mode, a breach of the item model's contract aborts the test run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    QCoro::waitFor(session.connect(siteFor(server, QStringLiteral("S")), server.password()));
    ASSERT_TRUE(session.isConnected()) << session.errorText().toStdString();
    EXPECT_EQ(rowNames(model), names({"docs", "alpha.txt", "beta.txt", "gamma.txt"}));
    // All four rows arrive in one insertion, not one signal per row.
    EXPECT_EQ(inserted.count(), 1);

    const int betaRow = int(rowNames(model).indexOf(QStringLiteral("beta.txt")));
    const QModelIndex beta = model.index(betaRow, 0);
    EXPECT_EQ(beta.data(RemoteEntryListModel::KindRole).toString(), QStringLiteral("file"));
    EXPECT_EQ(beta.data(RemoteEntryListModel::SizeRole).toLongLong(), 5);
    EXPECT_TRUE(beta.data(RemoteEntryListModel::ModifiedRole).toDateTime().isValid());
    // The id is the name followed directly by the kind: "beta.txt" and "file".
    EXPECT_EQ(beta.data(RemoteEntryListModel::IdRole).toString(), QStringLiteral("beta.txtfile"));
    EXPECT_EQ(beta.data(RemoteEntryListModel::EntryRole).value<RemoteEntry>().name,
        QStringLiteral("beta.txt"));

    // A refresh after one file grew and another appeared: one insertion, one changed row.
    QPersistentModelIndex selected(beta);
    // Growing from 5 to 9 bytes makes the change visible in the size, whatever the resolution of
    // the server's file times.
    writeServerFile(server, QStringLiteral("beta.txt"), "123456789");
    writeServerFile(server, QStringLiteral("delta.txt"), "d");
    // Only this spy has counted something so far. The other two aren't cleared, so their counts
    // below cover the first connect as well.
    inserted.clear();
    QCoro::waitFor(session.refresh());
    EXPECT_EQ(rowNames(model), names({"docs", "alpha.txt", "beta.txt", "delta.txt", "gamma.txt"}));
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    // ASSERT, because the next lines read the first recorded signal.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex().data().toString(), QStringLiteral("beta.txt"));
    // The changed range has to reach the last column, or a view would go on showing old values in
    // part of the row.
    EXPECT_EQ(changed[0][1].toModelIndex().column(), model.columnCount() - 1) << "every column";
    // A persistent index survives row insertions but not a reset, so it stands in for a view's
    // selection. It must still point at the same file and show its new size.
    ASSERT_TRUE(selected.isValid());
    EXPECT_EQ(selected.data().toString(), QStringLiteral("beta.txt"));
    EXPECT_EQ(selected.data(RemoteEntryListModel::SizeRole).toLongLong(), 9);

    // An equal listing changes nothing.
    inserted.clear();
    changed.clear();
    QCoro::waitFor(session.refresh());
    EXPECT_EQ(inserted.count() + removed.count() + changed.count(), 0);

    QCoro::waitFor(session.navigate(QStringLiteral("/docs")));
    EXPECT_EQ(rowNames(model), QStringList {QStringLiteral("inside.txt")});

    // wait() accepts only a signal that arrives while it is waiting, so this relies on the
    // connection ending after disconnect() has returned.
    QSignalSpy cleared(&session, &SessionManager::isConnectedChanged);
    session.disconnect();
    ASSERT_TRUE(cleared.wait(60000));
    EXPECT_EQ(model.rowCount(), 0);
    // Counted over the whole test, so filling, changing folder and emptying the model must all do
    // without a reset.
    EXPECT_EQ(reset.count(), 0);
}

TEST(RemoteEntryListModelTest, NameFilterKeepsFoldersFirstAndTheSortAndEndsInAnotherFolder)
{
    FtpServerProcess server(FtpServerProcess::Kind::pyftpdlib);
    ASSERT_TRUE(server.isRunning()) << server.startError().toStdString();
    // Mixed case on purpose: it shows that neither the filter nor the sort goes by the case of the
    // letters.
    for (const char *name : {"Index.html", "index.php", "about.html", "logo.png"})
        writeServerFile(server, QString::fromLatin1(name), "1");
    writeServerFile(server, QStringLiteral("HTML/inside.txt"), "x");
    writeServerFile(server, QStringLiteral("images/x.png"), "x");

    TransferManager transfers;
    SessionManager session(transfers);
    RemoteEntryListModel model(&session);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QCoro::waitFor(session.connect(siteFor(server, QStringLiteral("S")), server.password()));
    ASSERT_TRUE(session.isConnected()) << session.errorText().toStdString();

    // The filter matches any part of a name, ignoring case, and applies to folders too: "html"
    // keeps the folder "HTML" and hides "images". The cases run in turn on one model, so the empty
    // text at the end must bring back all the rows that the one before it hid.
    const struct
    {
        const char *text;
        QStringList shown;
    } cases[] = {
        {"html", names({"HTML", "about.html", "Index.html"})},
        {"INDEX", names({"Index.html", "index.php"})},
        {".png", names({"logo.png"})},
        {"nothing like it", {}},
        {"", names({"HTML", "images", "about.html", "Index.html", "index.php", "logo.png"})},
    };
    for (const auto &test : cases) {
        model.setNameFilter(QString::fromUtf8(test.text));
        EXPECT_EQ(rowNames(model), test.shown) << test.text;
        // Four files and two folders, whatever the filter hides.
        EXPECT_EQ(model.unfilteredCount(), 6) << test.text;
    }

    model.setNameFilter(QStringLiteral("html"));
    // The direction turns the files around, while the folder stays on top.
    model.sort(int(EntryColumn::name), Qt::DescendingOrder);
    EXPECT_EQ(rowNames(model), names({"HTML", "Index.html", "about.html"})) << "sorted, filtered";
    // The new name matches the filter, so it must appear at its sorted place, between "Index.html"
    // and "about.html" in descending order.
    writeServerFile(server, QStringLiteral("contact.html"), "1");
    QCoro::waitFor(session.refresh());
    EXPECT_EQ(model.nameFilter(), QStringLiteral("html")) << "a refresh keeps the filter";
    EXPECT_EQ(rowNames(model), names({"HTML", "Index.html", "contact.html", "about.html"}));

    // Created after the filter was last set by hand, so the one change it counts comes from
    // changing folder.
    QSignalSpy filterChanged(&model, &RemoteEntryListModel::nameFilterChanged);
    QCoro::waitFor(session.navigate(QStringLiteral("/images")));
    EXPECT_TRUE(model.nameFilter().isEmpty()) << "another folder starts unfiltered";
    EXPECT_EQ(filterChanged.count(), 1);
    EXPECT_EQ(rowNames(model), names({"x.png"}));
    EXPECT_EQ(reset.count(), 0);
}

} // namespace
