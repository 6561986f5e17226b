/*
 * Checks that progress values are limited to what a bar can draw, and that the queue view follows
 * its TransferManager. Transfers are enqueued and cancelled on the manager, or cleared with the
 * view's button, and the list model is read directly afterwards; no event loop runs in between, so
 * the view has to update within those calls.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QPushButton>

#include "transfers/transfermanager.h"
#include "ui/transferqueueview.h"
#include "ui/transferrow.h"

using namespace Orvanta;

namespace {

TEST(TransferRowTest, BarValueIsClampedForDisplayOnly)
{
    // An invalid QVariant draws an empty bar, as does -0.5, while 1.75 is cut to a full one.
    // Values from 0 to 1 pass through unchanged.
    const struct
    {
        QVariant progress;
        double bar;
    } cases[] = {
        {QVariant(), 0.0},
        {QVariant(0.25), 0.25},
        {QVariant(1.0), 1.0},
        {QVariant(1.75), 1.0},
        {QVariant(-0.5), 0.0},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(TransferRow::barValue(c.progress), c.bar)
            << c.progress.toString().toStdString();
}

TEST(TransferQueueViewTest, ClearCompletedFollowsStatusesAndRowsFollowTheQueue)
{
    // Without a client nothing runs, so the statuses stay where the test puts them.
    TransferManager transfers;
    TransferQueueView view(transfers);
    view.resize(400, 200);
    view.show();
    EXPECT_EQ(view.height(), 200);
    EXPECT_FALSE(view.clearButton()->isVisible());
    auto *none = view.findChild<QLabel *>();
    ASSERT_NE(none, nullptr);

    const Transfer first(QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")),
        QStringLiteral("/a.txt"), Transfer::Direction::upload);
    const Transfer second(QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")),
        QStringLiteral("/b.txt"), Transfer::Direction::download);
    transfers.enqueue(first);
    transfers.enqueue(second);
    EXPECT_TRUE(view.clearButton()->isVisible());
    // Both transfers are still waiting, so there is nothing to clear yet.
    EXPECT_FALSE(view.clearButton()->isEnabled());
    ASSERT_EQ(view.list()->model()->rowCount(), 2);
    EXPECT_EQ(view.list()->model()->index(0, 0).data().toString(), QStringLiteral("a.txt"));

    transfers.cancel(first);
    EXPECT_TRUE(view.clearButton()->isEnabled());
    view.clearButton()->click();
    // The cancelled a.txt is what the click takes; b.txt has not ended and stays.
    ASSERT_EQ(view.list()->model()->rowCount(), 1);
    EXPECT_EQ(view.list()->model()->index(0, 0).data().toString(), QStringLiteral("b.txt"));
    EXPECT_FALSE(view.clearButton()->isEnabled());

    // Many rows scroll inside the fixed height.
    for (int i = 0; i < 50; ++i)
        transfers.enqueue(Transfer(QUrl::fromLocalFile(QStringLiteral("/tmp/f%1").arg(i)),
            QStringLiteral("/f"), Transfer::Direction::upload));
    EXPECT_EQ(view.height(), 200);
}

} // namespace
