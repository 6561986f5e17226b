#include "ui/help/helpview.h"

#include <algorithm>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>

#include "ui/help/markdownview.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

constexpr int idRole = Qt::UserRole;
enum DetailPage { placeholderPage, topicPage };

} // namespace

HelpView::HelpView(QWidget *parent)
    : HelpView(HelpTopic::all(), parent)
{ }

HelpView::HelpView(QList<HelpTopic> topics, QWidget *parent)
    : QWidget(parent)
    , m_topics(std::move(topics))
{
    setMinimumSize(700, 480);
    setupSidebar();
    setupDetail();

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_sidebar);
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({240, 660});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    connectSignals();
    showSelectedTopic();
}

HelpView::~HelpView() = default;

QList<HelpTopic> HelpView::topics() const
{
    return m_topics;
}

std::optional<QString> HelpView::selection() const
{
    return m_selection;
}

void HelpView::setSelection(const QString &id)
{
    if (m_selection == id)
        return;
    m_selection = id;
    showSelectedTopic();
}

void HelpView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_selection && !m_topics.isEmpty())
        setSelection(m_topics.first().id);
}

void HelpView::setupSidebar()
{
    m_sidebar = new QListWidget(this);
    m_sidebar->setMinimumWidth(200);
    m_sidebar->setMaximumWidth(320);
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setStyleSheet(QStringLiteral("QListView::item { padding: 4px 8px; }"));
    for (const HelpTopic &topic : std::as_const(m_topics)) {
        // Item texts are plain text, so a title is shown verbatim.
        auto *item = new QListWidgetItem(topic.title, m_sidebar);
        item->setData(idRole, topic.id);
    }
}

void HelpView::setupDetail()
{
    m_detail = new QStackedWidget(this);

    auto *placeholder = new QLabel(tr("Select a topic to see help."), m_detail);
    placeholder->setTextFormat(Qt::PlainText);
    placeholder->setAlignment(Qt::AlignCenter);
    TextStyle::setSecondary(placeholder);
    m_detail->insertWidget(placeholderPage, placeholder);

    m_scrollArea = new QScrollArea(m_detail);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_detail->insertWidget(topicPage, m_scrollArea);
}

void HelpView::connectSignals()
{
    connect(m_sidebar, &QListWidget::currentRowChanged, this, &HelpView::handleCurrentRowChanged);
}

void HelpView::handleCurrentRowChanged(int row)
{
    if (row >= 0)
        setSelection(m_sidebar->item(row)->data(idRole).toString());
}

void HelpView::showSelectedTopic()
{
    const auto topic = std::find_if(m_topics.cbegin(), m_topics.cend(),
        [this](const HelpTopic &candidate) { return candidate.id == m_selection; });
    if (!m_selection || topic == m_topics.cend()) {
        m_detail->setCurrentIndex(placeholderPage);
        return;
    }

    // Keep the sidebar's highlight on the selected topic when the selection is set in code.
    if (m_sidebar->currentRow() < 0
        || m_sidebar->currentItem()->data(idRole).toString() != *m_selection) {
        const QSignalBlocker blocker(m_sidebar);
        m_sidebar->setCurrentRow(int(topic - m_topics.cbegin()));
    }

    // The page sits at the leading edge, padded by 20 and at most 720 wide, so that wide
    // windows keep a readable line length.
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto *page = new QWidget(content);
    page->setMaximumWidth(720);
    auto *padding = new QVBoxLayout(page);
    padding->setContentsMargins(20, 20, 20, 20);
    padding->addWidget(new MarkdownView(topic->content, page));
    row->addWidget(page, 1);
    row->addStretch(0);
    m_scrollArea->setWidget(content);
    m_detail->setCurrentIndex(topicPage);
}

} // namespace Orvanta
