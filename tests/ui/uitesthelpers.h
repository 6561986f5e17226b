#pragma once

#include <optional>

#include <QAbstractButton>
#include <QList>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "support/environmentoverride.h"
#include "ui/shell/dialogprovider.h"

namespace Orvanta::Testing {

/// Save and folder dialogs that answer at once with a prepared path, or cancel without one.
class FakeDialogProvider final : public DialogProvider
{
public:
    void chooseSaveLocation(
        QWidget *, const QString &proposedName, SaveLocationHandler handler) override
    {
        proposedNames.append(proposedName);
        handler(answer);
    }

    void chooseFolder(QWidget *, const QString &title, LocationHandler handler) override
    {
        ++folderQuestions;
        folderTitles.append(title);
        handler(folderAnswer);
    }

    void chooseFiles(QWidget *, const QString &title, FilesHandler handler) override
    {
        filesTitles.append(title);
        handler(filesAnswer);
    }

    void confirm(QWidget *, const Question &question, AnswerHandler handler) override
    {
        questions.append(question.text);
        handler(confirmAnswer);
    }

    void openLocalFile(QWidget *, const QString &path, bool chooseApplication) override
    {
        openedFiles.append({path, chooseApplication});
    }

    std::optional<QString> answer;
    QList<QString> proposedNames;
    /// The files opened, and whether the user was to choose the application.
    QList<std::pair<QString, bool>> openedFiles;
    /// The answer to every question; no (the default button) unless a test says yes.
    bool confirmAnswer = false;
    QList<QString> questions;
    std::optional<QString> folderAnswer;
    int folderQuestions = 0;
    QList<QString> folderTitles;
    QStringList filesAnswer;
    QList<QString> filesTitles;
};

/// Points the user's settings at a fresh temporary directory for as long as it lives, so
/// that remembered choices never leak from one test into another.
class TemporarySettings final
{
public:
    TemporarySettings()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

/// Points the data directory at a fresh temporary directory for as long as it lives, so
/// the site file of a test never meets another's.
class TemporaryDataHome final
{
public:
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    EnvironmentOverride m_dataHome {"XDG_DATA_HOME", m_dir.path()};
};

/// The visible button with this text among the widget's children, or null.
inline QAbstractButton *buttonWithText(const QWidget *parent, const QString &text)
{
    for (QAbstractButton *button : parent->findChildren<QAbstractButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

/// Runs the event loop until the condition holds, for 20 seconds at most.
template<typename Condition> bool eventually(Condition condition)
{
    return QTest::qWaitFor(condition, 20000);
}

} // namespace Orvanta::Testing
