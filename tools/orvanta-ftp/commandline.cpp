#include "orvanta-ftp/commandline.h"

#include <QCommandLineParser>
#include <QHash>

#include "common/textrules.h"

using namespace Qt::StringLiterals;

namespace Orvanta::Tool {

namespace {

struct Arity
{
    qsizetype least;
    qsizetype most;
};

const QHash<QString, Arity> &commandArities()
{
    static const QHash<QString, Arity> arities = {
        {u"ls"_s, {0, 1}},
        {u"get"_s, {2, 2}},
        {u"put"_s, {2, 2}},
        {u"mv"_s, {2, 2}},
        {u"rm"_s, {1, 1}},
        {u"rmdir"_s, {1, 1}},
        {u"mkdir"_s, {1, 1}},
    };
    return arities;
}

ProgramDescription makeDescription()
{
    ProgramDescription program;
    program.name = u"orvanta-ftp"_s;
    program.summary = u"run one FTP command against a server"_s;
    program.arguments = u"HOST COMMAND [ARGS]"_s;
    program.description = {
        u"orvanta-ftp connects to the FTP server HOST, logs in, runs one COMMAND and quits. "
        "It speaks FTP in passive mode with binary transfers, over the same engine as "
        "the Orvanta desktop application: plain FTP unless --tls or --implicit-tls is given."_s,
        u"With TLS the login and every file are encrypted, and the server's certificate must "
        "be vouched for by one of the system's trusted authorities (or one in --ca-file) and "
        "name HOST, or be exactly the one given with --pin. When it is not trusted, nothing of "
        "the login is sent and the failure gives the reason and the certificate's SHA-256 "
        "fingerprint, which can be checked and passed to --pin. A server that refuses TLS is "
        "never used without it."_s,
        u"A listing is written to standard output, one entry per line: \"d\" for a directory "
        "or \"-\" for a file, the size in bytes or \"-\", the modification time in local time "
        "(ISO 8601) or \"-\", and the name. A failure is written to standard error. Control "
        "characters in names and in the server's messages are written as \\xNN and a "
        "backslash as \\\\, so that a server cannot drive the terminal. While a file is "
        "transferred, a progress bar is drawn on standard error when that is a terminal."_s,
        u"Every argument is checked before the connection is made: an argument that cannot "
        "be sent (a carriage return, a line feed or a NUL in a path, the user name or the "
        "password, or a password that is not UTF-8) is refused without connecting."_s,
    };
    program.options = {
        {{u"port"_s}, u"N"_s, u"the server's port, 21 unless given"_s},
        {{u"user"_s}, u"NAME"_s, u"the user name to log in with, empty unless given"_s},
        {{u"password-stdin"_s}, {}, u"read the password from the first line of standard input"_s},
        {{u"tls"_s}, {},
            u"require TLS: AUTH TLS before the login, and every data connection "
            "encrypted"_s},
        {{u"implicit-tls"_s}, {}, u"speak TLS from the first byte (usually port 990)"_s},
        {{u"ca-file"_s}, u"FILE"_s,
            u"also trust the authorities or the certificate in the PEM file FILE"_s},
        {{u"pin"_s}, u"FINGERPRINT"_s,
            u"trust exactly the certificate with this SHA-256 fingerprint (64 hex digits; "
            "colons and case are ignored)"_s},
    };
    program.commands = {
        {u"ls [DIR]"_s, u"list DIR (CWD, then LIST) or the login directory"_s, {}},
        {u"get REMOTE LOCAL"_s, u"download"_s,
            u"The file REMOTE is written to LOCAL; a file already at LOCAL is replaced only "
            "once the download is complete."_s},
        {u"put LOCAL REMOTE"_s, u"upload"_s, {}},
        {u"mv OLD NEW"_s, u"rename"_s, {}},
        {u"rm PATH | rmdir PATH | mkdir PATH"_s, {},
            u"rm removes the file PATH, rmdir removes the directory PATH, mkdir makes the "
            "directory PATH."_s},
    };
    program.exitStatuses = {
        {u"0"_s, u"the command succeeded, or --help or --version was given"_s, {}},
        {u"1"_s,
            u"the command failed: no connection, a refused login, a refusal by the server, "
            "a local file that cannot be read or written, or an argument that cannot be sent"_s,
            {}},
        {u"2"_s, u"the command line is not a valid call; the usage is printed"_s, {}},
    };
    program.files = {
        {u"LOCAL"_s,
            u"the only local files orvanta-ftp reads or writes are the ones named on its "
            "command line (LOCAL and the --ca-file FILE); it does not read Orvanta's site "
            "file or secret store"_s,
            {}},
    };
    program.examples = {
        {u"orvanta-ftp --user alice --password-stdin ftp.example.org get notes.txt n.txt "
         "< pw.txt"_s,
            u"downloads notes.txt as alice, with the password on the first line of pw.txt"_s, {}},
        {u"orvanta-ftp --port 2121 ftp.example.org ls pub"_s,
            u"lists the directory pub of the server on port 2121"_s, {}},
        {u"orvanta-ftp --tls --pin 3A:F1:...:09 nas.local ls"_s,
            u"lists the login directory over TLS, trusting the NAS's own certificate"_s, {}},
    };
    program.seeAlso = {u"orvanta(1)"_s};
    return program;
}

} // namespace

const ProgramDescription &programDescription()
{
    static const ProgramDescription program = makeDescription();
    return program;
}

QString usageText()
{
    return Orvanta::usageText(programDescription());
}

std::optional<CommandLine> parseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    if (!parseArguments(parser, programDescription(), QStringList {u"orvanta-ftp"_s} + arguments))
        return std::nullopt;
    CommandLine line;
    line.request = standardRequest(parser);
    if (line.request != StandardRequest::none)
        return line;
    if (parser.isSet(u"port"_s)) {
        const std::optional<qint64> port = parseDecimalInteger(parser.value(u"port"_s));
        if (!port || *port < 1 || *port > 65535)
            return std::nullopt;
        line.port = *port;
    }
    line.user = parser.value(u"user"_s);
    line.passwordFromStdin = parser.isSet(u"password-stdin"_s);
    const bool explicitTls = parser.isSet(u"tls"_s);
    const bool implicitTls = parser.isSet(u"implicit-tls"_s);
    if (explicitTls && implicitTls)
        return std::nullopt;
    if (explicitTls)
        line.security = ConnectionSecurity::requireTLS;
    if (implicitTls)
        line.security = ConnectionSecurity::implicitTLS;
    // Trust settings without TLS would be silently meaningless.
    const bool trustGiven = parser.isSet(u"ca-file"_s) || parser.isSet(u"pin"_s);
    if (trustGiven && line.security == ConnectionSecurity::plain)
        return std::nullopt;
    line.caFile = parser.value(u"ca-file"_s);
    if (parser.isSet(u"ca-file"_s) && line.caFile.isEmpty())
        return std::nullopt;
    if (parser.isSet(u"pin"_s)) {
        line.pin = CertificateFingerprint::fromText(parser.value(u"pin"_s));
        if (!line.pin)
            return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < 2)
        return std::nullopt;
    line.host = positional[0];
    line.command = positional[1];
    line.arguments = positional.sliced(2);
    const auto arity = commandArities().constFind(line.command);
    if (line.host.isEmpty() || arity == commandArities().cend()
        || line.arguments.size() < arity->least || line.arguments.size() > arity->most)
        return std::nullopt;
    return line;
}

} // namespace Orvanta::Tool
