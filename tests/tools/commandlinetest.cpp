/*
 * Checks how a list of words becomes a CommandLine, or no value when the call is refused, and how
 * rates and the usage, help and version texts come out. The larger tests run tables of calls:
 * words() splits a call, parseCommandLine() reads it, and the fields named in the row are
 * compared. Options stand before the host and the command after it; what follows the command is
 * data, apart from a -r directly behind get or put. Refused calls are checked for the empty
 * result, and in one table also for the message handed back. The tests share no state, so their
 * order does not matter.
 */
#include <gtest/gtest.h>

#include "orvanta-ftp/commandline.h"

using namespace Orvanta;
using namespace Orvanta::Tool;
using namespace Qt::StringLiterals;

namespace {

// Splits at spaces and drops empty parts, so an empty text gives an empty list, not one empty
// word. There is no quoting: a word that is empty or holds a space has to reach the parser in a
// list built by hand.
QStringList words(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

TEST(ParseCommandLine, ValidCalls)
{
    // The shortest call shows the defaults: port 21, no user, no password from standard input and
    // times kept.
    const std::optional<CommandLine> plain = parseCommandLine(words(u"example.org ls"_s));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->port, 21);
    EXPECT_EQ(plain->user, QString());
    EXPECT_FALSE(plain->passwordFromStdin);
    EXPECT_EQ(plain->host, u"example.org"_s);
    EXPECT_EQ(plain->command, u"ls"_s);
    EXPECT_TRUE(plain->arguments.isEmpty());
    EXPECT_TRUE(plain->keepTimes);

    // The address ::1 stands without brackets here. Its colons cannot be mistaken for a port,
    // since the port comes from its own option.
    const std::optional<CommandLine> full = parseCommandLine(
        words(u"--user bob --port 2121 --password-stdin ::1 get /remote/a local/b"_s));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->port, 2121);
    EXPECT_EQ(full->user, u"bob"_s);
    EXPECT_TRUE(full->passwordFromStdin);
    EXPECT_EQ(full->host, u"::1"_s);
    EXPECT_EQ(full->command, u"get"_s);
    EXPECT_EQ(full->arguments, (QStringList {u"/remote/a"_s, u"local/b"_s}));
    EXPECT_TRUE(full->keepTimes);
    const std::optional<CommandLine> plainTimes
        = parseCommandLine(words(u"--no-keep-times h put -r local /remote"_s));
    ASSERT_TRUE(plainTimes);
    EXPECT_FALSE(plainTimes->keepTimes);

    // Arguments after the command are data, even when they look like options.
    const std::optional<CommandLine> dashed = parseCommandLine(words(u"h rm --port"_s));
    ASSERT_TRUE(dashed);
    EXPECT_EQ(dashed->arguments, QStringList {u"--port"_s});

    // Calls at the edge of what is accepted, such as the lowest and the highest port. In the last
    // one --help and --version follow the command, so they are the two paths of get and the
    // request stays none.
    for (const char *call : {"h ls dir", "h put a b", "h mv a b", "h rmdir a", "h mkdir a",
             "--port 65535 h ls", "--port 1 h ls", "h get --help --version"}) {
        const std::optional<CommandLine> line = parseCommandLine(words(QString::fromLatin1(call)));
        ASSERT_TRUE(line) << call;
        EXPECT_EQ(line->request, StandardRequest::none) << call;
    }
}

