#pragma once

#include <QWidget>

class QLabel;

namespace Orvanta {

/// @brief The message shown centred over an empty list: a large icon, a title and a
/// description. It covers the widget it is given, follows its size and lets clicks through,
/// so the list's own context menu still answers under it.
class EmptyStateView final : public QWidget
{
    Q_OBJECT

public:
    EmptyStateView(
        const QString &symbol, const QString &title, const QString &description, QWidget *over);

    QString title() const;
    QString description() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_over;
    QLabel *m_title;
    QLabel *m_description;
};

} // namespace Orvanta
