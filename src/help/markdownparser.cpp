/*
 * Splits a help page into blocks, reading it line by line without looking ahead. Each trimmed line
 * is classified by its first characters; headings and rules are output at once, while paragraph,
 * list, table and quote lines gather in the single OpenBlock until a line of another kind, a blank
 * line or the end closes it. Closing is what appends the gathered block, so it must come before a
 * heading or rule is output to keep the page's order. Inline markup stays untouched in the texts.
 */
#include "help/markdownparser.h"

#include <climits>
#include <optional>
#include <utility>

#include "common/textrules.h"
#include "help/textlines.h"

namespace Orvanta {

namespace {

struct NumberedItem
{
    QString number;
    QString text;
};

// Pieces between bars; empty pieces vanish, pieces of only white space become empty cells.
QStringList splitTableCells(QStringView line)
{
    QStringList cells;
    // "| a | | b |" gives "a", "" and "b": the empty pieces outside the outer bars vanish, the
    // blank one between bars stays.
    for (QStringView piece : line.tokenize(u'|', Qt::SkipEmptyParts))
        cells.append(trimHorizontalWhitespace(piece));
    return cells;
}

bool isAllNumeric(QStringView text)
{
    if (text.isEmpty())
        return false;
    // Whole code points are tested, as a numeric character outside the basic plane takes two
    // QChars.
    const QList<uint> codePoints = text.toUcs4();
    for (const uint codePoint : codePoints) {
        if (!isNumericCharacter(codePoint))
            return false;
    }
    return true;
}

// "2 Connect" and the usual "2. Connect" are numbered items; the marker is always "2.".
std::optional<NumberedItem> parseNumbered(QStringView line)
{
    const qsizetype space = line.indexOf(u' ');
    if (space < 0)
        return std::nullopt;
    // For "2. Connect" the part before the space is "2."; without its dot it is "2", and the text
    // is "Connect". Only one dot goes, so "2.. x" is no item.
    QStringView number = line.first(space);
    if (number.endsWith(u'.'))
        number.chop(1);
    if (!isAllNumeric(number))
        return std::nullopt;
    return NumberedItem {number.toString(), trimHorizontalWhitespace(line.sliced(space + 1))};
}

bool isSeparatorRow(const QStringList &cells)
{
    // Colons are allowed for alignment marks such as ":--:". Blank cells pass as well, so a row
    // with nothing in it counts as a separator.
    for (const QString &cell : cells) {
        for (const QChar c : cell) {
            if (c != u'-' && c != u':')
                return false;
        }
    }
    return true;
}

/// The one block being gathered while the lines are read.
class OpenBlock final
{
public:
    enum class Kind { none, paragraph, list, table, quote };

    // Keeps a reference to the list, which must outlive this object.
    explicit OpenBlock(QList<Block> &output)
        : m_output(output)
    { }

    // Closes the open block unless it is already of the wanted kind.
    void open(Kind kind)
    {
        // Lines of the same kind carry on the open block; a change of kind outputs the old one
        // first.
        if (m_kind != kind)
            close();
        m_kind = kind;
    }

    void close()
    {
        switch (m_kind) {
        case Kind::none:
            break;
        case Kind::paragraph:
            m_output.append(Block::paragraph(m_lines.join(u' ')));
            break;
        case Kind::list:
            m_output.append(Block::list(m_items));
            break;
        case Kind::table:
            flushTable();
            break;
        case Kind::quote:
            m_output.append(Block::quote(m_lines));
            break;
        }
        m_kind = Kind::none;
        // Paragraphs and quotes share m_lines, so it has to be emptied before the next block
        // starts.
        m_lines.clear();
        m_items.clear();
        m_tableLines.clear();
    }

    void appendLine(const QString &line) { m_lines.append(line); }
    void appendItem(ListItem item) { m_items.append(std::move(item)); }
    void appendTableLine(QStringList cells) { m_tableLines.append(std::move(cells)); }

private:
    void flushTable()
    {
        if (m_tableLines.isEmpty())
            return;
        QList<QStringList> rows;
        // The first row is the header whatever it holds. "|A|B|", "|--|--|", "|1|2|" give headers
        // A and B and one row, 1 and 2; separators are dropped at any later position.
        for (qsizetype i = 1; i < m_tableLines.size(); ++i) {
            if (!isSeparatorRow(m_tableLines[i]))
                rows.append(m_tableLines[i]);
        }
        m_output.append(Block::table(m_tableLines.first(), rows));
    }

    QList<Block> &m_output;
    Kind m_kind = Kind::none;
    QStringList m_lines;
    QList<ListItem> m_items;
    QList<QStringList> m_tableLines;
};

} // namespace

QList<Block> MarkdownParser::parse(const QString &document)
{
    using Kind = OpenBlock::Kind;
    QList<Block> output;
    OpenBlock open(output);

    for (const QStringView line : splitTextLines(document)) {
        const QString t = trimHorizontalWhitespace(line);
        if (t.isEmpty()) {
            open.close();
        } else if (t.startsWith(u'|')) {
            open.open(Kind::table);
            open.appendTableLine(splitTableCells(t));
        } else if (t.startsWith(u'#')) {
            open.close();
            qsizetype level = 0;
            // Counts the marks without an upper limit of six, and needs no space after them:
            // "##Ports" is a level 2 heading "Ports".
            while (level < t.size() && t[level] == u'#')
                ++level;
            output.append(Block::heading(static_cast<int>(qMin<qsizetype>(level, INT_MAX)),
                trimHorizontalWhitespace(QStringView(t).sliced(level))));
        } else if (t.startsWith(u'>')) {
            open.open(Kind::quote);
            QStringView content = QStringView(t).sliced(1);
            // Removes just one space, so further indentation inside the quote survives.
            if (content.startsWith(u' '))
                content = content.sliced(1);
            open.appendLine(content.toString());
        } else if (t.startsWith(u"- ") || t.startsWith(u"* ")) {
            // Bullets and numbered items use the same kind, so adjacent ones end up in one list,
            // each with its own marker.
            open.open(Kind::list);
            open.appendItem(ListItem {QStringLiteral("•"), t.sliced(2)});
        } else if (const std::optional<NumberedItem> numbered = parseNumbered(t)) {
            open.open(Kind::list);
            // The written number is kept, not recounted: items 2 and 5 stay "2." and "5.".
            open.appendItem(ListItem {numbered->number + u'.', numbered->text});
        } else if (t == u"---" || t == u"***") {
            open.close();
            output.append(Block::rule());
        } else {
            open.open(Kind::paragraph);
            open.appendLine(t);
        }
    }
    // Without this, a block that runs to the last line would never reach the output.
    open.close();
    return output;
}

} // namespace Orvanta
