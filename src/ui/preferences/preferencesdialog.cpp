/*
 * Lets the user edit the stored preferences, with each control filled from the current value and
 * then connected to the matching setter. Filling comes before connecting in the transfer controls,
 * so merely opening the dialog does not write rounded or clamped values there. The two speed
 * limits share one builder, which is given the getter and setter to use. Since changes are stored
 * as they are made, the dialog offers just a Close button and has nothing to undo.
 */
#include "ui/preferences/preferencesdialog.h"

#include <algorithm>
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "preferences/preferences.h"

namespace Orvanta {

namespace {

constexpr qint64 bytesPerKilobyte = 1024;
/// The limit a check box turns on when none was set before.
constexpr int defaultLimitKilobytes = 1024;

} // namespace

PreferencesDialog::PreferencesDialog(Preferences &preferences, QWidget *parent)
    : QDialog(parent)
    , m_preferences(preferences)
{
    setObjectName(QStringLiteral("preferences"));
    setWindowTitle(tr("Preferences"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    setupTransfers(form);
    setupNewSites(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
}

void PreferencesDialog::setupTransfers(QFormLayout *form)
{
    auto *atOnce = new QSpinBox(this);
    atOnce->setObjectName(QStringLiteral("transfersAtOnce"));
    // The range has to be set before the value: a spin box clamps to the range it has at that
    // moment, which is 0 to 99 by default.
    atOnce->setRange(Preferences::fewestTransfersAtOnce, Preferences::mostTransfersAtOnce);
    atOnce->setValue(m_preferences.transfersAtOnce());
    atOnce->setAccessibleName(tr("Transfers at once"));
    connect(atOnce, &QSpinBox::valueChanged, &m_preferences, &Preferences::setTransfersAtOnce);
    form->addRow(tr("Transfers at once:"), atOnce);

    // The getter and setter are passed as member pointers, so both limits get the same conversion
    // and the same handling of "no limit".
    setupLimit(form, tr("Download speed:"), QStringLiteral("downloadLimit"),
        &Preferences::downloadLimit, &Preferences::setDownloadLimit);
    setupLimit(form, tr("Upload speed:"), QStringLiteral("uploadLimit"), &Preferences::uploadLimit,
        &Preferences::setUploadLimit);

    auto *existing = new QComboBox(this);
    existing->setObjectName(QStringLiteral("existingFiles"));
    existing->addItem(tr("Ask"), int(Preferences::ExistingFiles::ask));
    existing->addItem(tr("Skip them"), int(Preferences::ExistingFiles::skip));
    existing->addItem(tr("Replace them"), int(Preferences::ExistingFiles::replace));
    existing->addItem(tr("Resume where possible"), int(Preferences::ExistingFiles::resume));
    // The row is found by the enum value stored with it, not by position, so items can be
    // reordered without changing what is saved.
    existing->setCurrentIndex(existing->findData(int(m_preferences.existingFiles())));
    existing->setAccessibleName(tr("Files that exist in a folder transfer"));
    connect(existing, &QComboBox::currentIndexChanged, this, [this, existing] {
        m_preferences.setExistingFiles(Preferences::ExistingFiles(existing->currentData().toInt()));
    });
    form->addRow(tr("Files that exist in a folder transfer:"), existing);

    auto *keepTimes = new QCheckBox(tr("Keep modification times"), this);
    keepTimes->setObjectName(QStringLiteral("keepModificationTimes"));
    keepTimes->setToolTip(tr("Downloaded files get the server's time, uploaded files keep "
                             "theirs where the server can set it."));
    keepTimes->setChecked(m_preferences.keepsModificationTimes());
    connect(
        keepTimes, &QCheckBox::toggled, &m_preferences, &Preferences::setKeepsModificationTimes);
    form->addRow(QString(), keepTimes);
}

// Adds one row for a speed limit that is stored in bytes per second and shown in kilobytes. A
// stored 0 means no limit: the box is then clear and the number is disabled. The object name goes
// to the spin box, and the check box gets the same name with "On" added.
void PreferencesDialog::setupLimit(QFormLayout *form, const QString &label,
    const QString &objectName, qint64 (Preferences::*current)() const,
    void (Preferences::*set)(qint64))
{
    auto *row = new QHBoxLayout;
    auto *limited = new QCheckBox(tr("Limit to"), this);
    limited->setObjectName(objectName + QStringLiteral("On"));
    auto *kilobytes = new QSpinBox(this);
    kilobytes->setObjectName(objectName);
    // The minimum of 1 matters: a ticked box with 0 would be stored as 0, which means no limit.
    kilobytes->setRange(1, 1024 * 1024);
    kilobytes->setSuffix(tr(" KB/s"));
    kilobytes->setAccessibleName(label);
    const qint64 stored = (m_preferences.*current)();
    limited->setChecked(stored > 0);
    // The division drops the remainder: 1536 bytes shows as 1 KB/s. A limit below a kilobyte, such
    // as 500, would come out as 0 and is raised to 1. The stored value stays exact until the user
    // changes a control.
    kilobytes->setValue(
        stored > 0 ? int(std::max<qint64>(1, stored / bytesPerKilobyte)) : defaultLimitKilobytes);
    kilobytes->setEnabled(stored > 0);
    row->addWidget(limited);
    row->addWidget(kilobytes);
    row->addStretch();
    form->addRow(label, row);
    // Both controls run the same step, which stores the pair as one number: ticked with 1024 gives
    // 1048576 bytes, unticked gives 0. Unticking leaves the number in the spin box, so ticking
    // again brings the same limit back. The lambda is copied into each connection, so it holds the
    // widget pointers and the bound setter by value, not references to locals.
    const auto apply = [limited, kilobytes, store = std::bind_front(set, &m_preferences)] {
        kilobytes->setEnabled(limited->isChecked());
        store(limited->isChecked() ? kilobytes->value() * bytesPerKilobyte : 0);
    };
    // Connected only after both controls are filled; otherwise setting them up would store the
    // rounded limit.
    connect(limited, &QCheckBox::toggled, this, apply);
    connect(kilobytes, &QSpinBox::valueChanged, this, apply);
}

void PreferencesDialog::setupNewSites(QFormLayout *form)
{
    auto *security = new QComboBox(this);
    security->setObjectName(QStringLiteral("newSiteSecurity"));
    security->addItem(tr("Require TLS"), int(ConnectionSecurity::requireTLS));
    security->addItem(tr("Implicit TLS"), int(ConnectionSecurity::implicitTLS));
    security->addItem(tr("Plain FTP (not encrypted)"), int(ConnectionSecurity::plain));
    security->setCurrentIndex(security->findData(int(m_preferences.newSiteSecurity())));
    security->setAccessibleName(tr("Security of new sites"));
    form->addRow(tr("New sites start with:"), security);
    auto *warning = new QLabel(
        tr("New sites then send the password and every file unencrypted, until you choose "
           "otherwise in the site."),
        this);
    warning->setObjectName(QStringLiteral("plainWarning"));
    warning->setTextFormat(Qt::PlainText);
    warning->setWordWrap(true);
    form->addRow(QString(), warning);
    // Keeps the warning and the stored choice in step with the selected row.
    const auto update = [this, security, warning] {
        const auto chosen = ConnectionSecurity(security->currentData().toInt());
        warning->setVisible(chosen == ConnectionSecurity::plain);
        m_preferences.setNewSiteSecurity(chosen);
    };
    // Run once by hand because no signal has announced the first selection; without it the warning
    // would show for encrypted choices too.
    update();
    connect(security, &QComboBox::currentIndexChanged, this, update);
}

} // namespace Orvanta
