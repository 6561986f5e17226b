#pragma once

#include <optional>

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Orvanta {

/// @brief The sheet that asks for the name of a new remote folder. "Create" is enabled
/// while the name, trimmed of horizontal white space, is a name a folder can have: not
/// empty, not "." or "..", without "/". On confirming, createRequested carries the trimmed
/// name and the sheet closes.
class NewFolderSheet final : public QDialog
{
    Q_OBJECT

public:
    explicit NewFolderSheet(QWidget *parent);

    /// The folder name for @p text, or nothing when no folder can have it.
    static std::optional<QString> folderName(const QString &text);

Q_SIGNALS:
    void createRequested(const QString &name);

private:
    void setupLayout();
    void updateCreateButton();
    void performCreate();
    void fitHeight();

    QLineEdit *m_field = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_createButton = nullptr;
};

} // namespace Orvanta
