/*
 * Feeds raw server bytes to a ReplyReader and compares the replies cut from them with tables of
 * expected text. Bytes go in through feed(), and takeReply() is then called until it gives
 * nothing, since one feed can complete several replies. The table cases run each input in two
 * chunkings, so the result may not depend on how the bytes were split. Separate tests pin the size
 * limit from both sides and the parsing of a reply's leading code.
 */
#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

#include "ftp/private/replyreader.h"
#include "remote/ftperror.h"

using Orvanta::FTPError;
using Orvanta::Private::replyCode;
using Orvanta::Private::ReplyReader;

namespace {

struct ReplyCase
{
    const char *name;
    QByteArray input;
    // Line ends inside a reply are expected as a bare line feed, and the last line carries none:
    // "230-Hi\r\n230\r\n" gives "230-Hi\n230".
    QStringList replies;
    /// Bytes left over after the last reply, taken as the start of the next one.
    bool pending;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReplyCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ReplyCase &c, std::ostream *os)
{
    *os << c.name;
}

// Every complete reply the reader gives for the input, fed whole and then byte by byte.
QStringList readAll(const QByteArray &input, bool byteByByte)
{
    ReplyReader reader;
    QStringList replies;
    auto collect = [&] {
        while (std::optional<QString> reply = reader.takeReply())
            replies.append(*reply);
    };
    if (byteByByte) {
        for (char byte : input) {
            // The view points at the loop variable, so it is valid for this turn only.
            reader.feed(QByteArrayView(&byte, 1));
            collect();
        }
    } else {
        reader.feed(input);
        collect();
    }
    return replies;
}

class ReplyReaderTest : public testing::TestWithParam<ReplyCase>
{
};

TEST_P(ReplyReaderTest, CutsRepliesAsRfc959Says)
{
    const ReplyCase &c = GetParam();
    for (bool byteByByte : {false, true}) {
        SCOPED_TRACE(byteByByte ? "byte by byte" : "whole");
        EXPECT_EQ(readAll(c.input, byteByByte), c.replies);
    }
    // A fresh reader is drained first, so what remains is an unfinished reply. "200 OK\r\n331
    // Pass" yields one reply and leaves "331 Pass" pending.
    ReplyReader reader;
    reader.feed(c.input);
    while (reader.takeReply()) { }
    EXPECT_EQ(reader.hasPendingInput(), c.pending);
}

// Stands for each undecodable byte: the InvalidUtf8 case has two, \xe9 and \xff, and expects two
// of these.
const QString replacement(QChar(0xFFFD));

INSTANTIATE_TEST_SUITE_P(Cases, ReplyReaderTest,
    testing::Values(ReplyCase {"TaggedTwoLines", "230-Welcome\r\n230 Logged in\r\n",
                        {QStringLiteral("230-Welcome\n230 Logged in")}, false},
        ReplyCase {"UntaggedAndIndentedMiddle",
            "211-Features:\r\n MDTM\r\nSIZE\r\n211-still going\r\n211 End\r\n200 Next\r\n",
            {QStringLiteral("211-Features:\n MDTM\nSIZE\n211-still going\n211 End"),
                QStringLiteral("200 Next")},
            false},
        ReplyCase {"BlankMiddleLine", "220-Hello\r\n\r\n220 Ready\r\n",
            {QStringLiteral("220-Hello\n\n220 Ready")}, false},
        ReplyCase {"OtherCodeDoesNotEnd", "250-One\r\n226 Not the end\r\n250 End\r\n",
            {QStringLiteral("250-One\n226 Not the end\n250 End")}, false},
        ReplyCase {"BareCodeEnds", "230-Hi\r\n230\r\n", {QStringLiteral("230-Hi\n230")}, false},
        ReplyCase {"CodeWithHyphenDoesNotEnd", "230-Hi\r\n230-more\r\n230x\r\n", {}, true},
        ReplyCase {"ThreeCharacters", "220\r\n", {QStringLiteral("220")}, false},
        ReplyCase {"ShortLine", "2\r\n", {QStringLiteral("2")}, false},
        ReplyCase {"LineFeedOnly", "200 OK\n200 Again\n",
            {QStringLiteral("200 OK"), QStringLiteral("200 Again")}, false},
        ReplyCase {"CrCrLfKeepsOneCr", "200 OK\r\r\n", {QStringLiteral("200 OK\r")}, false},
        ReplyCase {"LoneCrDoesNotEndLine", "200 A\rB\r\n", {QStringLiteral("200 A\rB")}, false},
        ReplyCase {"InvalidUtf8", "550 caf\xe9 \xff\r\n",
            {QStringLiteral("550 caf") + replacement + u' ' + replacement}, false},
        ReplyCase {
            "NonDigitHyphenIsSingleLine", "ab!-text\r\n", {QStringLiteral("ab!-text")}, false},
        ReplyCase {"IncompleteLineStays", "200 OK\r\n331 Pass", {QStringLiteral("200 OK")}, true}),
    [](const testing::TestParamInfo<ReplyCase> &info) { return info.param.name; });

TEST(ReplyReaderLimits, OversizedLineOrReplyIsRefused)
{
    const QByteArray longText(ReplyReader::maximumReplyBytes + 1, 'x');
    const struct
    {
        const char *name;
        // The first input never completes a line yet must still be refused. In the last one each
        // line is only 22 bytes, so the limit has to count the whole reply, about 1.3 MB.
        QByteArray input;
    } cases[] = {
        {"line without line feed", "200 " + longText},
        {"line with line feed", "200 " + longText + "\r\n"},
        {"many lines of one reply",
            "230-start\r\n" + QByteArray("230-0123456789abcdef\r\n").repeated(60000)
                + "230 end\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ReplyReader reader;
        // Feeding stays outside the try block, because the error is expected from takeReply().
        reader.feed(c.input);
        try {
            while (reader.takeReply()) { }
            ADD_FAILURE() << "no error";
        } catch (const FTPError &error) {
            EXPECT_EQ(error.errorCase(), FTPError::Case::invalidResponse);
            EXPECT_EQ(error.errorDescription(),
                QStringLiteral("Invalid server response: Reply too long"));
        }
    }
}

TEST(ReplyReaderLimits, ReplyJustBelowTheLimitIsRead)
{
    ReplyReader reader;
    // With "200 " and the line end, the input comes to two bytes under the limit.
    const QByteArray text(ReplyReader::maximumReplyBytes - 8, 'y');
    reader.feed("200 " + text + "\r\n");
    const std::optional<QString> reply = reader.takeReply();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->size(), text.size() + 4);
}

TEST(ReplyCode, FirstThreeCharactersAsInteger)
{
    // All of the first three characters must form the number, so "2a0" gives 0, while a shorter
    // "22" is taken as it is. The accented case is split into two literals because a hex escape
    // would otherwise swallow the digits "12".
    const struct
    {
        const char *reply;
        int code;
    } cases[] = {
        {"230 Logged in", 230},
        {"220", 220},
        {"22", 22},
        {"", 0},
        {"abc def", 0},
        {"+12 x", 12},
        {"2a0 x", 0},
        {"-1 x", 0},
        {"\xc3\xa9"
         "12",
            0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(replyCode(QString::fromUtf8(c.reply)), c.code) << c.reply;
}

} // namespace
