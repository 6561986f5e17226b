#pragma once

#include <QDialog>

#include "remote/remoteentry.h"

class QLineEdit;
class QPushButton;

namespace Orvanta {

/// @brief The sheet that asks for a new name of a remote entry. "Rename" is enabled while
/// the text is not empty and not the current name; on confirming, the text is trimmed of
/// horizontal white space and, when that leaves a new name, renameRequested is emitted and
/// the sheet closes. Return in the field confirms; the buttons carry no key of their own.
/// The field opens with the name selected, a file's last extension left out, so that typing
/// replaces it.
class RenameSheet final : public QDialog
{
    Q_OBJECT

public:
    RenameSheet(const QString &currentName, RemoteEntry::Kind kind, QWidget *parent);

    QString promptText() const;

Q_SIGNALS:
    void renameRequested(const QString &newName);

private:
    void setupLayout();
    void selectName(RemoteEntry::Kind kind);
    void updateRenameButton();
    void performRename();
    bool isCurrentName(const QString &text) const;

    QString m_currentName;
    QLineEdit *m_field = nullptr;
    QPushButton *m_renameButton = nullptr;
    QString m_prompt;
};

} // namespace Orvanta
