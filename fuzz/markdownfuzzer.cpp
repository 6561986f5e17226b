// Parses arbitrary text as a help page and formats every inline text the blocks carry.
#include <cstddef>
#include <cstdint>
#include <variant>

#include <QString>

#include "help/inlineformatter.h"
#include "help/markdownparser.h"

namespace {

// Drops what the formatter returns: this only shows that each string can be formatted without a
// crash. An empty list does nothing.
void formatAll(const QStringList &texts)
{
    for (const QString &text : texts)
        Orvanta::formatInline(text);
}

} // namespace

// Returning 0 means only that nothing trapped or crashed, since the formatted results are not
// compared with anything.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using Orvanta::Block;
    // Bytes that are not valid UTF-8 become replacement characters, so no input is turned away,
    // and a size of 0 gives an empty page.
    const QString page
        = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (const Block &block : Orvanta::MarkdownParser::parse(page)) {
        // A block kind with no branch below is passed over silently and still compiles, so a new
        // kind that carries text needs its own branch here to be covered.
        std::visit(
            [](const auto &value) {
                using T = std::decay_t<decltype(value)>;
                // Only the lower bound is checked: level 1 passes and 0 traps, while a large level
                // is let through.
                if constexpr (std::is_same_v<T, Block::Heading>) {
                    if (value.level < 1)
                        __builtin_trap();
                    Orvanta::formatInline(value.text);
                } else if constexpr (std::is_same_v<T, Block::Paragraph>) {
                    Orvanta::formatInline(value.text);
                } else if constexpr (std::is_same_v<T, Block::List>) {
                    for (const Orvanta::ListItem &item : value.items)
                        Orvanta::formatInline(item.text);
                } else if constexpr (std::is_same_v<T, Block::Table>) {
                    formatAll(value.headers);
                    for (const QStringList &row : value.rows)
                        formatAll(row);
                } else if constexpr (std::is_same_v<T, Block::Quote>) {
                    formatAll(value.lines);
                }
            },
            block.value);
    }
    // The formatter must also cope with text no block would carry, such as raw line breaks.
    Orvanta::formatInline(page);
    return 0;
}
