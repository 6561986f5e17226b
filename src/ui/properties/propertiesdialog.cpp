/*
 * Shows one remote entry's details and lets its permissions be edited through check boxes or an
 * octal field. The model holds the state: edits go to it, and its signals bring the widgets up to
 * date, so the two forms of the mode never talk to each other directly. showState() derives what
 * is enabled and what the buttons say from the model, for three phases: editing, applying and
 * done. OK starts the work; a finish without a report closes the dialog, while a report keeps it
 * open to be read.
 */
#include "ui/properties/propertiesdialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/bytecountformatter.h"
#include "remote/namesegment.h"
#include "ui/browser/entrydateformatter.h"

namespace Orvanta {

namespace {

// The code uses these enum values as indexes into the name table, the box array and the grid, so
// each enum must run from 0 to 2 in the order listed here.
constexpr PermissionClass classes[]
    = {PermissionClass::owner, PermissionClass::group, PermissionClass::others};
constexpr PermissionAccess accesses[]
    = {PermissionAccess::read, PermissionAccess::write, PermissionAccess::execute};

QString className(PermissionClass who)
{
    switch (who) {
    case PermissionClass::owner:
        return PropertiesDialog::tr("Owner");
    case PermissionClass::group:
        return PropertiesDialog::tr("Group");
    case PermissionClass::others:
        return PropertiesDialog::tr("Others");
    }
    return {};
}

QString accessName(PermissionAccess access)
{
    switch (access) {
    case PermissionAccess::read:
        return PropertiesDialog::tr("Read");
    case PermissionAccess::write:
        return PropertiesDialog::tr("Write");
    case PermissionAccess::execute:
        return PropertiesDialog::tr("Execute");
    }
    return {};
}

/// What a screen reader says for one box: "Owner can read".
QString boxName(PermissionClass who, PermissionAccess access)
{
    // Rows follow owner, group, others and columns read, write, execute, matching the enum values
    // that index them. Whole sentences are kept instead of joined words, because word order
    // differs between languages.
    static const char *const names[3][3] = {
        {QT_TRANSLATE_NOOP("PropertiesDialog", "Owner can read"),
            QT_TRANSLATE_NOOP("PropertiesDialog", "Owner can write"),
            QT_TRANSLATE_NOOP("PropertiesDialog", "Owner can execute")},
        {QT_TRANSLATE_NOOP("PropertiesDialog", "Group can read"),
            QT_TRANSLATE_NOOP("PropertiesDialog", "Group can write"),
            QT_TRANSLATE_NOOP("PropertiesDialog", "Group can execute")},
        {QT_TRANSLATE_NOOP("PropertiesDialog", "Others can read"),
            QT_TRANSLATE_NOOP("PropertiesDialog", "Others can write"),
            QT_TRANSLATE_NOOP("PropertiesDialog", "Others can execute")},
    };
    return PropertiesDialog::tr(names[int(who)][int(access)]);
}

/// A value label: outside data, so plain text, and selectable so it can be copied. A screen
/// reader reads its text, with what it is as the description.
QLabel *valueLabel(const QString &text, const QString &what, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setWordWrap(true);
    label->setAccessibleDescription(what);
    return label;
}

QString kindText(const RemoteEntry &entry)
{
    // Tested first, so a link is called a link even if its kind says folder.
    if (entry.isSymbolicLink)
        return PropertiesDialog::tr("Symbolic link");
    return entry.kind == RemoteEntry::Kind::directory ? PropertiesDialog::tr("Folder")
                                                      : PropertiesDialog::tr("File");
}

QString sizeText(const RemoteEntry &entry)
{
    // A missing size differs from a size of zero: an empty file still shows its 0 bytes.
    if (!entry.size)
        return PropertiesDialog::tr("Not given by the server");
    return PropertiesDialog::tr("%1 (%2 bytes)")
        .arg(formatByteCount(*entry.size), QLocale().toString(*entry.size));
}

QString modifiedText(const RemoteEntry &entry)
{
    if (!entry.modified)
        return PropertiesDialog::tr("Not given by the server");
    const EntryDateFormatter dates;
    // When only the day is known, a time of day would be invented, so it is left out.
    if (entry.modifiedOnlyToTheDay)
        return dates.format(*entry.modified);
    return dates.formatWithTime(*entry.modified);
}

} // namespace

PropertiesDialog::PropertiesDialog(PropertiesModel *model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    // Ownership passes to the dialog, so the model must be allocated with new and is deleted along
    // with it.
    m_model->setParent(this);
    setObjectName(QStringLiteral("PropertiesDialog"));
    setWindowTitle(tr("Properties of \"%1\"").arg(shownName(m_model->entry().name)));
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself when closed, so it too must be created with new, and neither it
    // nor its model may be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // This has to come first: the show methods below use the widgets it creates. They then fill
    // those widgets once, as no signal has fired yet.
    setupLayout();
    showMode();
    showOctalText();
    showState();

    // Each change of mode or octal text also runs showState(), because the note and the OK button
    // depend on both.
    connect(m_model, &PropertiesModel::modeChanged, this, &PropertiesDialog::showMode);
    connect(m_model, &PropertiesModel::modeChanged, this, &PropertiesDialog::showState);
    connect(m_model, &PropertiesModel::octalTextChanged, this, &PropertiesDialog::showOctalText);
    connect(m_model, &PropertiesModel::octalTextChanged, this, &PropertiesDialog::showState);
    connect(m_model, &PropertiesModel::isApplyingChanged, this, &PropertiesDialog::showState);
    connect(m_model, &PropertiesModel::progressTextChanged, this,
        [this] { m_progress->setText(m_model->progressText()); });
    connect(m_model, &PropertiesModel::reportChanged, this, &PropertiesDialog::showReport);
    // For work that has a report, the model must have set it before emitting finished, or the
    // dialog would close without showing it.
    connect(m_model, &PropertiesModel::finished, this, [this] {
        // The work inside a folder ends with its report; a single change is done at once.
        if (m_model->report().isEmpty())
            accept();
    });
}

QCheckBox *PropertiesDialog::permissionBox(PermissionClass who, PermissionAccess access) const
{
    return m_boxes[int(who)][int(access)];
}

void PropertiesDialog::setupLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeDetails());
    layout->addWidget(makePermissions());

    m_progress = new QLabel(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    m_progress->setTextFormat(Qt::PlainText);
    layout->addWidget(m_progress);
    m_report = valueLabel(QString(), tr("Outcome"), this);
    m_report->setObjectName(QStringLiteral("report"));
    m_report->hide();
    layout->addWidget(m_report);
    m_failures = new QPlainTextEdit(this);
    m_failures->setObjectName(QStringLiteral("failures"));
    m_failures->setReadOnly(true);
    m_failures->setAccessibleName(tr("Items not changed"));
    m_failures->hide();
    layout->addWidget(m_failures);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    // The one button has two jobs, told apart by the report: before there is one it applies the
    // change, afterwards it only closes.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (m_model->report().isEmpty())
            m_model->apply();
        else
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &PropertiesDialog::reject);
}

