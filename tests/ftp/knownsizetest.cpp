#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ftp/ftpclient.h"
#include "support/ftpfuturewait.h"
#include "support/scriptedexchange.h"
#include "support/scriptedftppeer.h"
#include "support/testfiles.h"

using namespace Orvanta;
using namespace Orvanta::Testing;

namespace {

struct KnownSizeCase
{
    const char *name;
    QByteArray sent;
    /// The answer to the SIZE a short download asks; null when none is asked.
    const char *sizeReply;
    /// The error's description; empty for none.
    QString error;
};

class KnownSizeDownload : public testing::TestWithParam<KnownSizeCase>
{
};

// A size the listing gave spares the SIZE round trip, and still tells a download cut short
// from a file that shrank since it was listed.
TEST_P(KnownSizeDownload, AsksNoSizeAndChecksWhatArrives)
{
    const KnownSizeCase &c = GetParam();
    QTemporaryDir dir;
    const QString destination = dir.filePath(QStringLiteral("f.txt"));
    ASSERT_TRUE(writeFile(destination, "old"));
    TransferOptions options;
    options.knownSize = 5;
    const QList<QByteArray> commands = scriptedExchange(
        [&](ScriptedFtpConnection &conn) {
            conn.login();
            conn.answer(conn.openPassive());
            conn.answer("150 Opening");
            if (conn.acceptData()) {
                conn.sendData(c.sent);
                conn.closeData();
                conn.reply("226 Done");
                if (c.sizeReply)
                    conn.answer(c.sizeReply);
            }
            conn.serveUntilClosed();
        },
        [&](FTPClient &client) {
            EXPECT_EQ(descriptionOf(ftpErrorOf(
                          client.download(QStringLiteral("f.txt"), destination, {}, options))),
                expectedDescription(c.error));
        });
    EXPECT_EQ(commands,
        c.sizeReply ? afterLogin({"PASV", "RETR f.txt", "SIZE f.txt", "QUIT"})
                    : afterLogin({"PASV", "RETR f.txt", "QUIT"}));
    EXPECT_EQ(readFile(destination), c.error.isEmpty() ? c.sent : QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(Table, KnownSizeDownload,
    testing::Values(KnownSizeCase {"Whole", "hello", nullptr, {}},
        KnownSizeCase {"CutShort", "hel", "213 5",
            QStringLiteral("Transfer failed: The data connection closed after 3 of 5 bytes")},
        KnownSizeCase {"CutShortSizeRefused", "hel", "550 No",
            QStringLiteral("Transfer failed: The data connection closed after 3 of 5 bytes")},
        KnownSizeCase {"ShrankSinceListed", "hel", "213 3", {}}),
    [](const testing::TestParamInfo<KnownSizeCase> &info) { return std::string(info.param.name); });

} // namespace
