/*
 * Checks how machine listings and their times are read, without any server. Single lines go
 * through a table that pairs the raw bytes with the expected entry, or with nothing where the line
 * must give none. Further tests cover the choice of facts to switch on and the time format in both
 * directions. The stream tests feed whole listings in pieces and expect the entries the complete
 * lines stand for. The helpers for building entries and the fixed moment march7 are shared by the
 * tables and the stream tests.
 */
#include <optional>

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "ftp/private/machinelisting.h"
#include "support/qtprinters.h"

using namespace Orvanta;
using namespace Orvanta::Private;
using namespace Qt::StringLiterals;

namespace {

QDateTime utc(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// One row of the table: an empty entry means the line must be dropped as a whole, which differs
// from an entry with some fields unset. The name becomes the test's name, so it has to be unique
// and made of letters, digits or underscores.
struct LineCase
{
    const char *name;
    QByteArray line;
    std::optional<RemoteEntry> entry;
};

// Builds the expected entry. The time counts as exact whenever there is one, so a row whose modify
// fact cannot be read expects both no time and a false flag. Permissions, owner and group keep
// their defaults unless withOwnership() adds them.
RemoteEntry entry(const QString &name, RemoteEntry::Kind kind, std::optional<qint64> size,
    const std::optional<QDateTime> &modified, bool link = false)
{
    RemoteEntry result {name, kind, size, modified, link};
    result.modifiedIsExact = modified.has_value();
    return result;
}

// Wraps entry() for rows with unix facts. It changes its own copy and returns it, so the calls can
// be nested inside a table row.
RemoteEntry withOwnership(
    RemoteEntry entry, std::optional<int> permissions, const QString &owner, const QString &group)
{
    entry.permissions = permissions;
    entry.owner = owner;
    entry.group = group;
    return entry;
}

// Short names for the table. Symbolic links are expected as file with the link flag set, and so
// are lines with a missing or unknown type, there without the flag.
constexpr auto file = RemoteEntry::Kind::file;
constexpr auto directory = RemoteEntry::Kind::directory;

class MachineListingLine : public testing::TestWithParam<LineCase>
{
};

// Compares optionals: both must be empty, or both must hold equal entries. A dropped line
// therefore never matches an entry with blank fields.
TEST_P(MachineListingLine, ParsesFactsAndKeepsTheNameAsSent)
{
    EXPECT_EQ(parseMachineListingLine(GetParam().line), GetParam().entry);
}

// The moment written as 20240307143005 in the listings, in UTC.
const QDateTime march7 = utc(2024, 3, 7, 14, 30, 5);

// The first space ends the facts and the rest is the name: "type=file;size=3; a;b=c d" gives
// "a;b=c d", and three spaces leave two in the name. Modes are octal, so 4750 becomes 04750, while
// 0999 and 17777 leave the permissions unset. An unreadable value costs only its own field. The
// whole line is dropped for cdir, pdir, a dot name, an empty name, a missing separator, a fact
// without a value, or a name that is not valid UTF-8. A slash in a name is kept as sent.
INSTANTIATE_TEST_SUITE_P(Lines, MachineListingLine,
    testing::Values(LineCase {"file", "type=file;size=42;modify=20240307143005;perm=r; notes.txt",
                        entry(u"notes.txt"_s, file, 42, march7)},
        LineCase {"folder", "type=dir;modify=20240307143005; pub",
            entry(u"pub"_s, directory, std::nullopt, march7)},
        // Fact names and type values in any case; facts in any order; unknown facts ignored.
        LineCase {"case", "Modify=20240307143005;UNIX.mode=0755;Type=DIR;Unique=801g4; Pub",
            withOwnership(entry(u"Pub"_s, directory, std::nullopt, march7), 0755, {}, {})},
        // Permissions, owner and group: names before numbers, whatever the order.
        LineCase {"unixNames",
            "type=file;UNIX.uid=1000;UNIX.owner=web;UNIX.gid=33;UNIX.group=www;"
            "UNIX.mode=4750; run.cgi",
            withOwnership(
                entry(u"run.cgi"_s, file, std::nullopt, std::nullopt), 04750, u"web"_s, u"www"_s)},
        LineCase {"unixNumbers", "type=file;unix.mode=0o644;unix.uid=0;unix.gid=33; index.html",
            withOwnership(
                entry(u"index.html"_s, file, std::nullopt, std::nullopt), 0644, u"0"_s, u"33"_s)},
        LineCase {"badUnixFacts", "type=file;unix.mode=0999;unix.uid=-1;unix.gid=x; odd",
            entry(u"odd"_s, file, std::nullopt, std::nullopt)},
        LineCase {"modeTooLarge", "type=file;unix.mode=17777; big mode",
            entry(u"big mode"_s, file, std::nullopt, std::nullopt)},
        // A fact given twice counts as its last value, even one that cannot be read.
        LineCase {"duplicateFacts",
            "type=dir;type=file;size=1;size=2;modify=20240307143005;"
            "modify=bad; twice",
            entry(u"twice"_s, file, 2, std::nullopt)},
        LineCase {"fraction", "type=file;size=0;modify=20240307143005.250; empty",
            entry(u"empty"_s, file, 0, march7)},
        LineCase {"leadingSpaces", "type=file;size=1;modify=20240307143005;   spaced  ",
            entry(u"  spaced  "_s, file, 1, march7)},
        LineCase {"innerSemicolonAndEquals", "type=file;size=3; a;b=c d",
            entry(u"a;b=c d"_s, file, 3, std::nullopt)},
        LineCase {"link", "type=OS.unix=slink:/srv/target;modify=20240307143005; current",
            entry(u"current"_s, file, std::nullopt, march7, true)},
        LineCase {"linkNoTarget", "type=OS.unix=symlink;size=7; latest",
            entry(u"latest"_s, file, 7, std::nullopt, true)},
        LineCase {
            "utf8", "type=file;size=2; \xc3\xbc.txt", entry(u"ü.txt"_s, file, 2, std::nullopt)},
        LineCase {"noFacts", " bare", entry(u"bare"_s, file, std::nullopt, std::nullopt)},
        // Hostile or broken facts: what cannot be read is left out, never guessed.
        LineCase {"missingType", "size=10;modify=20240307143005; untyped",
            entry(u"untyped"_s, file, 10, march7)},
        LineCase {"unknownType", "type=OS.unix=chr-13/29;size=0; tty",
            entry(u"tty"_s, file, 0, std::nullopt)},
        LineCase {"slashInName", "type=file;size=5; ../../etc/passwd",
            entry(u"../../etc/passwd"_s, file, 5, std::nullopt)},
        LineCase {"hugeSize", "type=file;size=99999999999999999999999; big",
            entry(u"big"_s, file, std::nullopt, std::nullopt)},
        LineCase {"negativeSize", "type=file;size=-5; minus",
            entry(u"minus"_s, file, std::nullopt, std::nullopt)},
        LineCase {"signedSize", "type=file;size=+5; plus",
            entry(u"plus"_s, file, std::nullopt, std::nullopt)},
        LineCase {"badMonth", "type=file;modify=20241307143005; month",
            entry(u"month"_s, file, std::nullopt, std::nullopt)},
        LineCase {"shortTime", "type=file;modify=202403071430; minutes",
            entry(u"minutes"_s, file, std::nullopt, std::nullopt)},
        LineCase {"localTimeSuffix", "type=file;modify=20240307143005Z; zoned",
            entry(u"zoned"_s, file, std::nullopt, std::nullopt)},
        LineCase {"thisFolder", "type=cdir;modify=20240307143005; /pub", std::nullopt},
        LineCase {"parentFolder", "type=pdir; ..", std::nullopt},
        LineCase {"dotNames", "type=dir; .", std::nullopt},
        LineCase {"emptyName", "type=file;size=1; ", std::nullopt},
        LineCase {"noSpace", "type=file;size=1;name", std::nullopt},
        LineCase {"factWithoutSemicolon", "type=file size=1", std::nullopt},
        LineCase {"factWithoutValue", "type;size=1; name", std::nullopt},
        LineCase {"invalidUtf8", "type=file; \xff\xfe", std::nullopt}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

// A star marks a fact the server already sends. In "type*;size;modify*;perm;" size is off, so the
// option names every fact that is read, type and modify included, because OPTS MLST replaces the
// whole selection; perm is left out. When the facts read are all starred, or none of them is
// offered, the result is empty and there is nothing to send.
TEST(MachineFacts, SwitchesOnTheFactsReadWhereSomeAreOff)
{
    const struct
    {
        const char *offered;
        QString option;
    } cases[] = {
        {"type*;perm*;size*;modify*;unique*;unix.mode;unix.uid;unix.gid;",
            u"type;size;modify;unix.mode;unix.uid;unix.gid;"_s},
        {"Type*;Size*;Modify*;UNIX.mode*;UNIX.owner*;", {}},
        {"type*;size;modify*;perm;", u"type;size;modify;"_s},
        {"perm;unique;", {}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(machineFactsToSwitchOn(QString::fromLatin1(c.offered)), c.option) << c.offered;
}

// The form is exactly fourteen digits, optionally followed by a dot and at least one digit. The
// rejected values include one digit too few and one too many, 30 February, hour 24, a letter, a
// dot with nothing after it, and a sign in place of a digit.
TEST(MachineTime, ReadsTheMachineFormOnlyAndWritesItBack)
{
    EXPECT_EQ(parseMachineTime("20240307143005"), march7);
    // The fraction is cut off, not rounded: .999 still gives second 0.
    EXPECT_EQ(parseMachineTime("19700101000000.999"), utc(1970, 1, 1, 0, 0, 0));
    for (const char *bad :
        {"", "2024030714300", "202403071430055", "20240230120000", "20240307246000",
            "2024030714300a", "20240307143005.", "20240307143005.x", "+0240307143005"})
        EXPECT_EQ(parseMachineTime(bad), std::nullopt) << bad;
    EXPECT_EQ(machineTime(march7), u"20240307143005"_s);
    // A moment in another zone is written in UTC, to the second.
    EXPECT_EQ(machineTime(march7.toOffsetFromUtc(3600).addMSecs(999)), u"20240307143005"_s);
}

TEST(MachineListingStream, GivesTheLinesOfThePiecesAsTheyComplete)
{
    // Four lines, three entries: cdir gives none. One line ends in a bare LF, and the last has no
    // line end at all.
    const QByteArray listing = "type=cdir; .\r\n"
                               "type=file;size=1;modify=20240307143005; a\r\n"
                               "type=dir; b c\n"
                               "type=file;size=2; last";
    // Pieces of one byte part each CR from its LF and split every fact and name; the full size
    // delivers several lines in a single call. The entries must be the same for every piece size.
    for (qsizetype piece : {qsizetype(1), qsizetype(5), listing.size()}) {
        SCOPED_TRACE(piece);
        MachineListingStream stream;
        QList<RemoteEntry> entries;
        // The last piece is clamped because sliced() must not reach past the end: the listing has
        // 93 bytes, so steps of five finish with a piece of three.
        for (qsizetype at = 0; at < listing.size(); at += piece)
            entries.append(stream.feed(
                QByteArrayView(listing).sliced(at, std::min(piece, listing.size() - at))));
        // The line "last" has no line end, so feed() cannot know that it is complete; finish()
        // must give it.
        entries.append(stream.finish());
        EXPECT_EQ(entries,
            (QList<RemoteEntry> {entry(u"a"_s, file, 1, march7),
                entry(u"b c"_s, directory, std::nullopt, std::nullopt),
                entry(u"last"_s, file, 2, std::nullopt)}));
    }
}

// Owners shared from the line before are the same text, never another reading of its bytes.
TEST(MachineListingStream, OwnersAreReadAsTheirOwnText)
{
    MachineListingStream stream;
    // The third owner is the UTF-8 for "Ã©", the fourth the UTF-8 for "é". Read as Latin-1, the
    // fourth owner's bytes spell exactly the third owner's text, so reuse decided by such a
    // comparison would give d the owner of c.
    QList<RemoteEntry> entries = stream.feed("type=file;unix.owner=web;unix.gid=33; a\r\n"
                                             "type=file;unix.owner=web;unix.gid=33; b\r\n"
                                             "type=file;unix.owner=\xc3\x83\xc2\xa9; c\r\n"
                                             "type=file;unix.owner=\xc3\xa9;unix.gid=34; d\r\n");
    entries.append(stream.finish());
    QStringList owners;
    // Joining both values shows a missing group as well: c has no gid, so it must end in a bare
    // slash and not inherit 33 from the line before.
    for (const RemoteEntry &entry : entries)
        owners.append(entry.owner + u'/' + entry.group);
    EXPECT_EQ(owners, QStringList({u"web/33"_s, u"web/33"_s, u"Ã©/"_s, u"é/34"_s}));
}

} // namespace