TEST(ParseCommandLine, SecurityAndTrust)
{
    struct Case
    {
        const char *call;
        ConnectionSecurity security;
        QString caFile;
        // Empty when no --pin was given.
        std::optional<CertificateFingerprint> pin;
    };
    // 32 digits twice make 64, the 32 bytes of a SHA-256 fingerprint, here without colons and in
    // lower case.
    const QString digits = u"00112233445566778899aabbccddeeff"_s.repeated(2);
    // The pinned row writes the same bytes with colons and partly in capitals, so it passes only
    // if neither makes a difference to the parser. Its two literals are joined into one call.
    const Case cases[] = {
        {"h ls", ConnectionSecurity::plain, {}, {}},
        {"--tls h ls", ConnectionSecurity::requireTLS, {}, {}},
        {"--implicit-tls --port 990 h ls", ConnectionSecurity::implicitTLS, {}, {}},
        {"--tls --ca-file /etc/my-ca.pem h ls", ConnectionSecurity::requireTLS, u"/etc/my-ca.pem"_s,
            {}},
        {"--tls --pin 00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:"
         "88:99:aa:bb:cc:dd:ee:ff h ls",
            ConnectionSecurity::requireTLS, {}, CertificateFingerprint::fromText(digits)},
    };
    for (const Case &c : cases) {
        const std::optional<CommandLine> line
            = parseCommandLine(words(QString::fromLatin1(c.call)));
        ASSERT_TRUE(line) << c.call;
        EXPECT_EQ(line->security, c.security) << c.call;
        EXPECT_EQ(line->caFile, c.caFile) << c.call;
        // Compares two optionals, so a pin where none is expected fails just as a wrong one does.
        EXPECT_EQ(line->pin, c.pin) << c.call;
    }
}

TEST(ParseCommandLine, SftpByOptionOrAddress)
{
    // The form OpenSSH prints: SHA256: and then base64 without padding. 32 bytes are 256 bits,
    // which at 6 bits a character take 43 characters; the much shorter SHA256:short further down
    // is refused.
    const QString key = u"SHA256:"_s + QString(43, u'A');
    struct Case
    {
        QString call;
        QString host;
        qint64 port;
        QString user;
        QString identity;
        QString knownHosts;
        // Empty without --host-key, which is not the same as holding an empty text.
        std::optional<QString> hostKey;
    };
    // The port falls back to 22 whether the option or the address chose SFTP. The row in capitals
    // shows how an address is read: the scheme's case is ignored, pi%40home is decoded to pi@home,
    // [::1] loses its brackets, and a lone slash at the end is allowed, whereas a path such as
    // /pub is refused below.
    const Case cases[] = {
        {u"--sftp h ls"_s, u"h"_s, 22, {}, {}, {}, {}},
        {u"--sftp --port 2222 --user pi h ls"_s, u"h"_s, 2222, u"pi"_s, {}, {}, {}},
        {u"sftp://h ls"_s, u"h"_s, 22, {}, {}, {}, {}},
        {u"sftp://pi@h:2222 ls"_s, u"h"_s, 2222, u"pi"_s, {}, {}, {}},
        {u"SFTP://pi%40home@[::1]:2200/ ls"_s, u"::1"_s, 2200, u"pi@home"_s, {}, {}, {}},
        {u"--identity /k --known-hosts /kh --host-key "_s + key + u" sftp://h ls"_s, u"h"_s, 22, {},
            u"/k"_s, u"/kh"_s, key},
    };
    for (const Case &c : cases) {
        const std::optional<CommandLine> line = parseCommandLine(words(c.call));
        ASSERT_TRUE(line) << c.call.toStdString();
        EXPECT_EQ(line->protocol, RemoteProtocol::sftp);
        EXPECT_EQ(line->host, c.host) << c.call.toStdString();
        EXPECT_EQ(line->port, c.port) << c.call.toStdString();
        EXPECT_EQ(line->user, c.user) << c.call.toStdString();
        EXPECT_EQ(line->identityFile, c.identity);
        EXPECT_EQ(line->knownHostsFile, c.knownHosts);
        EXPECT_EQ(line->hostKey, c.hostKey);
    }
    EXPECT_EQ(parseCommandLine(words(u"h ls"_s))->protocol, RemoteProtocol::ftp);
    // Settings of the other protocol, and an address and options that disagree, are refused.
    for (const QString &call :
        {u"--sftp --tls h ls"_s, u"--sftp --tls --pin 00 h ls"_s, u"--identity /k h ls"_s,
            u"--host-key "_s + key + u" h ls"_s, u"--known-hosts /kh h ls"_s,
            u"--sftp --host-key SHA256:short h ls"_s, u"--sftp --host-key MD5:aa h ls"_s,
            u"--user pi sftp://ann@h ls"_s, u"--port 22 sftp://h:2222 ls"_s, u"sftp://h:0 ls"_s,
            u"sftp://h:x ls"_s, u"sftp://@h ls"_s, u"sftp:// ls"_s, u"sftp://h/pub ls"_s,
            u"--sftp --identity= h ls"_s})
        EXPECT_FALSE(parseCommandLine(words(call))) << call.toStdString();
}

