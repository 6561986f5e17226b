#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;

namespace Orvanta {

struct Block;

/// @brief Shows one help page: the page's blocks top to bottom, 12 points apart, each kind with
/// its own look. Every text but a list marker is inline-formatted; all text is selectable and
/// links to web and mail addresses open in the user's browser.
class MarkdownView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarkdownView)

public:
    explicit MarkdownView(const QString &markdown, QWidget *parent = nullptr);
    ~MarkdownView() override;

    QString markdown() const;

private:
    QWidget *view(const Block &block);
    QWidget *tableView(const QStringList &headers, const QList<QStringList> &rows);
    QWidget *listView(const Block &block);
    QWidget *quoteView(const QStringList &lines);
    QWidget *ruleView();
    QLabel *styledLabel(const QString &text, bool wraps);
    void setUpStyledLabel(QLabel *label, const QString &text);
    QLabel *plainLabel(const QString &text);
    void handleLinkActivated(const QString &href);

    QString m_markdown;
};

} // namespace Orvanta
