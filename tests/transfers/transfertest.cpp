/*
 * Checks the transfer value type on its own, with no server or window. The tests build transfers,
 * set their public fields directly and compare the numbers and texts derived from them: progress,
 * status, place, tooltip, and what a screen reader is told. Two of the fixtures are empty shells
 * for tables, in which a row holds the inputs beside the expected output and a single test body
 * runs once per row. The derived texts depend on the default locale, which is shared by the whole
 * process, so a global environment sets it before the first test runs.
 */
#include <functional>
#include <optional>

#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

#include "transfers/transfer.h"

using namespace Orvanta;
using namespace Qt::StringLiterals;

namespace {

// Expected texts such as "1.5 MB" need a decimal point and English unit names, whatever locale the
// machine running the tests has.
class EnglishLocale : public testing::Environment
{
public:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// The initialiser runs during static initialisation, so the environment is registered before
// googletest starts the tests. googletest takes ownership of the object and deletes it, so nothing
// here may do so. The pointer is not read again; it exists to have the call made.
[[maybe_unused]] const auto *const englishLocale
    = testing::AddGlobalTestEnvironment(new EnglishLocale);

// Two calls give transfers that agree in paths and direction but differ in id. The space in the
// file name is deliberate input: it has to come through unchanged in the display name and the
// spoken texts.
Transfer upload()
{
    return Transfer(QUrl::fromLocalFile(QStringLiteral("/home/me/report final.pdf")),
        QStringLiteral("/pub/report final.pdf"), Transfer::Direction::upload);
}

struct ProgressCase
{
    qint64 bytes;
    // No value means that the size is unknown and leaves it out of the text. A value of 0 or -1 is
    // still written out, although no fraction can be derived from it.
    std::optional<qint64> total;
    std::optional<double> progress;
    const char *formatted;
};

class TransferProgressTest : public testing::TestWithParam<ProgressCase>
{
};

// The fraction is the bytes divided by the total, and it exists only for a total above zero: 50 of
// 200 gives 0.25, while 10 of 0 gives none. It is not capped here, so 300 of 200 gives 1.5.
TEST_P(TransferProgressTest, DerivesProgressFromTheLastReport)
{
    Transfer transfer = upload();
    transfer.bytesTransferred = GetParam().bytes;
    transfer.totalBytes = GetParam().total;
    EXPECT_EQ(transfer.progress(), GetParam().progress);
    EXPECT_EQ(transfer.formattedProgress(), QString::fromUtf8(GetParam().formatted));
}

// Fractions are compared exactly, without a tolerance. The last row therefore spells its value as
// the same division the transfer has to make, because a rounded literal could differ in the last
// bit.
INSTANTIATE_TEST_SUITE_P(Table, TransferProgressTest,
    testing::Values(ProgressCase {50, 200, 0.25, "50 bytes / 200 bytes"},
        ProgressCase {0, std::nullopt, std::nullopt, "0 bytes"},
        ProgressCase {1500000, std::nullopt, std::nullopt, "1.5 MB"},
        ProgressCase {10, 0, std::nullopt, "10 bytes / 0 bytes"},
        ProgressCase {10, -1, std::nullopt, "10 bytes / -1 byte"},
        ProgressCase {300, 200, 1.5, "300 bytes / 200 bytes"},
        ProgressCase {1500000, 1230000000, 1500000.0 / 1230000000.0, "1.5 MB / 1.23 GB"}));

TEST(TransferTest, StartsQueuedEmptyWithANewIdAndNamesItsLocalFile)
{
    const Transfer first = upload();
    const Transfer second = upload();
    EXPECT_EQ(first.status, Transfer::Status::queued);
    EXPECT_EQ(first.bytesTransferred, 0);
    EXPECT_EQ(first.totalBytes, std::nullopt);
    EXPECT_EQ(first.error, std::nullopt);
    EXPECT_EQ(first.displayName(), QStringLiteral("report final.pdf"));
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    // Both come from the same paths and direction, so the id alone makes them unequal.
    EXPECT_NE(first, second);
}

TEST(TransferTest, EveryFieldTakesPartInEqualityAndEqualTransfersHashAlike)
{
    const Transfer original = upload();
    Transfer same = upload();
    same.id = original.id;
    EXPECT_EQ(same, original);
    // Equal values must hash alike under the same seed, or a QHash lookup would miss an entry that
    // is there.
    EXPECT_EQ(qHash(same, 7), qHash(original, 7));

    // Each entry changes one field of a fresh copy, so a field forgotten in the comparison shows
    // up as an equal pair. Setting the total to 0 and the error to a null string checks that an
    // optional holding such a value still differs from one holding nothing. A field added to the
    // comparison needs an entry here as well.
    const std::function<void(Transfer &)> changes[] = {
        [](Transfer &t) { t.id = QUuid::createUuid(); },
        [](Transfer &t) { t.localURL = QUrl::fromLocalFile(QStringLiteral("/tmp/other")); },
        [](Transfer &t) { t.remotePath = QStringLiteral("/other"); },
        [](Transfer &t) { t.direction = Transfer::Direction::download; },
        [](Transfer &t) { t.status = Transfer::Status::failed; },
        [](Transfer &t) { t.bytesTransferred = 1; },
        [](Transfer &t) { t.totalBytes = 0; },
        [](Transfer &t) { t.error = QString(); },
        [](Transfer &t) { t.bytesPerSecond = 10.0; },
        [](Transfer &t) { t.remotePartLeft = true; },
        [](Transfer &t) { t.siteName = QStringLiteral("Mirror"); },
    };
    for (const auto &change : changes) {
        Transfer changed = original;
        change(changed);
        EXPECT_NE(changed, original);
        // Unequal values are allowed to share a hash in general. Expecting a difference here is
        // stricter, and it catches a field that takes part in the comparison but was left out of
        // the hash.
        EXPECT_NE(qHash(changed, 7), qHash(original, 7));
    }
}

TEST(TransferTest, NamesItsSiteAndLocalFolderWithTheHomeShortened)
{
    const QString home = QDir::homePath();
    const struct
    {
        QString site;
        QString local;
        Transfer::Direction direction;
        // The folder of the local file, not the file itself, with the site and a separator in
        // front when there is a site name. A file directly in the home folder gives a bare "~".
        QString place;
        // The tooltip keeps the full local path, without "~". The direction decides which side is
        // "From" and which is "To", and the site name stands beside the remote path in either
        // case.
        QString toolTip;
    } cases[] = {
        {u"Mirror"_s, home + u"/Downloads/a.iso"_s, Transfer::Direction::download,
            u"Mirror · ~/Downloads"_s,
            u"From Mirror: /pub/a.iso\nTo "_s + home + u"/Downloads/a.iso"_s},
        {u"Mirror"_s, home + u"/a.iso"_s, Transfer::Direction::upload, u"Mirror · ~"_s,
            u"From "_s + home + u"/a.iso\nTo Mirror: /pub/a.iso"_s},
        // A folder that only begins like the home's name is not inside it.
        {QString(), home + u"x/a.iso"_s, Transfer::Direction::download, home + u"x"_s,
            u"From /pub/a.iso\nTo "_s + home + u"x/a.iso"_s},
    };
    for (const auto &c : cases) {
        Transfer transfer(QUrl::fromLocalFile(c.local), u"/pub/a.iso"_s, c.direction);
        transfer.siteName = c.site;
        EXPECT_EQ(transfer.placeText(), c.place);
        EXPECT_EQ(transfer.toolTip(), c.toolTip);
    }
}

TEST(TransferTest, RawValuesRoundTripAndNothingElseReads)
{
    for (auto direction : {Transfer::Direction::upload, Transfer::Direction::download})
        EXPECT_EQ(transferDirectionFromRawValue(rawValue(direction)), direction);
    for (auto status : {Transfer::Status::queued, Transfer::Status::transferring,
             Transfer::Status::completed, Transfer::Status::failed, Transfer::Status::cancelled})
        EXPECT_EQ(transferStatusFromRawValue(rawValue(status)), status);
    // The round trip alone would still pass if both conversions changed their spelling together,
    // so two of the texts are pinned literally.
    EXPECT_EQ(rawValue(Transfer::Direction::download), QStringLiteral("download"));
    EXPECT_EQ(rawValue(Transfer::Status::transferring), QStringLiteral("transferring"));

    // Matching is exact: a capital letter or a trailing space is refused, and so is a word that
    // belongs to the other enum.
    for (const QString &text : {QStringLiteral("Upload"), QStringLiteral(""),
             QStringLiteral("upload "), QStringLiteral("queued")})
        EXPECT_EQ(transferDirectionFromRawValue(text), std::nullopt) << text.toStdString();
    for (const QString &text : {QStringLiteral("Queued"), QStringLiteral(""),
             QStringLiteral("done"), QStringLiteral("upload")})
        EXPECT_EQ(transferStatusFromRawValue(text), std::nullopt) << text.toStdString();
}

struct StatusTextCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters that googletest accepts there.
    const char *name;
    Transfer::Status status;
    qint64 bytes;
    std::optional<qint64> total;
    std::optional<double> speed;
    std::optional<QString> error;
    bool remotePartLeft;
    const char *text;
    /// What a screen reader hears when it is not the name followed by the text.
    const char *spoken = nullptr;
};

class TransferStatusTextTest : public testing::TestWithParam<StatusTextCase>
{
};

// Unless the row says otherwise, the accessible text is the file name, a comma and the status
// text. Failed rows give their own wording, because there "Failed" has to be heard before the
// name.
TEST_P(TransferStatusTextTest, SaysWhereTheTransferIsAndAScreenReaderHearsTheSame)
{
    const StatusTextCase &c = GetParam();
    Transfer transfer = upload();
    transfer.status = c.status;
    transfer.bytesTransferred = c.bytes;
    transfer.totalBytes = c.total;
    transfer.bytesPerSecond = c.speed;
    transfer.error = c.error;
    transfer.remotePartLeft = c.remotePartLeft;
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(transfer.statusText(), text);
    EXPECT_EQ(transfer.accessibleText(),
        c.spoken ? QString::fromUtf8(c.spoken) : QStringLiteral("report final.pdf, ") + text);
    // The progress part is taken from the transfer itself, so this checks the order and joining of
    // the parts; the wording of the progress has its own table above.
    EXPECT_EQ(transfer.accessibleDescription(),
        QStringLiteral("Upload, ") + transfer.formattedProgress() + QStringLiteral(", ") + text
            + QStringLiteral(", From /home/me/report final.pdf, To /pub/report final.pdf"));
}

using S = Transfer::Status;
// The time left is the remaining bytes divided by the speed. In "Seconds", 2000000 - 500000 =
// 1500000 bytes at 100000 a second leave 15 s; in "Minutes", 90 s are shown as 2 min.
// "OverTheTotal" would be 150 percent, is shown as 100% and gives no time left. In "ServerGone"
// the error's own "Transfer failed: " gives way to "Failed: ", so that the failure is not
// announced twice.
INSTANTIATE_TEST_SUITE_P(Table, TransferStatusTextTest,
    testing::Values(StatusTextCase {"Waiting", S::queued, 0, {}, {}, {}, false, "Waiting"},
        StatusTextCase {"JustStarted", S::transferring, 0, {}, {}, {}, false, "Transferring"},
        StatusTextCase {"NoSizeYet", S::transferring, 500, {}, 1000.0, {}, false, "1 KB/s"},
        StatusTextCase {"NoSpeedYet", S::transferring, 250, 1000, {}, {}, false, "25%"},
        StatusTextCase {"Seconds", S::transferring, 500000, 2000000, 100000.0, {}, false,
            "25% · 100 KB/s · 15 s left"},
        StatusTextCase {"Minutes", S::transferring, 0, 90000000, 1000000.0, {}, false,
            "0% · 1 MB/s · 2 min left"},
        StatusTextCase {"Hours", S::transferring, 0, 7200000000, 1000000.0, {}, false,
            "0% · 1 MB/s · 2 h left"},
        StatusTextCase {
            "OverTheTotal", S::transferring, 300, 200, 10.0, {}, false, "100% · 10 bytes/s"},
        StatusTextCase {"Completed", S::completed, 10, 10, {}, {}, false, "Completed"},
        // A failure says so first, to the eye and to the ear.
        StatusTextCase {"Failed", S::failed, 10, 20, {},
            QStringLiteral("Server error: 550 <b>No</b>"), false,
            "Failed: Server error: 550 <b>No</b>",
            "Failed: report final.pdf, Server error: 550 <b>No</b>"},
        StatusTextCase {"ServerGone", S::failed, 98000, 262000, {},
            QStringLiteral(
                "Transfer failed: the server closed the connection after 98 KB of 262 KB"),
            false, "Failed: the server closed the connection after 98 KB of 262 KB",
            "Failed: report final.pdf, the server closed the connection after 98 KB of 262 KB"},
        StatusTextCase {"FailedWithoutWords", S::failed, 0, {}, {}, {}, false, "Failed",
            "Failed: report final.pdf"},
        StatusTextCase {"Cancelled", S::cancelled, 10, 20, {}, {}, false, "Cancelled"},
        StatusTextCase {"CancelledUpload", S::cancelled, 10, 20, {}, {}, true,
            "Cancelled; the server keeps the part sent"}),
    [](const testing::TestParamInfo<StatusTextCase> &info) {
        return std::string(info.param.name);
    });

} // namespace
