#pragma once

#include <QDialog>

class QFormLayout;

namespace Orvanta {

class Preferences;

/// @brief Edit ▸ Preferences…: how many transfers run at once, the download and upload speed
/// limits, the security new sites start with and what folder transfers do with files that
/// exist. Every change is applied to the preferences at once; there is nothing to confirm.
class PreferencesDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(Preferences &preferences, QWidget *parent = nullptr);

private:
    void setupTransfers(QFormLayout *form);
    /// A check box that turns the limit on and the kilobytes a second it allows.
    void setupLimit(QFormLayout *form, const QString &label, const QString &objectName,
        qint64 (Preferences::*current)() const, void (Preferences::*set)(qint64));
    void setupNewSites(QFormLayout *form);

    Preferences &m_preferences;
};

} // namespace Orvanta
