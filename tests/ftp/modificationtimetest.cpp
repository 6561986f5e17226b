// A file's modification time over FTP: the MDTM reply read strictly, MDTM and MFMT sent only
// where FEAT offers them.
#include <functional>

#include <QDateTime>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "ftp/private/timereply.h"
#include "remote/ftperror.h"
#include "support/ftpfuturewait.h"
#include "support/qtprinters.h"
#include "support/scriptedexchange.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

using Lines = QList<QByteArray>;

// The moment sent as 20240307143005; every accepted reply below must give it, and MFMT must write
// it.
const QDateTime march7 {QDate(2024, 3, 7), QTime(14, 30, 5), Qt::UTC};

// Accepted is code 213, one space, fourteen digits and an optional fraction, which is dropped:
// ".123" still gives march7. A second space, a trailing space, a dash after the code, another code
// or an impossible date each gives no time instead of a near guess.
TEST(TimeReply, OnlyTheMachineFormInUtcIsATime)
{
    // The row with escaped bytes starts its year with a full-width digit two, which Unicode also
    // counts as a digit. Its literal is in two parts because a hex escape would otherwise swallow
    // the digits that follow it.
    const struct
    {
        const char *reply;
        std::optional<QDateTime> time;
    } cases[] = {
        {"213 20240307143005", march7},
        {"213 20240307143005.123", march7},
        {"213 20240307143005.", std::nullopt},
        {"213 2024030714300", std::nullopt},
        {"213 202403071430051", std::nullopt},
        {"213 20241307143005", std::nullopt},
        {"213 20240230143005", std::nullopt},
        {"213 20240307243005", std::nullopt},
        {"213 20240307143005Z", std::nullopt},
        {"213 20240307143005 ", std::nullopt},
        {"213  20240307143005", std::nullopt},
        {"213-20240307143005", std::nullopt},
        {"212 20240307143005", std::nullopt},
        {"213 2024-03-07 14:30:05", std::nullopt},
        {"213 Mar  7 14:30", std::nullopt},
        {"213 \xef\xbc\x92"
         "0240307143005",
            std::nullopt},
        {"213", std::nullopt},
    };
    // Decoded as UTF-8 so that the full-width digit reaches the parser as one character and not as
    // three.
    for (const auto &c : cases)
        EXPECT_EQ(Private::parseTimeReply(QString::fromUtf8(c.reply)), c.time) << c.reply;
}

// Each feature must bring its own leading space and CRLF, because the closing line is joined on
// directly. That closing line has no line end, like the other replies handed to answer().
QByteArray featReply(const char *features)
{
    return QByteArray("211-Features:\r\n") + features + "211 End";
}

