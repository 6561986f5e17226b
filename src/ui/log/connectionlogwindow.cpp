#include "ui/log/connectionlogwindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "session/connectionlog.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

ConnectionLogWindow::ConnectionLogWindow(ConnectionLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_log(log)
{
    setObjectName(QStringLiteral("ConnectionLogWindow"));
    setWindowTitle(tr("Connection Log"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(720, 420);
    auto *layout = new QVBoxLayout(this);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("logText"));
    m_text->setAccessibleName(tr("Connection log"));
    m_text->setReadOnly(true);
    // Selectable and copyable, from the keyboard too.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_text->setFont(TextStyle::monospaced(font()));
    m_text->setMaximumBlockCount(int(ConnectionLog::capacity));
    layout->addWidget(m_text);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *copy = new QPushButton(tr("Copy All"), this);
    copy->setObjectName(QStringLiteral("copyAll"));
    copy->setAutoDefault(false);
    buttons->addWidget(copy);
    layout->addLayout(buttons);
    connect(copy, &QPushButton::clicked, this,
        [this] { QApplication::clipboard()->setText(m_text->toPlainText()); });

    connect(&m_log, &ConnectionLog::lineAppended, this,
        [this](const ExchangeLine &line) { appendLine(ConnectionLog::displayText(line)); });
    connect(&m_log, &ConnectionLog::cleared, this, &ConnectionLogWindow::showAll);
    showAll();
}

void ConnectionLogWindow::showAll()
{
    QStringList lines;
    for (const ExchangeLine &line : m_log.lines())
        lines.append(ConnectionLog::displayText(line));
    // The server's words as text, never markup.
    m_text->setPlainText(lines.join(u'\n'));
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
}

void ConnectionLogWindow::appendLine(const QString &line)
{
    QScrollBar *bar = m_text->verticalScrollBar();
    const bool following = bar->value() == bar->maximum();
    m_text->appendPlainText(line);
    if (following)
        bar->setValue(bar->maximum());
}

} // namespace Orvanta
