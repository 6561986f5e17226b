#include "orvanta-ftp/commandline.h"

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

} // namespace

QString usageText()
{
    return u"usage: orvanta-ftp [--port N] [--user NAME] [--password-stdin] HOST COMMAND [ARGS]\n"
           "  ls [DIR]            list DIR (CWD, then LIST) or the login directory\n"
           "  get REMOTE LOCAL    download\n"
           "  put LOCAL REMOTE    upload\n"
           "  mv OLD NEW          rename\n"
           "  rm PATH | rmdir PATH | mkdir PATH\n"_s;
}

std::optional<CommandLine> parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    qsizetype i = 0;
    for (; i < arguments.size() && arguments[i].startsWith(u"--"); ++i) {
        const QString &option = arguments[i];
        if (option == u"--password-stdin") {
            line.passwordFromStdin = true;
        } else if (option == u"--port" && i + 1 < arguments.size()) {
            const std::optional<qint64> port = parseDecimalInteger(arguments[++i]);
            if (!port || *port < 1 || *port > 65535)
                return std::nullopt;
            line.port = *port;
        } else if (option == u"--user" && i + 1 < arguments.size()) {
            line.user = arguments[++i];
        } else {
            return std::nullopt;
        }
    }
    if (arguments.size() - i < 2)
        return std::nullopt;
    line.host = arguments[i++];
    line.command = arguments[i++];
    line.arguments = arguments.sliced(i);
    const auto arity = commandArities().constFind(line.command);
    if (line.host.isEmpty() || arity == commandArities().cend()
        || line.arguments.size() < arity->least || line.arguments.size() > arity->most)
        return std::nullopt;
    return line;
}

} // namespace Orvanta::Tool
