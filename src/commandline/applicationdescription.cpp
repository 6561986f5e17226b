/*
 * Holds the fixed text that describes the orvanta program, from its summary and arguments to its
 * exit statuses, files and examples, and hands it out as one shared read-only object. A private
 * builder fills the object on the first request, and later calls return that same object.
 * Everything here is literal text and nothing is looked up at run time, so a change in the
 * program's behaviour has to be carried into these strings by hand.
 */
#include "commandline/applicationdescription.h"

#include "commandline/programdescription.h"

using namespace Qt::StringLiterals;

namespace Orvanta {

namespace {

ProgramDescription makeDescription()
{
    ProgramDescription program;
    program.name = u"orvanta"_s;
    program.summary = u"desktop FTP client"_s;
    program.arguments = u"[ADDRESS]"_s;
    // One string per entry, three in all. Neighbouring literals join into one string, with the u
    // prefix and the _s suffix applying to the whole, so each piece needs its own space at the
    // break. The commas after _s separate the entries: without one, two entries would merge and
    // still compile.
    program.description = {
        u"Orvanta is a desktop FTP client. It keeps a list of saved servers (sites), connects "
        "to one site at a time, browses its directories, downloads and uploads files through "
        "a queue that runs one transfer at a time, and renames and deletes remote files and "
        "directories. It speaks FTP in passive mode with binary transfers, encrypted with TLS "
        "(explicit or implicit) unless a site is set to plain FTP; a server certificate that "
        "does not pass the checks can be trusted for its site."_s,
        u"Passwords are kept in the desktop's secret store, never in the site file. Help "
        "pages are shown from the Help menu."_s,
        u"With an ADDRESS such as ftp://user@host:port/path, ftps://host/path or "
        "sftp://user@host/path, Orvanta connects to that server (ftp asks for TLS with AUTH "
        "TLS, ftps is implicit TLS, on port 990 unless one is given, sftp is SFTP over SSH, "
        "on port 22) and opens that folder, without saving a site. A "
        "password in the address is used for that connection only: it is never saved or "
        "shown. An address that cannot be read ends the run with status 2 and the reason."_s,
        u"Only one Orvanta runs for each data directory: a second start opens a new window "
        "in the running program (with the address, when one is given) and ends. Orvanta "
        "takes no other arguments; the standard options of Qt programs, such as -platform, "
        "are passed on to Qt."_s,
    };
    // The status is text rather than a number, which lets the last entry cover a whole group of
    // values. The third member of each entry is left empty, here and in the lists below.
    program.exitStatuses = {
        {u"0"_s,
            u"the last window was closed or Quit was chosen, a running Orvanta was asked for "
            "a new window, or --help or --version was given"_s,
            {}},
        {u"2"_s, u"the ADDRESS could not be read, or more than one was given"_s, {}},
        {u"other values"_s, u"Orvanta could not start, for example without a display"_s, {}},
    };
    program.files = {
        {u"$XDG_DATA_HOME/Orvanta/sites.json"_s,
            u"the saved sites, a JSON array with one object per site (name, host, port, user "
            "name, colour, security and the fingerprint of a certificate trusted for it); "
            "$XDG_DATA_HOME is ~/.local/share unless set. It never holds a password."_s,
            {}},
        {u"$XDG_DATA_HOME/Orvanta/sites.json.unreadable-TIME"_s,
            u"a site file that could not be read, set aside (TIME in UTC, as "
            "20260101T120000Z) before the first save writes a new one"_s,
            {}},
        {u"the secret store"_s,
            u"one password per site in the desktop's secret store (the freedesktop Secret "
            "Service, such as GNOME Keyring), with the attributes server "
            "\"Orvanta\" and user the site's id; secret-tool search --all server Orvanta lists "
            "them"_s,
            {}},
        {u"$XDG_RUNTIME_DIR/orvanta-*.socket"_s,
            u"where a running Orvanta listens for a second start"_s, {}},
        {u"PREFIX/share/orvanta/Help"_s,
            u"the help pages, in Markdown; PREFIX is the folder above the one that holds "
            "the orvanta program, /usr for the Debian package"_s,
            {}},
    };
    program.examples = {
        {u"orvanta &"_s, u"starts Orvanta, or opens a new window in the one running"_s, {}},
        {u"orvanta ftp://anonymous@ftp.example.org/pub"_s,
            u"connects to ftp.example.org with TLS and opens /pub"_s, {}},
        {u"orvanta --version"_s, u"prints the version and ends"_s, {}},
    };
    // The number in brackets is the manual section, where 1 is for user commands.
    program.seeAlso = {u"orvanta-ftp(1)"_s, u"secret-tool(1)"_s};
    return program;
}

} // namespace

// The caller gets a reference to an object that lives until the program's static objects are
// destroyed, so it must not be freed and need not be copied.
const ProgramDescription &applicationDescription()
{
    // A local static is built on the first call only, and the language makes that safe even when
    // two threads call at once.
    static const ProgramDescription program = makeDescription();
    return program;
}

} // namespace Orvanta
