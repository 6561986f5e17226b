#pragma once

#include <QWidget>

#include "ui/shell/viewenvironment.h"

class QListView;
class QPushButton;

namespace Orvanta {

class EditingListModel;

/// @brief The "Editing" window: the server files opened in local applications, each with
/// where its changes are ("Uploading changes…"), and Stop Editing for the selected one,
/// which asks first when its copy holds changes not uploaded.
class EditingWindow final : public QWidget
{
    Q_OBJECT

public:
    /// @p environment must carry the editing manager.
    EditingWindow(const ViewEnvironment &environment, QWidget *parent = nullptr);

    QListView *list() const { return m_list; }
    void stopSelected();

private:
    void updateButtons();

    ViewEnvironment m_environment;
    EditingListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_open = nullptr;
};

} // namespace Orvanta
