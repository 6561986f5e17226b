#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QWidget>

#include "help/helptopic.h"

class QListWidget;
class QScrollArea;
class QStackedWidget;

namespace Orvanta {

/// @brief The content of the help window: a sidebar of topic titles beside the rendered page
/// of the selected topic, or a placeholder when no topic is selected. Selects the first
/// topic when first shown.
class HelpView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpView)

public:
    /// Reads the application's help folder now.
    explicit HelpView(QWidget *parent = nullptr);
    explicit HelpView(QList<HelpTopic> topics, QWidget *parent = nullptr);
    ~HelpView() override;

    QList<HelpTopic> topics() const;
    std::optional<QString> selection() const;
    void setSelection(const QString &id);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setupSidebar();
    void setupDetail();
    void connectSignals();
    void showSelectedTopic();
    void handleCurrentRowChanged(int row);

    QList<HelpTopic> m_topics;
    std::optional<QString> m_selection;
    QListWidget *m_sidebar = nullptr;
    QStackedWidget *m_detail = nullptr;
    QScrollArea *m_scrollArea = nullptr;
};

} // namespace Orvanta
