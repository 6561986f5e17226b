// Hashes computed by the server: which command FEAT offers, the replies read strictly (a
// hostile server cannot pass off a short, garbled or other file's hash), and what goes on
// the wire.
#include <gtest/gtest.h>

#include "ftp/private/hashreply.h"
#include "support/scriptedexchange.h"

using namespace Orvanta;
using namespace Orvanta::Private;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

// SHA-256 of "abc".
const QString abcHex
    = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
// The parsers return raw bytes, 32 for the 64 digits, so a reply in upper-case digits compares
// equal to this value too.
const QByteArray abcDigest = QByteArray::fromHex(abcHex.toLatin1());

// A reply is read when it is one line with code 213, the algorithm, a range from 0 to a plain
// number, 64 hexadecimal digits and the path, with one blank between fields. The path comes last
// and is compared whole, since it may hold blanks itself: "/www/a b.txt" matches, but the same
// name followed by " x" does not. Each failing row breaks one of these rules and should give an
// empty result.
TEST(HashReply, ReadsOnlyTheSha256OfTheFileAsked)
{
    const QString path = QStringLiteral("/www/a b.txt");
    const struct
    {
        const char *name;
        QString reply;
        bool reads;
    } cases[] = {
        {"well formed", u"213 SHA-256 0-3 "_s + abcHex + u" /www/a b.txt"_s, true},
        {"upper-case digits and algorithm name",
            u"213 sha-256 0-3 "_s + abcHex.toUpper() + u" /www/a b.txt"_s, true},
        {"another file's name", u"213 SHA-256 0-3 "_s + abcHex + u" /www/other.txt"_s, false},
        {"no name", u"213 SHA-256 0-3 "_s + abcHex, false},
        {"the name with more after it", u"213 SHA-256 0-3 "_s + abcHex + u" /www/a b.txt x"_s,
            false},
        {"one digit short", u"213 SHA-256 0-3 "_s + abcHex.chopped(1) + u" /www/a b.txt"_s, false},
        {"one digit long", u"213 SHA-256 0-3 "_s + abcHex + u"0 /www/a b.txt"_s, false},
        {"not hexadecimal", u"213 SHA-256 0-3 "_s + abcHex.chopped(1) + u"g /www/a b.txt"_s, false},
        {"another algorithm", u"213 SHA-1 0-3 "_s + abcHex + u" /www/a b.txt"_s, false},
        {"a range not from the start", u"213 SHA-256 1-3 "_s + abcHex + u" /www/a b.txt"_s, false},
        {"a range without an end", u"213 SHA-256 0- "_s + abcHex + u" /www/a b.txt"_s, false},
        {"a signed end", u"213 SHA-256 0-+3 "_s + abcHex + u" /www/a b.txt"_s, false},
        {"another code", u"250 SHA-256 0-3 "_s + abcHex + u" /www/a b.txt"_s, false},
        {"two lines", u"213-SHA-256 0-3 "_s + abcHex + u"\n213 /www/a b.txt"_s, false},
        {"two blanks between fields", u"213 SHA-256  0-3 "_s + abcHex + u" /www/a b.txt"_s, false},
    };
    for (const auto &c : cases) {
        const std::optional<QByteArray> digest = parseHashReply(c.reply, path);
        EXPECT_EQ(digest.has_value(), c.reads) << c.name;
        // EXPECT_EQ does not stop the test, so an empty digest must not be dereferenced here.
        if (digest) {
            EXPECT_EQ(*digest, abcDigest) << c.name;
        }
    }
}

