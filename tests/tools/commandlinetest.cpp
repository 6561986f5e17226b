#include <gtest/gtest.h>

#include "orvanta-ftp/commandline.h"

using namespace Orvanta::Tool;
using namespace Qt::StringLiterals;

namespace {

QStringList words(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

TEST(ParseCommandLine, ValidCalls)
{
    const std::optional<CommandLine> plain = parseCommandLine(words(u"example.org ls"_s));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->port, 21);
    EXPECT_EQ(plain->user, QString());
    EXPECT_FALSE(plain->passwordFromStdin);
    EXPECT_EQ(plain->host, u"example.org"_s);
    EXPECT_EQ(plain->command, u"ls"_s);
    EXPECT_TRUE(plain->arguments.isEmpty());

    const std::optional<CommandLine> full = parseCommandLine(
        words(u"--user bob --port 2121 --password-stdin ::1 get /remote/a local/b"_s));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->port, 2121);
    EXPECT_EQ(full->user, u"bob"_s);
    EXPECT_TRUE(full->passwordFromStdin);
    EXPECT_EQ(full->host, u"::1"_s);
    EXPECT_EQ(full->command, u"get"_s);
    EXPECT_EQ(full->arguments, (QStringList {u"/remote/a"_s, u"local/b"_s}));

    // Arguments after the command are data, even when they look like options.
    const std::optional<CommandLine> dashed = parseCommandLine(words(u"h rm --port"_s));
    ASSERT_TRUE(dashed);
    EXPECT_EQ(dashed->arguments, QStringList {u"--port"_s});

    for (const char *call : {"h ls dir", "h put a b", "h mv a b", "h rmdir a", "h mkdir a",
             "--port 65535 h ls", "--port 1 h ls"})
        EXPECT_TRUE(parseCommandLine(words(QString::fromLatin1(call)))) << call;
}

TEST(ParseCommandLine, UsageErrors)
{
    const char *calls[] = {
        "",
        "h",
        "h list",
        "h ls a b",
        "h get a",
        "h get a b c",
        "h put a",
        "h mv a",
        "h rm",
        "h rm a b",
        "h rmdir",
        "h mkdir",
        "--port",
        "--port h ls",
        "--port 0 h ls",
        "--port 65536 h ls",
        "--port -21 h ls",
        "--port 2x h ls",
        "--user",
        "--password h ls",
        "--verbose h ls",
        "--password-stdin h",
    };
    for (const char *call : calls)
        EXPECT_FALSE(parseCommandLine(words(QString::fromLatin1(call)))) << call;
    EXPECT_FALSE(parseCommandLine({QString(), u"ls"_s})); // an empty host
}

} // namespace