// Cancel, Escape and the window's close button all arrive here, since QDialog turns a close into a
// reject. While work runs the dialog stays open and only asks the model to stop; a second attempt
// closes it once the model is no longer applying.
void PropertiesDialog::reject()
{
    if (m_model->isApplying()) {
        m_model->stop();
        return;
    }
    QDialog::reject();
}

QWidget *PropertiesDialog::makeDetails()
{
    const RemoteEntry &entry = m_model->entry();
    auto *details = new QWidget(this);
    auto *form = new QFormLayout(details);
    form->setContentsMargins(0, 0, 0, 0);
    // The label does double duty: with a colon it is the row's caption, without one it is the
    // description for screen readers.
    const auto addRow = [&](const QString &label, const QString &value, const char *name) {
        QLabel *shown = valueLabel(value, label, details);
        shown->setObjectName(QString::fromLatin1(name));
        form->addRow(label + u':', shown);
    };
    addRow(tr("Name"), shownName(entry.name), "name");
    addRow(tr("Kind"), kindText(entry), "kind");
    addRow(tr("Path"), shownName(m_model->path()), "path");
    addRow(tr("Size"), sizeText(entry), "size");
    addRow(tr("Modified"), modifiedText(entry), "modified");
    // Owner and group get a row only when the server gave them, unlike size and date, which say
    // that they are missing.
    if (!entry.owner.isEmpty())
        addRow(tr("Owner"), entry.owner, "owner");
    if (!entry.group.isEmpty())
        addRow(tr("Group"), entry.group, "group");
    return details;
}

