#include "ui/help/markdownview.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

#include "help/block.h"
#include "ui/help/celllabel.h"
#include "help/inlineformatter.h"
#include "help/markdownparser.h"
#include "ui/help/quoteview.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

constexpr Qt::TextInteractionFlags selectableText
    = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse;

QFont headingFont(int level, const QFont &body)
{
    switch (level) {
    case 1:
        return TextStyle::headline(TextStyle::title(body));
    case 2:
        return TextStyle::headline(TextStyle::title2(body));
    case 3:
        return TextStyle::headline(TextStyle::title3(body));
    default:
        return TextStyle::headline(body);
    }
}

} // namespace

MarkdownView::MarkdownView(const QString &markdown, QWidget *parent)
    : QWidget(parent)
    , m_markdown(markdown)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const QList<Block> blocks = MarkdownParser::parse(markdown);
    for (const Block &block : blocks)
        layout->addWidget(view(block));
    layout->addStretch(1);
}

MarkdownView::~MarkdownView() = default;

QString MarkdownView::markdown() const
{
    return m_markdown;
}

QWidget *MarkdownView::view(const Block &block)
{
    if (const auto *heading = std::get_if<Block::Heading>(&block.value)) {
        QLabel *label = styledLabel(heading->text, true);
        label->setFont(headingFont(heading->level, label->font()));
        return label;
    }
    if (const auto *paragraph = std::get_if<Block::Paragraph>(&block.value))
        return styledLabel(paragraph->text, true);
    if (std::holds_alternative<Block::List>(block.value))
        return listView(block);
    if (const auto *table = std::get_if<Block::Table>(&block.value))
        return tableView(table->headers, table->rows);
    if (const auto *quote = std::get_if<Block::Quote>(&block.value))
        return quoteView(quote->lines);
    return ruleView();
}

QWidget *MarkdownView::listView(const Block &block)
{
    auto *list = new QWidget(this);
    auto *grid = new QGridLayout(list);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // One marker column for bullets and numbers alike, so that the numbers' "." line up.
    grid->setColumnMinimumWidth(0, 16);
    grid->setColumnStretch(1, 1);
    const QList<ListItem> &items = std::get<Block::List>(block.value).items;
    for (qsizetype row = 0; row < items.size(); ++row) {
        QLabel *marker = plainLabel(items[row].marker);
        TextStyle::setSecondary(marker);
        // Marker and text share the body font, so aligning their tops aligns their first baselines.
        grid->addWidget(marker, int(row), 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(styledLabel(items[row].text, true), int(row), 1);
    }
    return list;
}

QWidget *MarkdownView::tableView(const QStringList &headers, const QList<QStringList> &rows)
{
    auto *table = new QWidget(this);
    auto *grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    // Cells fill their grid cell and align their text themselves: a cell narrower than its
    // column would need more lines than the row was measured for.
    for (qsizetype column = 0; column < headers.size(); ++column) {
        QLabel *header = styledLabel(headers[column], false);
        QFont font = header->font();
        font.setBold(true);
        header->setFont(font);
        grid->addWidget(header, 0, int(column));
    }
    for (qsizetype row = 0; row < rows.size(); ++row) {
        for (qsizetype column = 0; column < headers.size(); ++column) {
            const QString cell = column < rows[row].size() ? rows[row][column] : QString();
            auto *label = new CellLabel(this);
            setUpStyledLabel(label, cell);
            grid->addWidget(label, int(row + 1), int(column));
        }
    }
    // The grid keeps its columns as narrow as their cells; the rest of the width stays empty.
    grid->setColumnStretch(int(headers.size()), 1);
    return table;
}

QWidget *MarkdownView::quoteView(const QStringList &lines)
{
    auto *quote = new QuoteView(this);
    for (const QString &line : lines) {
        QLabel *label = styledLabel(line, true);
        TextStyle::setSecondary(label);
        QFont font = label->font();
        font.setItalic(true);
        label->setFont(font);
        quote->layout()->addWidget(label);
    }
    return quote;
}

QWidget *MarkdownView::ruleView()
{
    auto *rule = new QWidget(this);
    auto *layout = new QVBoxLayout(rule);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *line = new QFrame(rule);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    return rule;
}

QLabel *MarkdownView::styledLabel(const QString &text, bool wraps)
{
    auto *label = new QLabel(this);
    label->setWordWrap(wraps);
    setUpStyledLabel(label, text);
    return label;
}

void MarkdownView::setUpStyledLabel(QLabel *label, const QString &text)
{
    label->setTextFormat(Qt::RichText);
    label->setText(formatInline(text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(selectableText);
    label->setOpenExternalLinks(false);
    connect(label, &QLabel::linkActivated, this, &MarkdownView::handleLinkActivated);
}

QLabel *MarkdownView::plainLabel(const QString &text)
{
    auto *label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setTextInteractionFlags(selectableText);
    return label;
}

void MarkdownView::handleLinkActivated(const QString &href)
{
    const QUrl url(href);
    if (isOpenableLink(url))
        QDesktopServices::openUrl(url);
}

} // namespace Orvanta