TEST(ParseCommandLine, HelpAndVersionAreRequestsOfTheirOwn)
{
    struct Case
    {
        const char *call;
        StandardRequest request;
    };
    // Neither request needs a host or a command, though help may stand beside them. Help wins over
    // version even when it comes second.
    const Case cases[] = {
        {"--help", StandardRequest::help},
        {"--version", StandardRequest::version},
        {"--version --help", StandardRequest::help},
        {"--help h ls", StandardRequest::help},
        {"--port 2121 --version", StandardRequest::version},
    };
    for (const Case &c : cases) {
        const std::optional<CommandLine> line
            = parseCommandLine(words(QString::fromLatin1(c.call)));
        ASSERT_TRUE(line) << c.call;
        EXPECT_EQ(line->request, c.request) << c.call;
    }
    // Asking for help does not excuse the rest of the line: an unknown option still refuses the
    // call.
    EXPECT_FALSE(parseCommandLine(words(u"--help --bogus"_s)));
}

TEST(ParseCommandLine, Sync)
{
    struct Case
    {
        const char *call;
        SyncDirection direction;
        bool deletes;
        bool dryRun;
        // 4 when --parallel is not given.
        int parallel;
        // Has a default so that rows without --compare can leave it out.
        bool compareContents = false;
    };
    // Without --direction the call uploads, and --compare times spells out what holds without the
    // option.
    const Case cases[] = {
        {"h sync site /www", SyncDirection::upload, false, false, 4},
        {"--direction down --delete --parallel 8 h sync site /www", SyncDirection::download, true,
            false, 8},
        {"--dry-run --direction up h sync site /www", SyncDirection::upload, false, true, 4},
        {"--compare content h sync site /www", SyncDirection::upload, false, false, 4, true},
        {"--compare times h sync site /www", SyncDirection::upload, false, false, 4, false},
    };
    for (const Case &c : cases) {
        const std::optional<CommandLine> line
            = parseCommandLine(words(QString::fromLatin1(c.call)));
        ASSERT_TRUE(line) << c.call;
        EXPECT_EQ(line->command, u"sync"_s) << c.call;
        // The local folder comes first and the remote one second, whatever the direction: the row
        // with --direction down keeps this order too.
        EXPECT_EQ(line->arguments, QStringList({u"site"_s, u"/www"_s})) << c.call;
        EXPECT_EQ(line->direction, c.direction) << c.call;
        EXPECT_EQ(line->deleteOnlyOnDestination, c.deletes) << c.call;
        EXPECT_EQ(line->dryRun, c.dryRun) << c.call;
        EXPECT_EQ(line->parallel, c.parallel) << c.call;
        EXPECT_EQ(line->compareContents, c.compareContents) << c.call;
    }
}