TEST(ScriptedModificationTimes, SentWhereOfferedAndReadStrictly)
{
    const QByteArray both = featReply(" MDTM\r\n MFMT\r\n SIZE\r\n");
    // A well-formed feature list without MDTM and MFMT, so the refusal comes from what is absent
    // and not from a failed FEAT.
    const QByteArray neither = featReply(" SIZE\r\n REST STREAM\r\n");
    // The time is looked at only when there was no error, because result() on a failed QFuture
    // throws the stored exception. The error is returned so that the loop can compare its text.
    const auto read = [](FTPClient &c) {
        QFuture<QDateTime> time = c.modificationTime(QStringLiteral("dir/a b.txt"));
        const std::optional<FTPError> error = ftpErrorOf(time);
        if (!error) {
            EXPECT_EQ(time.result(), march7);
        }
        return error;
    };
    const auto write = [](FTPClient &c) {
        return ftpErrorOf(c.setModificationTime(QStringLiteral("dir/a b.txt"), march7));
    };
    // A row scripts one reply for each expected command, in order. Where the feature is absent
    // there is only the reply to FEAT, and the expected commands stop there too, which proves that
    // nothing else was sent. An empty error stands for success.
    const struct
    {
        const char *name;
        // The lambdas read and write have different types; std::function lets one field hold
        // either.
        std::function<std::optional<FTPError>(FTPClient &)> operation;
        QList<QByteArray> replies;
        Lines commands;
        QString error;
    } cases[] = {
        {"mdtm", read, {both, "213 20240307143005"}, {"FEAT", "MDTM dir/a b.txt"}, {}},
        {"mdtm in another form", read, {both, "213 Thu Mar  7 14:30:05 2024"},
            {"FEAT", "MDTM dir/a b.txt"},
            QStringLiteral("Invalid server response: MDTM gave no time of the form "
                           "YYYYMMDDHHMMSS: 213 Thu Mar  7 14:30:05 2024")},
        {"mdtm refused", read, {both, "550 No such file"}, {"FEAT", "MDTM dir/a b.txt"},
            QStringLiteral("Server error: 550 No such file")},
        {"mdtm not offered", read, {neither}, {"FEAT"},
            QStringLiteral("Not offered by the server: a file's modification time (MDTM)")},
        {"no feat at all", read, {"500 FEAT not understood"}, {"FEAT"},
            QStringLiteral("Not offered by the server: a file's modification time (MDTM)")},
        {"mfmt", write, {both, "213 Modify=20240307143005; dir/a b.txt"},
            {"FEAT", "MFMT 20240307143005 dir/a b.txt"}, {}},
        {"mfmt refused", write, {both, "550 Not allowed"},
            {"FEAT", "MFMT 20240307143005 dir/a b.txt"},
            QStringLiteral("Server error: 550 Not allowed")},
        {"mfmt not offered", write, {neither}, {"FEAT"},
            QStringLiteral("Not offered by the server: setting a file's modification time (MFMT)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<QByteArray> replies = c.replies;
        const auto server = [replies](ScriptedFtpConnection &conn) {
            conn.login();
            for (const QByteArray &reply : replies)
                conn.answer(reply);
            // QUIT is expected in every row but has no scripted reply; it comes while this call
            // serves the rest of the connection.
            conn.serveUntilClosed();
        };
        // Two checks in one: the client side compares the error text, and the returned commands
        // must equal the login, the row's commands and QUIT.
        EXPECT_EQ(scriptedExchange(server,
                      [&](FTPClient &client) {
                          EXPECT_EQ(
                              descriptionOf(c.operation(client)), expectedDescription(c.error));
                      }),
            afterLogin(c.commands + Lines {"QUIT"}));
    }
}

// The script holds a single FEAT reply, so setting the time has to rely on what was learnt when
// reading it. A second FEAT would show up in the command list compared at the end.
TEST(ScriptedModificationTimes, FeatIsAskedOnceAndATimeMfmtCannotCarrySendsNothing)
{
    const auto server = [](ScriptedFtpConnection &conn) {
        conn.login();
        conn.answer(featReply(" MDTM\r\n MFMT\r\n"));
        conn.answer("213 20240307143005");
        conn.answer("213 Modify=20240307143005; f");
        conn.serveUntilClosed();
    };
    EXPECT_EQ(scriptedExchange(server,
                  [](FTPClient &client) {
                      EXPECT_FALSE(ftpErrorOf(client.modificationTime(QStringLiteral("f"))));
                      EXPECT_FALSE(
                          ftpErrorOf(client.setModificationTime(QStringLiteral("f"), march7)));
                      // An invalid time has no digits to write, and the year 10000 needs five
                      // where the form has four. Both must fail before anything is sent: the
                      // expected commands go straight from the one MFMT to QUIT.
                      for (const QDateTime &time :
                          {QDateTime(), QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)}) {
                          const std::optional<FTPError> error
                              = ftpErrorOf(client.setModificationTime(QStringLiteral("f"), time));
                          // The next line reads through the optional, so a missing error has to
                          // stop here. The assertion leaves only this lambda, not the whole test.
                          ASSERT_TRUE(error);
                          EXPECT_EQ(error->errorCase(), FTPError::Case::invalidArgument);
                      }
                  }),
        afterLogin({"FEAT", "MDTM f", "MFMT 20240307143005 f", "QUIT"}));
}

} // namespace
