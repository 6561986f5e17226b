/*
 * Plays the server side of an FTP session from an in-memory tree: a loop reads one command at a
 * time and answers it from the tree's listings, file contents and callbacks. PASV only announces a
 * data port; the LIST, MLSD, RETR or STOR after it accepts the data connection, so the client has
 * to send them in that order. The current folder is the only state this loop carries between
 * commands: CWD sets it, LIST and MLSD read it.
 */
#include "support/scriptedtreeserver.h"

#include "support/scriptedftppeer.h"

namespace Orvanta::Testing {

namespace {

// A fixed listing wins over moreListings. An empty listing still means the folder exists; only
// nullopt makes CWD fail.
std::optional<QByteArray> listingOf(const ScriptedTree &tree, const QByteArray &folder)
{
    if (const auto listing = tree.listings.constFind(folder); listing != tree.listings.cend())
        return *listing;
    if (tree.moreListings)
        return tree.moreListings(folder);
    return std::nullopt;
}

} // namespace

QByteArray unixLine(char type, const QByteArray &name, qint64 size)
{
    // unixLine('d', "a b", 0) gives "drwxr-xr-x 1 owner group 0 Jan 05 2024 a b" and CR LF; the
    // name is not escaped.
    return QByteArray(1, type) + "rwxr-xr-x 1 owner group " + QByteArray::number(size)
        + " Jan 05 2024 " + name + "\r\n";
}

void serveScriptedTree(ScriptedFtpConnection &connection, const ScriptedTree &tree)
{
    connection.login();
    QByteArray folder = "/";
    while (const std::optional<QByteArray> line = connection.readCommand()) {
        // Splitting at the first space only keeps spaces in paths: "CWD /a b" gives "CWD" and "/a
        // b". Verbs must arrive in upper case to match.
        const qsizetype space = line->indexOf(' ');
        const QByteArray verb = space < 0 ? *line : line->left(space);
        const QByteArray argument = space < 0 ? QByteArray() : line->mid(space + 1);
        if (verb == "QUIT") {
            connection.reply("221 Bye");
            return;
        }
        // Asked before the verb is examined, so any command except QUIT can be refused.
        if (tree.refuses && tree.refuses(*line)) {
            connection.reply("550 Refused");
        } else if (verb == "CWD") {
            // The argument is looked up as sent, not resolved against the current folder. A failed
            // CWD leaves that folder unchanged.
            if (listingOf(tree, argument)) {
                folder = argument;
                connection.reply("250 Here");
            } else {
                connection.reply("550 No such folder");
            }
        } else if (verb == "PASV") {
            connection.reply(connection.openPassive());
        } else if (verb == "FEAT") {
            connection.answerFeatures(tree.features);
        } else if (verb == "LIST" || verb == "MLSD") {
            if (!connection.acceptData())
                return;
            connection.reply("150 Listing");
            // A folder without a listing, as "/" may be, is sent as an empty one.
            connection.sendData(listingOf(tree, folder).value_or(QByteArray()));
            connection.closeData();
            connection.reply("226 Done");
        } else if (verb == "SIZE") {
            const auto file = tree.files.constFind(argument);
            connection.reply(file == tree.files.cend() ? QByteArray("550 No such file")
                                                       : "213 " + QByteArray::number(file->size()));
        } else if (verb == "RETR") {
            const auto file = tree.files.constFind(argument);
            if (file == tree.files.cend() || !connection.acceptData()) {
                connection.reply("550 No such file");
                continue;
            }
            connection.reply("150 Sending");
            if (const auto stall = tree.stallAfter.constFind(argument);
                stall != tree.stallAfter.cend()) {
                connection.sendData(file->left(*stall));
                if (tree.onStalled)
                    tree.onStalled();
                // Blocks until the client closes its end, which keeps the transfer unfinished for
                // as long as the test needs.
                connection.receiveData();
                connection.closeData();
                connection.reply("426 Cut");
                continue;
            }
            connection.sendData(*file);
            connection.closeData();
            connection.reply("226 Done");
        } else if (verb == "STOR") {
            if (!connection.acceptData()) {
                connection.reply("425 No data connection");
                continue;
            }
            connection.reply("150 Receiving");
            const bool stalls = tree.stallUploads.contains(argument);
            if (stalls && tree.onStalled)
                tree.onStalled();
            connection.receiveData();
            connection.closeData();
            connection.reply(stalls ? "426 Cut" : "226 Done");
        } else {
            connection.reply(tree.otherCommand ? tree.otherCommand(*line) : "502 Not here");
        }
    }
}

} // namespace Orvanta::Testing