TEST(ParseCommandLine, FolderTransfers)
{
    using Answer = TransferBatch::ConflictAnswer;
    struct Case
    {
        const char *call;
        bool recursive;
        QStringList arguments;
        int parallel;
        // Stays at skip unless --existing says otherwise.
        Answer existing;
        // In bytes a second; 0 when --limit-rate is absent.
        qint64 limitRate;
    };
    // Only a -r right after the command is the switch. In "get -r /-r b" the second one belongs to
    // a path, and in "get a -r" it is the local path, so that call is not recursive. 500K is 500 *
    // 1024 = 512000 bytes a second, and 10M is 10 << 20 = 10485760.
    const Case cases[] = {
        {"h get -r /pub/a b", true, {u"/pub/a"_s, u"b"_s}, 4, Answer::skip, 0},
        {"--parallel 10 --existing resume --limit-rate 500K h put -r a /b", true, {u"a"_s, u"/b"_s},
            10, Answer::resume, 500 * 1024},
        {"--parallel 1 --existing replace h get -r /-r b", true, {u"/-r"_s, u"b"_s}, 1,
            Answer::replace, 0},
        {"--existing skip h get -r / b", true, {u"/"_s, u"b"_s}, 4, Answer::skip, 0},
        // A single file may be limited too; "-r" after the paths is a path.
        {"--limit-rate 10M h get a -r", false, {u"a"_s, u"-r"_s}, 4, Answer::skip, 10 << 20},
    };
    for (const Case &c : cases) {
        const std::optional<CommandLine> line
            = parseCommandLine(words(QString::fromLatin1(c.call)));
        ASSERT_TRUE(line) << c.call;
        EXPECT_EQ(line->recursive, c.recursive) << c.call;
        EXPECT_EQ(line->arguments, c.arguments) << c.call;
        EXPECT_EQ(line->parallel, c.parallel) << c.call;
        EXPECT_EQ(line->existing, c.existing) << c.call;
        EXPECT_EQ(line->limitRate, c.limitRate) << c.call;
    }

    // Each refusal says what is wrong, quoting the value.
    const std::pair<const char *, const char *> refused[] = {
        {"--parallel 0 h get -r a b",
            "--parallel takes a number of files from 1 to 10, not \u201c0\u201d"},
        {"--parallel 11 h get -r a b",
            "--parallel takes a number of files from 1 to 10, not \u201c11\u201d"},
        {"--parallel four h get -r a b",
            "--parallel takes a number of files from 1 to 10, not \u201cfour\u201d"},
        {"--existing overwrite h get -r a b",
            "--existing takes skip, replace or resume, not \u201coverwrite\u201d"},
        {"--limit-rate 10MB h get -r a b",
            "--limit-rate takes bytes a second, with K, M or G for "
            "1024, 1024\u00b2 or 1024\u00b3 (500K, 10M), not \u201c10MB\u201d"},
        {"--parallel 2 h get a b", "--parallel is for get -r, put -r and sync"},
        {"h get -r pub b",
            "get -r, put -r and sync take the remote folder from the root, starting with "
            "\u201c/\u201d"},
        {"h put -r /a b",
            "get -r, put -r and sync take the remote folder from the root, starting with "
            "\u201c/\u201d"},
        {"h sync site pub",
            "get -r, put -r and sync take the remote folder from the root, starting with "
            "\u201c/\u201d"},
        {"--existing replace h put a b", "--existing is for get -r and put -r"},
        {"--existing replace h sync a /b", "--existing is for get -r and put -r"},
        {"--direction sideways h sync a /b",
            "--direction takes up or down, not \u201csideways\u201d"},
        {"--compare checksum h sync a /b",
            "--compare takes times or content, not \u201cchecksum\u201d"},
        {"--dry-run h put -r a /b", "--direction, --compare, --delete and --dry-run are for sync"},
        {"--delete h get -r /a b", "--direction, --compare, --delete and --dry-run are for sync"},
        {"--compare content h ls", "--direction, --compare, --delete and --dry-run are for sync"},
    };
    for (const auto &[call, message] : refused) {
        // New for each row, so a message left by the row before cannot pass for this one's. The
        // parameter is optional, as the calls elsewhere without it show.
        QString problem;
        EXPECT_FALSE(parseCommandLine(words(QString::fromLatin1(call)), &problem)) << call;
        // toStdString() gives UTF-8, so the curly quotes and superscripts of the expected text
        // have to match byte for byte.
        EXPECT_EQ(problem.toStdString(), message) << call;
    }
    // Behind -r, get wants two folders, no fewer and no more, and ls and mv do not accept it.
    for (const char *call :
        {"h get -r a", "h get -r a b c", "h put -r", "h ls -r a", "h mv -r a b"})
        EXPECT_FALSE(parseCommandLine(words(QString::fromLatin1(call)))) << call;
}

TEST(ParseRate, CurlNotation)
{
    // The units go up in steps of 1024, and a small k counts as K. Fractions are scaled before
    // they become bytes: 1.5G is 1.5 * 2^30, the same as 3 * 2^29 = 1610612736, and 0.5K is 512.
    const std::pair<const char *, qint64> valid[] = {
        {"1", 1},
        {"2048", 2048},
        {"500K", 500 * 1024},
        {"500k", 500 * 1024},
        {"10M", 10 << 20},
        {"1.5G", qint64(3) << 29},
        {"0.5K", 512},
    };
    for (const auto &[text, rate] : valid)
        EXPECT_EQ(parseRate(QString::fromLatin1(text)), rate) << text;
    // Less than one byte a second is refused, so a parsed rate cannot be mistaken for the 0 of an
    // absent limit. A point needs digits on both sides; spaces, a minus sign and exponents do not
    // pass. The last value is too large: 99999999999 * 2^30 is about 1.07e20, beyond the 9.22e18 a
    // qint64 can hold. These texts go straight to parseRate(), since words() would cut "10 M" in
    // two.
    for (const char *text : {"", "0", "0.5", "0K", "K", "10MB", "10 M", " 10M", "-5K", "1e3", "1.",
             ".5M", "1.5.2M", "10T", "99999999999G"})
        EXPECT_EQ(parseRate(QString::fromLatin1(text)), std::nullopt) << text;
}

