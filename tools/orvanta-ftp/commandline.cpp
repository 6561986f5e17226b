/*
 * Turns the arguments of orvanta-ftp into a checked CommandLine, and holds the description that
 * the parser, the usage text and the manual page share. parseCommandLine answers standard requests
 * first, then reads the option values, the server's address and the command, and at the end
 * refuses options that do not belong to that command. A refusal is an empty optional; some
 * refusals also explain themselves through the problem string. No connection is made and no file
 * is opened here.
 */
#include "orvanta-ftp/commandline.h"

#include <QCommandLineParser>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include "common/textrules.h"

using namespace Qt::StringLiterals;

namespace Orvanta::Tool {

namespace {

// How many arguments a command takes, both bounds included, counted after the command itself and a
// leading "-r" are taken away.
struct Arity
{
    qsizetype least;
    qsizetype most;
};

// The recursive forms have keys of their own, "get -r" and "put -r", which parseCommandLine builds
// before it looks them up. A command without an entry is refused, so a new command needs one here
// as well as in the description.
const QHash<QString, Arity> &commandArities()
{
    // Has to be one shared table: the caller compares an iterator from one call with the end from
    // another, which is valid only within the same hash.
    static const QHash<QString, Arity> arities = {
        {u"ls"_s, {0, 1}},
        {u"get"_s, {2, 2}},
        {u"put"_s, {2, 2}},
        {u"get -r"_s, {2, 2}},
        {u"put -r"_s, {2, 2}},
        {u"sync"_s, {2, 2}},
        {u"mv"_s, {2, 2}},
        {u"rm"_s, {1, 1}},
        {u"rmdir"_s, {1, 1}},
        {u"mkdir"_s, {1, 1}},
    };
    return arities;
}

// The option names written here are the ones parseCommandLine asks for by text, and nothing but
// the spelling ties the two together. Limits and defaults named in the help, such as 1 to 10 for
// --parallel, are enforced there as well, so a change has to be made in both places.
ProgramDescription makeDescription()
{
    ProgramDescription program;
    program.name = u"orvanta-ftp"_s;
    program.summary = u"run one FTP or SFTP command against a server"_s;
    program.arguments = u"HOST COMMAND [ARGS]"_s;
    program.description = {
        u"orvanta-ftp connects to the FTP server HOST, logs in, runs one COMMAND and quits. "
        "It speaks FTP in passive mode with binary transfers, over the same engine as "
        "the Orvanta desktop application: plain FTP unless --tls or --implicit-tls is given, "
        "SFTP over SSH with --sftp or a HOST written sftp://[USER@]HOST[:PORT]."_s,
        u"With TLS the login and every file are encrypted, and the server's certificate must "
        "be vouched for by one of the system's trusted authorities (or one in --ca-file) and "
        "name HOST, or be exactly the one given with --pin. When it is not trusted, nothing of "
        "the login is sent and the failure gives the reason and the certificate's SHA-256 "
        "fingerprint, which can be checked and passed to --pin. A server that refuses TLS is "
        "never used without it."_s,
        u"Over SFTP the server's host key must be held by ~/.ssh/known_hosts (or the "
        "--known-hosts FILE instead), /etc/ssh/ssh_known_hosts or Orvanta's own known-hosts "
        "file, in OpenSSH's format, or be the one given with --host-key; ~/.ssh/config is "
        "read as ssh reads it. An unknown key fails with \"Host key not trusted:\", its type "
        "and its SHA256 fingerprint, which can be checked and passed to --host-key; a key that "
        "differs from a known one fails with \"Host key changed:\" and both fingerprints, "
        "whatever --host-key says. Either way nothing of the login is sent. The login tries the "
        "agent (SSH_AUTH_SOCK), the --identity key or the default keys, then the password; "
        "--password-stdin gives the password or an encrypted key's passphrase."_s,
        u"A listing is written to standard output, one entry per line: \"d\" for a directory "
        "or \"-\" for a file, the size in bytes or \"-\", the modification time in local time "
        "(ISO 8601) or \"-\", and the name. A failure is written to standard error. Control "
        "characters in names and in the server's messages are written as \\xNN and a "
        "backslash as \\\\, so that a server cannot drive the terminal. While a file is "
        "transferred, a progress bar is drawn on standard error when that is a terminal."_s,
        u"A downloaded file gets the server's modification time (MDTM over FTP, where the "
        "server offers it), and an uploaded file keeps its own on the server (MFMT over FTP, "
        "where the server offers it, or the attributes over SFTP), unless --no-keep-times is "
        "given. A time that cannot be kept never fails the transfer: get and put then say so "
        "on standard error, get -r and put -r in their summary; where the server gives no "
        "time, the local file keeps the time it was written at."_s,
        u"get -r and put -r end with a summary on standard error: the files and bytes moved, "
        "the files skipped and those that failed or were refused, each with its reason. On "
        "a terminal a progress line shows the files and bytes done so far. On SIGINT "
        "(Ctrl+C) the running files are stopped, their partly written copies removed, the "
        "summary printed, and the program ends as interrupted by that signal."_s,
        u"Every argument is checked before the connection is made: an argument that cannot "
        "be sent (a carriage return, a line feed or a NUL in a path, the user name or the "
        "password, or a password that is not UTF-8) is refused without connecting."_s,
    };
    // Names, the placeholder of the value, and the help text. Options with an empty placeholder
    // are plain switches, which parseCommandLine reads with isSet alone; those with one are also
    // read with value().
    program.options = {
        {{u"port"_s}, u"N"_s, u"the server's port, 21 (22 for SFTP) unless given"_s},
        {{u"user"_s}, u"NAME"_s, u"the user name to log in with, empty unless given"_s},
        {{u"password-stdin"_s}, {},
            u"read the password (or, over SFTP, an encrypted key's passphrase) from the first "
            "line of standard input"_s},
        {{u"tls"_s}, {},
            u"require TLS: AUTH TLS before the login, and every data connection "
            "encrypted"_s},
        {{u"implicit-tls"_s}, {}, u"speak TLS from the first byte (usually port 990)"_s},
        {{u"ca-file"_s}, u"FILE"_s,
            u"also trust the authorities or the certificate in the PEM file FILE"_s},
        {{u"pin"_s}, u"FINGERPRINT"_s,
            u"trust exactly the certificate with this SHA-256 fingerprint (64 hex digits; "
            "colons and case are ignored)"_s},
        {{u"parallel"_s}, u"N"_s,
            u"get -r, put -r and sync: transfer N files at the same time, each on a connection of "
            "its own (1 to 10, 4 unless given), and list up to N of the server's folders at the "
            "same time while walking"_s},
        {{u"existing"_s}, u"WHAT"_s,
            u"get -r and put -r: what to do with a file that exists at its destination: skip "
            "(unless given), replace, or resume (continue a shorter one where the server can, "
            "skip the others)"_s},
        {{u"direction"_s}, u"up|down"_s,
            u"sync: up makes REMOTE_DIR like LOCAL_DIR (unless given), down the other way"_s},
        {{u"compare"_s}, u"times|content"_s,
            u"sync: compare files by size and modification time (unless given), or by size "
            "and content, hashed by the server (HASH or XSHA256 over FTP, the check-file "
            "extension over SFTP) and here"_s},
        {{u"delete"_s}, {},
            u"sync: delete what is only on the destination; without it nothing is deleted"_s},
        {{u"dry-run"_s}, {}, u"sync: print what would be done, and change nothing"_s},
        {{u"limit-rate"_s}, u"RATE"_s,
            u"move at most RATE bytes a second, all files together; K, M and G multiply by "
            "1024 (500K, 10M)"_s},
        {{u"no-keep-times"_s}, {},
            u"get, put, get -r, put -r and sync: leave each file with the time it was written "
            "at; without it a downloaded file gets the server's modification time, and an "
            "uploaded file keeps its own where the server can set it (MFMT over FTP)"_s},
        {{u"sftp"_s}, {}, u"speak SFTP over SSH instead of FTP"_s},
        {{u"identity"_s}, u"FILE"_s,
            u"SFTP: offer the private key in FILE after the agent's keys"_s},
        {{u"known-hosts"_s}, u"FILE"_s,
            u"SFTP: read the trusted host keys from FILE instead of ~/.ssh/known_hosts"_s},
        {{u"host-key"_s}, u"FINGERPRINT"_s,
            u"SFTP: trust the host key with this SHA256: fingerprint for this run"_s},
    };
    // Meant for readers: arguments are counted by commandArities, so a changed call form has to be
    // changed there too. One entry may cover several commands, as the last one does for rm, rmdir
    // and mkdir.
    program.commands = {
        {u"ls [DIR]"_s, u"list DIR (CWD, then MLSD or LIST) or the login directory"_s,
            u"One line per entry: \"d\" or \"-\", the size, the modification time in local "
            "time (ISO 8601 with seconds: exact where the server offers MLSD, otherwise to the "
            "minute or the day its listing gives) and the name, control characters escaped."_s},
        {u"get REMOTE LOCAL"_s, u"download"_s,
            u"The file REMOTE is written to LOCAL; a file already at LOCAL is replaced only "
            "once the download is complete."_s},
        {u"put LOCAL REMOTE"_s, u"upload"_s, {}},
        {u"get -r REMOTE_DIR LOCAL_DIR"_s, u"download a folder"_s,
            u"Everything in the folder REMOTE_DIR (a path from the root, starting with \"/\"), "
            "with all its folders, is downloaded into LOCAL_DIR, which is made when missing. Names "
            "from the server are used only as "
            "one path segment each: a name that is \".\" or \"..\" or holds a \"/\", a NUL or a "
            "line break is refused, and nothing is written outside LOCAL_DIR. Symbolic links "
            "are never followed, on the server or here; a link where a folder or file would "
            "be written refuses it. Trees deeper than 64 folders or holding more than "
            "1,000,000 entries are refused. A file that exists is handled as --existing says; "
            "a new or replaced file is written beside its destination and takes its place "
            "only once it is complete."_s},
        {u"put -r LOCAL_DIR REMOTE_DIR"_s, u"upload a folder"_s,
            u"Everything in the folder LOCAL_DIR, with all its folders, is uploaded into "
            "REMOTE_DIR (from the root, as for get -r), which is made when missing, with the "
            "same rules as get -r. Special "
            "files (devices, sockets, pipes) are skipped."_s},
        {u"sync LOCAL_DIR REMOTE_DIR"_s, u"synchronise a folder"_s,
            u"Both folders are walked with the rules of get -r (REMOTE_DIR from the root) and "
            "each file is compared by size and modification time: to the second where the "
            "server gives exact times (MLSD, SFTP), and where it lists times only to the minute, "
            "times within a minute count as the same. With --compare content, files of the "
            "same size are compared by their SHA-256 hashes, the server's from HASH or XSHA256 "
            "(FTP) or the check-file extension (SFTP), and are unchanged exactly when the "
            "hashes match; times then tell only which side is newer. A server that offers none "
            "of these makes the run stop before anything is transferred, saying so: nothing "
            "is downloaded to compare. New files and changed ones (the source newer, or another "
            "size at the same time) are transferred, --parallel at a time. A destination file that "
            "is newer and differs is a conflict and left alone; one newer with the same size is "
            "taken as an earlier copy. A name that differs only in case from one on the other "
            "side, and a folder where the other side has a file, are reported and left alone "
            "with all below them. What is only on the destination is deleted only with "
            "--delete. With --dry-run the plan is printed on standard output, one line each: "
            "\"+ PATH\" new, \"~ PATH\" changed, \"- PATH\" would be deleted, \"= PATH\" "
            "only on the destination and kept, \"! PATH: why\" a conflict or clash; then the "
            "counts and how the files were compared, with the tolerance for times. A run prints "
            "its summary on standard error."_s},
        {u"mv OLD NEW"_s, u"rename"_s, {}},
        {u"rm PATH | rmdir PATH | mkdir PATH"_s, {},
            u"rm removes the file PATH, rmdir removes the directory PATH, mkdir makes the "
            "directory PATH."_s},
    };
    program.exitStatuses = {
        {u"0"_s, u"the command succeeded, or --help or --version was given"_s, {}},
        {u"1"_s,
            u"the command failed: no connection, a refused login, a refusal by the server, "
            "a local file that cannot be read or written, or an argument that cannot be sent; "
            "for get -r and put -r, any file failed or any name was refused"_s,
            {}},
        {u"2"_s, u"the command line is not a valid call; the usage is printed"_s, {}},
    };
    program.files = {
        {u"LOCAL"_s,
            u"the only local files orvanta-ftp reads or writes are the ones named on its "
            "command line (LOCAL and the --ca-file FILE), and for SFTP the ones ssh reads; it "
            "does not read Orvanta's site file or secret store"_s,
            {}},
        {u"~/.ssh/known_hosts, /etc/ssh/ssh_known_hosts, ~/.ssh/config, ~/.ssh/id_*"_s,
            u"read for SFTP as ssh reads them; never written"_s, {}},
        {u"$XDG_DATA_HOME/Orvanta/known_hosts"_s,
            u"the host keys trusted in Orvanta, read for SFTP; never written"_s, {}},
    };
    program.examples = {
        {u"orvanta-ftp --user alice --password-stdin ftp.example.org get notes.txt n.txt "
         "< pw.txt"_s,
            u"downloads notes.txt as alice, with the password on the first line of pw.txt"_s, {}},
        {u"orvanta-ftp --port 2121 ftp.example.org ls pub"_s,
            u"lists the directory pub of the server on port 2121"_s, {}},
        {u"orvanta-ftp --tls --pin 3A:F1:...:09 nas.local ls"_s,
            u"lists the login directory over TLS, trusting the NAS's own certificate"_s, {}},
        {u"orvanta-ftp --user alice --password-stdin --parallel 8 --existing replace "
         "ftp.example.org get -r /pub/photos photos < pw.txt"_s,
            u"downloads the folder /pub/photos into photos, eight files at a time, replacing "
            "the files that are there"_s,
            {}},
        {u"orvanta-ftp sftp://pi@raspberrypi.local ls"_s,
            u"lists pi's home folder over SFTP, logging in with the agent or the default keys"_s,
            {}},
    };
    program.seeAlso = {u"orvanta(1)"_s, u"ssh(1)"_s, u"ssh-keygen(1)"_s};
    return program;
}

/// "sftp://[user@]host[:port]" into its parts; false when it is not such a text. An IPv6
/// address is written in brackets.
bool parseSftpAddress(
    const QString &text, QString &user, QString &host, std::optional<qint64> &port)
{
    const QString scheme = u"sftp://"_s;
    if (!text.startsWith(scheme, Qt::CaseInsensitive))
        return false;
    QString rest = text.mid(scheme.size());
    if (rest.endsWith(u'/'))
        rest.chop(1);
    // The last "@" divides user from host, so "a@b@nas" gives the user a@b. Percent escapes are
    // decoded after the split, so "a%40b@nas" gives the same user.
    const qsizetype at = rest.lastIndexOf(u'@');
    if (at >= 0) {
        user = QUrl::fromPercentEncoding(rest.left(at).toUtf8());
        rest = rest.mid(at + 1);
    }
    // Where the colon before the port stands, or -1 when the address names no port and the output
    // stays unset.
    qsizetype portAt = -1;
    // Inside brackets colons belong to the address, so the port is looked for only after the
    // closing one.
    if (rest.startsWith(u'[')) {
        const qsizetype close = rest.indexOf(u']');
        if (close < 0)
            return false;
        host = rest.mid(1, close - 1);
        // After the bracket there may be nothing or a colon; any other text, as in "[::1]x", makes
        // the address invalid.
        if (close + 1 < rest.size()) {
            if (rest.at(close + 1) != u':')
                return false;
            portAt = close + 1;
        }
    } else {
        // Without brackets the first colon starts the port. A bare "::1" therefore has an empty
        // host and is refused.
        portAt = rest.indexOf(u':');
        host = portAt < 0 ? rest : rest.left(portAt);
    }
    if (portAt >= 0) {
        const std::optional<qint64> number = parseDecimalInteger(rest.mid(portAt + 1));
        if (!number || *number < 1 || *number > 65535)
            return false;
        port = number;
    }
    return !host.isEmpty() && !host.contains(u'/') && (at < 0 || !user.isEmpty());
}

} // namespace

// A SHA-256 hash has 32 bytes, or 256 bits; at 6 bits a character, base64 needs 43 characters, and
// the closing "=" is left off as OpenSSH does. The prefix must be in capitals.
bool isHostKeyFingerprint(const QString &text)
{
    static const QRegularExpression pattern(u"^SHA256:[A-Za-z0-9+/]{43}$"_s);
    return pattern.match(text).hasMatch();
}

// Returns a reference to an object that lives until the program ends; the manual page helper keeps
// its address after the call, which a returned copy would not allow.
const ProgramDescription &programDescription()
{
    static const ProgramDescription program = makeDescription();
    return program;
}

QString usageText()
{
    // The qualified name reaches the shared formatter of the outer namespace, which lays out the
    // description given to it.
    return Orvanta::usageText(programDescription());
}

// Reads a number with an optional fraction and unit: "500K" is 500 × 1024 = 512000 bytes a second,
// "1.5k" is 1536. Signs, blanks and longer units such as "KB" do not match the pattern and give no
// value.
std::optional<qint64> parseRate(const QString &text)
{
    static const QRegularExpression form(u"^([0-9]+(?:\\.[0-9]+)?)([KkMmGg]?)$"_s);
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString unit = match.captured(2).toUpper();
    // The unit was put in capitals, so k and K mean the same; without a unit the number counts
    // bytes.
    const double scale = unit == u"K" ? 1024.0
        : unit == u"M"                ? 1024.0 * 1024
        : unit == u"G"                ? 1024.0 * 1024 * 1024
                                      : 1.0;
    // The range is tested after scaling, so "0.5K" is accepted as 512 while "0.5" is less than one
    // byte and refused.
    const double rate = match.captured(1).toDouble() * scale;
    // A limit beyond an exabyte a second is no limit: refused rather than overflowing.
    if (rate < 1.0 || rate > 1e18)
        return std::nullopt;
    // The upper bound of 1e18 lies below the largest qint64, about 9.2e18, so the conversion
    // cannot overflow. It drops the fraction: "1.5" becomes 1.
    return qint64(rate);
}

// Takes the arguments without the program's name. The problem pointer may be null, and it is
// written only by the refusals that go through refuse(); the others return an empty optional and
// leave the string untouched, so callers must judge by the result and not by the text.
std::optional<CommandLine> parseCommandLine(const QStringList &arguments, QString *problem)
{
    // Lets a check store its message and leave the function in one return statement.
    const auto refuse = [problem](const QString &text) -> std::optional<CommandLine> {
        if (problem)
            *problem = text;
        return std::nullopt;
    };
    QCommandLineParser parser;
    // QCommandLineParser takes the first entry for the program's name and skips it, so one is put
    // in front; without it the first real argument would be lost.
    if (!parseArguments(parser, programDescription(), QStringList {u"orvanta-ftp"_s} + arguments))
        return std::nullopt;
    CommandLine line;
    // Answered before anything else is checked, so that a request such as --help needs neither
    // HOST nor COMMAND. The other fields of the returned line keep their defaults.
    line.request = standardRequest(parser);
    if (line.request != StandardRequest::none)
        return line;
    // Stays empty until the protocol is known: the default depends on it, and an address that
    // names a port must be able to tell whether --port was given too.
    std::optional<qint64> port;
    if (parser.isSet(u"port"_s)) {
        port = parseDecimalInteger(parser.value(u"port"_s));
        if (!port || *port < 1 || *port > 65535)
            return std::nullopt;
    }
    line.user = parser.value(u"user"_s);
    line.passwordFromStdin = parser.isSet(u"password-stdin"_s);
    const bool explicitTls = parser.isSet(u"tls"_s);
    const bool implicitTls = parser.isSet(u"implicit-tls"_s);
    // The two switches ask for different ways to start TLS, so giving both is refused and neither
    // one wins by its place.
    if (explicitTls && implicitTls)
        return std::nullopt;
    if (explicitTls)
        line.security = ConnectionSecurity::requireTLS;
    if (implicitTls)
        line.security = ConnectionSecurity::implicitTLS;
    // Trust settings without TLS would be silently meaningless.
    const bool trustGiven = parser.isSet(u"ca-file"_s) || parser.isSet(u"pin"_s);
    // The security has been changed only by the two switches above, so plain at this point means
    // that neither was given.
    if (trustGiven && line.security == ConnectionSecurity::plain)
        return std::nullopt;
    line.caFile = parser.value(u"ca-file"_s);
    // An option can be given with an empty value, as in "--ca-file="; it would look the same as an
    // option that is absent, so it is refused.
    if (parser.isSet(u"ca-file"_s) && line.caFile.isEmpty())
        return std::nullopt;
    if (parser.isSet(u"pin"_s)) {
        // A fingerprint that cannot be read ends the parse; carrying on would leave the pin empty,
        // as if none had been asked for.
        line.pin = CertificateFingerprint::fromText(parser.value(u"pin"_s));
        if (!line.pin)
            return std::nullopt;
    }
    if (parser.isSet(u"parallel"_s)) {
        const std::optional<qint64> count = parseDecimalInteger(parser.value(u"parallel"_s));
        // The range check comes before the conversion to int below, so no digits can be lost in
        // it.
        if (!count || *count < 1 || *count > 10)
            return refuse(
                u"--parallel takes a number of files from 1 to 10, not \u201c%1\u201d"_s.arg(
                    parser.value(u"parallel"_s)));
        line.parallel = int(*count);
    }
    if (parser.isSet(u"existing"_s)) {
        const QString answer = parser.value(u"existing"_s);
        if (answer == u"skip")
            line.existing = TransferBatch::ConflictAnswer::skip;
        else if (answer == u"replace")
            line.existing = TransferBatch::ConflictAnswer::replace;
        else if (answer == u"resume")
            line.existing = TransferBatch::ConflictAnswer::resume;
        else
            return refuse(
                u"--existing takes skip, replace or resume, not \u201c%1\u201d"_s.arg(answer));
    }
    if (parser.isSet(u"limit-rate"_s)) {
        const std::optional<qint64> rate = parseRate(parser.value(u"limit-rate"_s));
        if (!rate)
            return refuse(u"--limit-rate takes bytes a second, with K, M or G for 1024, "
                          "1024\u00b2 or 1024\u00b3 (500K, 10M), not \u201c%1\u201d"_s.arg(
                              parser.value(u"limit-rate"_s)));
        line.limitRate = *rate;
    }
    if (parser.isSet(u"direction"_s)) {
        const QString direction = parser.value(u"direction"_s);
        if (direction == u"up")
            line.direction = SyncDirection::upload;
        else if (direction == u"down")
            line.direction = SyncDirection::download;
        else
            return refuse(u"--direction takes up or down, not \u201c%1\u201d"_s.arg(direction));
    }
    if (parser.isSet(u"compare"_s)) {
        const QString compare = parser.value(u"compare"_s);
        if (compare != u"times" && compare != u"content")
            return refuse(u"--compare takes times or content, not \u201c%1\u201d"_s.arg(compare));
        // Just two words can get here, so anything that is not "content" is "times".
        line.compareContents = compare == u"content";
    }
    // The switch is worded as a denial and the field as a permission, so the value is turned
    // round: times are kept unless the option is there.
    line.keepTimes = !parser.isSet(u"no-keep-times"_s);
    line.deleteOnlyOnDestination = parser.isSet(u"delete"_s);
    line.dryRun = parser.isSet(u"dry-run"_s);
    const QStringList positional = parser.positionalArguments();
    // HOST and COMMAND are required. From here on the first two entries can be indexed, and
    // sliced(2) gives an empty list for a command without arguments.
    if (positional.size() < 2)
        return std::nullopt;
    line.host = positional[0];
    if (parser.isSet(u"sftp"_s))
        line.protocol = RemoteProtocol::sftp;
    if (positional[0].startsWith(u"sftp://"_s, Qt::CaseInsensitive)) {
        QString user;
        std::optional<qint64> addressPort;
        // The address and the options may not say two different things.
        if (!parseSftpAddress(positional[0], user, line.host, addressPort)
            || (!user.isEmpty() && parser.isSet(u"user"_s)) || (addressPort && port))
            return std::nullopt;
        line.protocol = RemoteProtocol::sftp;
        // An address without a user leaves the one from --user in place.
        if (!user.isEmpty())
            line.user = user;
        if (addressPort)
            port = addressPort;
    }
    const bool sshGiven = parser.isSet(u"identity"_s) || parser.isSet(u"known-hosts"_s)
        || parser.isSet(u"host-key"_s);
    if (line.protocol == RemoteProtocol::sftp) {
        // TLS settings over SSH, or SSH settings over FTP, would be silently meaningless.
        if (line.security != ConnectionSecurity::plain)
            return std::nullopt;
        line.identityFile = parser.value(u"identity"_s);
        line.knownHostsFile = parser.value(u"known-hosts"_s);
        // The same rule as for --ca-file: an empty path given on purpose must not pass for an
        // absent option.
        if ((parser.isSet(u"identity"_s) && line.identityFile.isEmpty())
            || (parser.isSet(u"known-hosts"_s) && line.knownHostsFile.isEmpty()))
            return std::nullopt;
        if (parser.isSet(u"host-key"_s)) {
            if (!isHostKeyFingerprint(parser.value(u"host-key"_s)))
                return std::nullopt;
            line.hostKey = parser.value(u"host-key"_s);
        }
    } else if (sshGiven) {
        return std::nullopt;
    }
    // The port from the option or the address wins; otherwise it is 22 for SFTP and 21 for FTP,
    // with or without TLS.
    line.port = port.value_or(line.protocol == RemoteProtocol::sftp ? 22 : 21);
    line.command = positional[1];
    line.arguments = positional.sliced(2);
    // "-r" counts only straight after get or put. It is then removed, so "get -r /pub photos"
    // leaves the two arguments /pub and photos, and the positions below are the same for both
    // forms.
    line.recursive = (line.command == u"get" || line.command == u"put") && !line.arguments.isEmpty()
        && line.arguments.first() == u"-r";
    if (line.recursive)
        line.arguments.removeFirst();
    // The recursive form is looked up under its own key, such as "put -r"; for other lines the
    // command is the key as it stands.
    const auto arity
        = commandArities().constFind(line.recursive ? line.command + u" -r"_s : line.command);
    // The end of the table is tested before the bounds are read, because an iterator at the end
    // must not be dereferenced. After this check a recursive or sync line is known to have exactly
    // two arguments, on which the indexing below relies.
    if (line.host.isEmpty() || arity == commandArities().cend()
        || line.arguments.size() < arity->least || line.arguments.size() > arity->most)
        return std::nullopt;
    // A folder's walk enters each folder by its path from the first: a relative one would
    // be taken from wherever the walk stands.
    const bool sync = line.command == u"sync";
    // The remote folder comes first for get -r and second for put -r and sync, so "get -r pub
    // photos" is refused for "pub" while the local "photos" may be relative.
    if ((line.recursive && !line.arguments[line.command == u"get" ? 0 : 1].startsWith(u'/'))
        || (sync && !line.arguments[1].startsWith(u'/')))
        return refuse(u"get -r, put -r and sync take the remote folder from the root, starting "
                      "with \u201c/\u201d"_s);
    // Folder options on a single file would be silently meaningless.
    if (!line.recursive && !sync && parser.isSet(u"parallel"_s))
        return refuse(u"--parallel is for get -r, put -r and sync"_s);
    // Narrower than the rule for --parallel: sync is refused here as well, since it decides by
    // comparing the two sides.
    if (!line.recursive && parser.isSet(u"existing"_s))
        return refuse(u"--existing is for get -r and put -r"_s);
    // keepTimes is false only when the switch was given. The command is "get" or "put" in the
    // recursive forms too, so they need no test of their own.
    if (!line.keepTimes && !sync && line.command != u"get" && line.command != u"put")
        return refuse(u"--no-keep-times is for get, put, get -r, put -r and sync"_s);
    // Direction and comparison are asked of the parser because their fields cannot tell a default
    // from the same value given by hand: "--direction up" on an ls must still be refused. The two
    // switches can be read from the line, where true means given.
    if (!sync
        && (parser.isSet(u"direction"_s) || line.deleteOnlyOnDestination || line.dryRun
            || parser.isSet(u"compare"_s)))
        return refuse(u"--direction, --compare, --delete and --dry-run are for sync"_s);
    return line;
}

} // namespace Orvanta::Tool
