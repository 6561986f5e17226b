// Feeds an arbitrary control-connection byte stream to the reply reader, once whole and once
// in pieces whose sizes the input chooses: both must yield the same replies and the same end.
#include <cstddef>
#include <cstdint>

#include <QByteArrayView>
#include <QStringList>

#include "ftp/private/replyreader.h"
#include "remote/ftperror.h"

namespace {

struct Outcome
{
    QStringList replies;
    bool failed = false;

    friend bool operator==(const Outcome &, const Outcome &) = default;
};

// Takes every complete reply; a reader that has failed is given nothing more, as a session
// closes its control connection then.
bool drainReplies(Orvanta::Private::ReplyReader &reader, Outcome &outcome)
{
    try {
        while (const std::optional<QString> reply = reader.takeReply()) {
            Orvanta::Private::replyCode(*reply);
            outcome.replies.append(*reply);
        }
    } catch (const Orvanta::FTPError &error) {
        if (error.errorCase() != Orvanta::FTPError::Case::invalidResponse)
            __builtin_trap();
        outcome.failed = true;
    }
    return !outcome.failed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the piece size of the second reading.
    const qsizetype pieceSize = data[0] % 16 + 1;
    const QByteArrayView stream(
        reinterpret_cast<const char *>(data) + 1, static_cast<qsizetype>(size) - 1);

    Outcome whole;
    Orvanta::Private::ReplyReader wholeReader;
    wholeReader.feed(stream);
    drainReplies(wholeReader, whole);

    Outcome pieces;
    Orvanta::Private::ReplyReader pieceReader;
    for (qsizetype at = 0; at < stream.size(); at += pieceSize) {
        pieceReader.feed(stream.sliced(at, std::min(pieceSize, stream.size() - at)));
        if (!drainReplies(pieceReader, pieces))
            break;
    }
    if (!(whole == pieces))
        __builtin_trap();
    if (!whole.failed && wholeReader.hasPendingInput() != pieceReader.hasPendingInput())
        __builtin_trap();
    return 0;
}
