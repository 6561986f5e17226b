/*
 * Collects raw bytes from a descriptor up to the first line feed, drops one carriage return at the
 * end, and decodes the rest as strict UTF-8.
 */
#include "orvanta-ftp/passwordinput.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <QByteArray>
#include <QStringDecoder>

#include "remote/ftperror.h"

using namespace Qt::StringLiterals;

namespace Orvanta::Tool {

namespace {

QByteArray firstLine(int fd)
{
    QByteArray line;
    char block[512];
    for (;;) {
        // One read may bring only part of a line, so blocks add up until a line feed or the end.
        // What a block holds after the line feed is dropped and cannot be read again.
        const ssize_t count = ::read(fd, block, sizeof block);
        if (count < 0) {
            throw FTPError::localFileError(
                u"standard input: "_s + QString::fromLocal8Bit(std::strerror(errno)));
        }
        if (count == 0)
            return line;
        const auto end = static_cast<const char *>(std::memchr(block, '\n', size_t(count)));
        if (end) {
            line.append(block, end - block);
            return line;
        }
        line.append(block, count);
    }
}

} // namespace

QString passwordFromInput(int fd)
{
    QByteArray line = firstLine(fd);
    // Only one goes: "abc\r\r\n" gives "abc\r".
    if (line.endsWith('\r'))
        line.chop(1);
    // Strict: a cut-off sequence at the end is an error too, and a leading BOM is data.
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString password = decoder.decode(line);
    if (decoder.hasError())
        throw FTPError::invalidArgument(u"the password on standard input is not UTF-8"_s);
    return password;
}

} // namespace Orvanta::Tool