TEST(CommandLineTexts, UsageAndHelpComeFromTheOptionTable)
{
    // The whole text is pinned, so a new option or command has to be entered here as well. The
    // literals are joined as they stand: a line of the output ends only at a \n, not where a
    // literal does.
    EXPECT_EQ(usageText().toStdString(),
        "usage: orvanta-ftp [--port N] [--user NAME] [--password-stdin] [--tls] [--implicit-tls] "
        "[--ca-file FILE] [--pin FINGERPRINT] [--parallel N] [--existing WHAT] "
        "[--direction up|down] [--compare times|content] [--delete] [--dry-run] [--limit-rate "
        "RATE] [--no-keep-times] [--sftp] [--identity "
        "FILE] [--known-hosts FILE] [--host-key FINGERPRINT] "
        "HOST COMMAND [ARGS]\n"
        "  ls [DIR]            list DIR (CWD, then MLSD or LIST) or the login directory\n"
        "  get REMOTE LOCAL    download\n"
        "  put LOCAL REMOTE    upload\n"
        "  get -r REMOTE_DIR LOCAL_DIR  download a folder\n"
        "  put -r LOCAL_DIR REMOTE_DIR  upload a folder\n"
        "  sync LOCAL_DIR REMOTE_DIR  synchronise a folder\n"
        "  mv OLD NEW          rename\n"
        "  rm PATH | rmdir PATH | mkdir PATH\n");
    const QString help = helpText(programDescription());
    EXPECT_TRUE(help.startsWith(usageText())) << help.toStdString();
    // The name is looked for at the start of an indented line, because the usage text at the top
    // of the help would already satisfy a search for the bare name. Reading names.first() requires
    // every option in the table to have at least one name.
    for (const OptionDescription &option : allOptions(programDescription())) {
        const QString name = u"--"_s + option.names.first();
        EXPECT_TRUE(help.contains(u"\n  "_s + name)) << name.toStdString();
        EXPECT_TRUE(help.contains(option.description)) << name.toStdString();
    }
    // The expected version is a macro that has to expand to a plain string literal, or
    // QStringLiteral cannot take it.
    EXPECT_EQ(projectVersion(), QStringLiteral(ORVANTA_TEST_VERSION));
    EXPECT_EQ(versionText(programDescription()), u"orvanta-ftp "_s + projectVersion() + u'\n');
}

TEST(ParseCommandLine, UsageErrors)
{
    // Held as std::string because some rows are put together at run time and must own their text.
    // An option with a value takes the next word: in "--port h ls" the h is no number, and in
    // "--tls --ca-file h ls" it becomes the file, which leaves ls as the host and no command. The
    // pins of 63 a's and of 64 g's test length and digits separately, while 64 a's are well formed
    // but come without TLS. Port 65536 is one past the highest.
    const std::string calls[] = {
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
        "--password-stdin=yes h ls",
        "-x h ls",
        "--tls --implicit-tls h ls",
        "--pin AB h ls",
        "--tls --pin AB h ls",
        "--tls --pin " + std::string(63, 'a') + " h ls",
        "--tls --pin " + std::string(64, 'g') + " h ls",
        "--tls --ca-file h ls",
        "--ca-file ca.pem h ls",
        "--pin " + std::string(64, 'a') + " h ls",
    };
    for (const std::string &call : calls)
        EXPECT_FALSE(parseCommandLine(words(QString::fromStdString(call)))) << call;
    // Built as a list because words() would drop the empty word, and ls would then be read as the
    // host.
    EXPECT_FALSE(parseCommandLine({QString(), u"ls"_s})); // an empty host
}

} // namespace
