/*
 * Checks that a connection log holds a bounded run of the newest lines, tells its listeners about
 * appends and clears, and shows a line with its connection's number and an arrow for the
 * direction.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "session/connectionlog.h"

using namespace Orvanta;

namespace {

using enum ExchangeLine::Direction;

TEST(ConnectionLogTest, KeepsTheNewestLinesUpToItsCapacity)
{
    ConnectionLog log;
    QSignalSpy appended(&log, &ConnectionLog::lineAppended);
    // Seven lines too many push out "NOOP 0" to "NOOP 6", so "NOOP 7" is at the front. The signal
    // still counts the lines that were dropped later.
    const qsizetype extra = 7;
    for (qsizetype i = 0; i < ConnectionLog::capacity + extra; ++i)
        log.append({1, sent, QStringLiteral("NOOP %1").arg(i)});
    EXPECT_EQ(qsizetype(log.lines().size()), ConnectionLog::capacity);
    EXPECT_EQ(log.lines().front().text, QStringLiteral("NOOP %1").arg(extra));
    EXPECT_EQ(log.lines().back().text,
        QStringLiteral("NOOP %1").arg(ConnectionLog::capacity + extra - 1));
    EXPECT_EQ(appended.count(), ConnectionLog::capacity + extra);

    QSignalSpy cleared(&log, &ConnectionLog::cleared);
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    log.clear();
    EXPECT_EQ(cleared.count(), 1) << "clearing an empty log tells nobody";
}

TEST(ConnectionLogTest, DisplayTextNamesTheConnectionAndTheDirection)
{
    EXPECT_EQ(ConnectionLog::displayText({3, sent, QStringLiteral("USER anna")}),
        QStringLiteral("[3] → USER anna"));
    // Markup and "%1" in a server's reply must come out unchanged; a further arg() call on the
    // finished text would replace the "%1".
    EXPECT_EQ(ConnectionLog::displayText({12, received, QStringLiteral("230 <b>in</b> %1")}),
        QStringLiteral("[12] ← 230 <b>in</b> %1"));
}

} // namespace
