#pragma once

#include <QDialog>

namespace Orvanta {

/// @brief The About panel: the application icon when there is one, the name, the version
/// line, the copyright, the licence and the project's address. It has no buttons; Escape
/// closes it.
class AboutView final : public QDialog
{
    Q_OBJECT

public:
    explicit AboutView(QWidget *parent = nullptr);

    /// "Version 1.0 (1)" for the given short version and build number; empty parts fall
    /// back to "1.0" and "1".
    static QString versionText(const QString &shortVersion, const QString &buildNumber);

private:
    void setupLayout();
};

} // namespace Orvanta