QWidget *PropertiesDialog::makePermissions()
{
    auto *box = new QGroupBox(tr("Permissions"), this);
    auto *column = new QVBoxLayout(box);
    auto *grid = new QGridLayout;
    // Row 0 and column 0 hold the headings, so each box sits one further in than its enum values:
    // group write, with values 1 and 1, goes to row 2, column 2.
    for (const PermissionAccess access : accesses)
        grid->addWidget(new QLabel(accessName(access), box), 0, 1 + int(access), Qt::AlignCenter);
    const bool editable = m_model->canChangePermissions();
    for (const PermissionClass who : classes) {
        grid->addWidget(new QLabel(className(who), box), 1 + int(who), 0);
        for (const PermissionAccess access : accesses) {
            auto *check = new QCheckBox(box);
            check->setAccessibleName(boxName(who, access));
            check->setToolTip(boxName(who, access));
            check->setEnabled(editable);
            grid->addWidget(check, 1 + int(who), 1 + int(access), Qt::AlignCenter);
            m_boxes[int(who)][int(access)] = check;
            // Reached by the user's clicks but not by showMode(), which blocks the box's signals
            // while it sets them.
            connect(check, &QCheckBox::toggled, this,
                [this, who, access](bool on) { m_model->setBit(who, access, on); });
        }
    }
    column->addLayout(grid);

    auto *octalRow = new QHBoxLayout;
    auto *octalLabel = new QLabel(tr("Octal:"), box);
    m_octal = new QLineEdit(box);
    m_octal->setObjectName(QStringLiteral("octal"));
    m_octal->setAccessibleName(tr("Permissions in octal"));
    // Room for three permission digits and a leading one, as in 0755; it agrees with the note
    // about one to four digits.
    m_octal->setMaxLength(4);
    m_octal->setEnabled(editable);
    octalLabel->setBuddy(m_octal);
    octalRow->addWidget(octalLabel);
    octalRow->addWidget(m_octal);
    octalRow->addStretch();
    column->addLayout(octalRow);
    // textEdited is emitted for typing but not for setText(), so showOctalText() does not send the
    // model's own text back to it.
    connect(m_octal, &QLineEdit::textEdited, m_model, &PropertiesModel::setOctalText);

    m_modeNote = new QLabel(box);
    m_modeNote->setObjectName(QStringLiteral("modeNote"));
    m_modeNote->setTextFormat(Qt::PlainText);
    m_modeNote->setWordWrap(true);
    column->addWidget(m_modeNote);

    // Made only for a folder whose permissions can be changed. Otherwise m_appliesInside stays
    // null, so it must be tested before use.
    if (m_model->isFolder() && editable) {
        m_appliesInside = new QCheckBox(tr("Apply to everything inside"), box);
        m_appliesInside->setObjectName(QStringLiteral("appliesInside"));
        m_appliesInside->setToolTip(tr("The permissions you change here are changed on every "
                                       "folder and file inside too; each keeps the others. "
                                       "Links are left alone."));
        column->addWidget(m_appliesInside);
        connect(m_appliesInside, &QCheckBox::toggled, m_model, &PropertiesModel::setAppliesInside);
    }
    return box;
}

void PropertiesDialog::showMode()
{
    for (const PermissionClass who : classes)
        for (const PermissionAccess access : accesses) {
            QCheckBox *check = permissionBox(who, access);
            // Without the blocker each box would report its change while the rest still show the
            // old mode. Going from 755 to 644, clearing the first execute box would call setBit()
            // in the middle of the update.
            const QSignalBlocker blocker(check);
            check->setChecked(m_model->hasBit(who, access));
        }
}

void PropertiesDialog::showOctalText()
{
    // While the user types, the field usually holds the model's text already. Setting it again
    // would move the cursor to the end, so it is written only when it differs.
    if (m_octal->text() != m_model->octalText())
        m_octal->setText(m_model->octalText());
}

// Brings every control in line with the current phase. Editing: fields on, OK and Cancel.
// Applying: fields off, OK disabled and Cancel reading Stop. Done, meaning a report exists: fields
// off, and a single Close button.
void PropertiesDialog::showState()
{
    const bool applying = m_model->isApplying();
    const bool done = !m_model->report().isEmpty();
    // Only the first reason that applies is shown: a link that cannot be changed comes before a
    // bad octal value, and that before an unknown mode. With none, the note is hidden and takes no
    // space.
    QString note;
    if (!m_model->canChangePermissions())
        note = tr("The permissions of a link cannot be changed here: a change would reach what "
                  "it points to.");
    else if (!m_model->octalTextIsValid())
        note = tr("The octal value is one to four digits from 0 to 7.");
    else if (!m_model->mode())
        note = tr("Permissions unknown: the server did not list them.");
    m_modeNote->setText(note);
    m_modeNote->setVisible(!note.isEmpty());
    const bool editable = m_model->canChangePermissions() && !applying && !done;
    for (const PermissionClass who : classes)
        for (const PermissionAccess access : accesses)
            permissionBox(who, access)->setEnabled(editable);
    m_octal->setEnabled(editable);
    if (m_appliesInside)
        m_appliesInside->setEnabled(editable);
    // An invalid octal text blocks applying but not closing, so once there is a report the text no
    // longer counts.
    m_ok->setEnabled(!applying && (done || m_model->octalTextIsValid()));
    m_ok->setText(done ? tr("Close") : tr("OK"));
    m_cancel->setText(applying ? tr("Stop") : tr("Cancel"));
    m_cancel->setVisible(!done);
}

void PropertiesDialog::showReport()
{
    m_report->setText(m_model->report());
    m_report->setVisible(!m_model->report().isEmpty());
    QStringList lines;
    // Both values go into one arg() call, so a "%2" inside a remote path is kept as text; chained
    // calls would replace it.
    for (const TransferBatch::LeftItem &failure : m_model->failures())
        lines.append(tr("%1: %2").arg(failure.path, failure.reason));
    m_failures->setPlainText(lines.join(u'\n'));
    m_failures->setVisible(!lines.isEmpty());
    // A report marks the work as done, which changes the buttons and fields, and this method is
    // the only one connected to reportChanged.
    showState();
}

} // namespace Orvanta