// This form is looser than the HASH one: code 213 or 250 is accepted and the name may be missing,
// but a name that is present must match. The row with 40 digits fails on length, while the one
// ending in "zz" still has 64 characters and so fails on its digits alone.
TEST(HashReply, XSha256TakesTheDigestAloneOrWithTheSameName)
{
    const QString path = QStringLiteral("/f.txt");
    const struct
    {
        QString reply;
        bool reads;
    } cases[] = {
        {u"250 "_s + abcHex, true},
        {u"213 "_s + abcHex, true},
        {u"213 "_s + abcHex + u" /f.txt"_s, true},
        {u"213 "_s + abcHex + u" /g.txt"_s, false},
        {u"213 "_s + abcHex.left(40), false},
        {u"213 "_s + abcHex.chopped(2) + u"zz"_s, false},
        {u"200 "_s + abcHex, false},
        {u"213 "_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            parseXsha256Reply(c.reply, path), c.reads ? std::optional(abcDigest) : std::nullopt)
            << c.reply.toStdString();
}

// The star marks the algorithm the server has selected. HASH wins when its list holds SHA-256,
// even if XSHA256 is offered too; otherwise XSHA256 is used if present. Names are compared whole,
// so SHA-2566 does not count as SHA-256.
TEST(HashSupport, PrefersHashWithSha256ThenXSha256)
{
    const struct
    {
        bool hash;
        QString parameters;
        bool xsha256;
        std::optional<HashCommand> command;
        // False means SHA-256 must first be chosen with OPTS. XSHA256 has no such choice to make,
        // so its rows expect true.
        bool selected;
    } cases[] = {
        {true, QStringLiteral("SHA-1*;SHA-256;MD5"), true, HashCommand::hash, false},
        {true, QStringLiteral("SHA-1;SHA-256*;MD5"), false, HashCommand::hash, true},
        {true, QStringLiteral("SHA-1*;MD5"), true, HashCommand::xsha256, true},
        {true, QStringLiteral("SHA-1*;SHA-2566"), false, std::nullopt, false},
        {false, QString(), true, HashCommand::xsha256, true},
        {false, QString(), false, std::nullopt, false},
    };
    for (const auto &c : cases) {
        const std::optional<HashSupport> support = hashSupport(c.hash, c.parameters, c.xsha256);
        EXPECT_EQ(support.has_value(), c.command.has_value()) << c.parameters.toStdString();
        // Both sides are checked because a mismatch reported just above would leave one of them
        // empty.
        if (support && c.command) {
            EXPECT_EQ(support->command, *c.command) << c.parameters.toStdString();
            EXPECT_EQ(support->sha256Selected, c.selected) << c.parameters.toStdString();
        }
    }
}

// The caller passes feature lines that each start with a blank and are joined by CRLF, without a
// final CRLF, because it is added here before the closing 211 line.
void loginWithFeatures(ScriptedFtpConnection &connection, const QByteArray &features)
{
    connection.login();
    connection.answer(QByteArray("211-Features:\r\n") + features + "\r\n211 End");
}

// The star is on SHA-1, so the client has to send OPTS before its first HASH. The expected
// commands show FEAT and OPTS once each, although two files are asked for.
TEST(FileHash, SelectsSha256OnceThenHashesEachFile)
{
    const QList<QByteArray> commands = scriptedExchange(
        [](ScriptedFtpConnection &connection) {
            loginWithFeatures(connection, " HASH SHA-1*;SHA-256;MD5\r\n MDTM");
            connection.answer("200 SHA-256");
            connection.answer("213 SHA-256 0-3 " + abcHex.toLatin1() + " /a b.txt");
            // The digest is well formed and the request was for /c.txt, so the name alone makes
            // this reply fail.
            connection.answer("213 SHA-256 0-3 " + abcHex.toLatin1() + " /other.txt");
            connection.serveUntilClosed();
        },
        [](FTPClient &client) {
            EXPECT_EQ(client.contentHashMethod().result(), QStringLiteral("HASH SHA-256"));
            EXPECT_EQ(client.fileHash(QStringLiteral("/a b.txt")).result(), abcDigest);
            EXPECT_EQ(descriptionOf(ftpErrorOf(client.fileHash(QStringLiteral("/c.txt")))),
                QStringLiteral(
                    "Invalid server response: The reply is not the SHA-256 hash of /c.txt"));
            // The path is refused before anything is sent, because its line break would end the
            // HASH command and make "DELE x" a second one. That is why the expected commands hold
            // no trace of it.
            EXPECT_EQ(descriptionOf(ftpErrorOf(client.fileHash(QStringLiteral("/d\r\nDELE x")))),
                QStringLiteral("Invalid argument: HASH path contains a carriage return (CR)"));
        });
    EXPECT_EQ(commands,
        afterLogin({"FEAT", "OPTS HASH SHA-256", "HASH /a b.txt", "HASH /c.txt", "QUIT"}));
}

// No OPTS is expected between FEAT and the request, and a 250 reply with the digest alone is
// enough.
TEST(FileHash, UsesXSha256WhereHashIsNotOffered)
{
    const QList<QByteArray> commands = scriptedExchange(
        [](ScriptedFtpConnection &connection) {
            loginWithFeatures(connection, " XSHA256\r\n XMD5");
            connection.answer("250 " + abcHex.toLatin1());
            connection.serveUntilClosed();
        },
        [](FTPClient &client) {
            EXPECT_EQ(client.contentHashMethod().result(), QStringLiteral("XSHA256"));
            EXPECT_EQ(client.fileHash(QStringLiteral("/f.txt")).result(), abcDigest);
        });
    EXPECT_EQ(commands, afterLogin({"FEAT", "XSHA256 /f.txt", "QUIT"}));
}

// HASH is listed here but without SHA-256, which counts the same as not being offered. The method
// is then empty, fileHash fails with notOffered, and after FEAT nothing but QUIT reaches the
// server.
TEST(FileHash, AServerWithoutAHashCommandIsAskedNothing)
{
    const QList<QByteArray> commands = scriptedExchange(
        [](ScriptedFtpConnection &connection) {
            loginWithFeatures(connection, " MDTM\r\n HASH SHA-1*;MD5");
            connection.serveUntilClosed();
        },
        [](FTPClient &client) {
            EXPECT_EQ(client.contentHashMethod().result(), std::nullopt);
            const std::optional<FTPError> error = ftpErrorOf(client.fileHash(QStringLiteral("/f")));
            // Stops this lambda before the error is dereferenced; the comparison of commands after
            // it still runs.
            ASSERT_TRUE(error);
            EXPECT_EQ(error->errorCase(), FTPError::Case::notOffered);
        });
    EXPECT_EQ(commands, afterLogin({"FEAT", "QUIT"}));
}

} // namespace
