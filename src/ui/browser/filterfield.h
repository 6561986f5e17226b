#pragma once

#include <QLineEdit>

namespace Orvanta {

class RemoteEntryListModel;

/// @brief The field above the file list that narrows it to the names containing what is
/// typed. It follows the model's name filter both ways, so a filter the model drops (in
/// another folder) empties the field. Escape clears it; Escape on an empty field hands the
/// keyboard back (finished).
class FilterField final : public QLineEdit
{
    Q_OBJECT

public:
    FilterField(RemoteEntryListModel *model, QWidget *parent = nullptr);

Q_SIGNALS:
    void finished();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    RemoteEntryListModel *m_model;
};

} // namespace Orvanta
