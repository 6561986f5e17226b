/*
 * Builds the site form, keeps its fields consistent with one another and turns them into a Site on
 * confirming. The table connectionChoices drives the connection box: its rows are added in table
 * order, so the box's current index is used directly as an index into the table. Text changes in
 * the name, address and port fields lead to updateConfirmButton, which asks refusal() for the
 * first problem; save() asks it again before it emits saveRequested. A pasted address and a picked
 * recent server both go through fillFromAddress. The constructor needs the form and the buttons in
 * place before the first updateConfirmButton.
 */
#include "ui/sites/siteeditorview.h"

#include <algorithm>

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/textrules.h"
#include "sites/sitesecurity.h"
#include "ui/widgets/divider.h"
#include "ui/sites/swatchbutton.h"
#include "ui/widgets/viewstyle.h"

namespace Orvanta {

namespace {

/// One entry of the connection choice: the protocol, and for FTP the security.
struct ConnectionChoice
{
    RemoteProtocol protocol;
    // Has no meaning of its own for the SFTP entry, but updatePlainWarning still reads it there,
    // so that entry must not say plain.
    ConnectionSecurity security;
    // Only marked for translation in the table; setupForm passes it to tr() when it fills the box.
    const char *label;
    // Not unique: FTP with required TLS and plain FTP share 21, so a port alone does not tell
    // which choice is meant.
    qint64 defaultPort;
};

// An SFTP site keeps the FTP security it had, so that choosing FTP again gives it back.
constexpr ConnectionChoice connectionChoices[] = {
    {RemoteProtocol::ftp, ConnectionSecurity::requireTLS,
        QT_TRANSLATE_NOOP("SiteEditorView", "FTP with TLS (required)"), 21},
    {RemoteProtocol::ftp, ConnectionSecurity::implicitTLS,
        QT_TRANSLATE_NOOP("SiteEditorView", "FTP with implicit TLS"), 990},
    {RemoteProtocol::ftp, ConnectionSecurity::plain,
        QT_TRANSLATE_NOOP("SiteEditorView", "Plain FTP (not encrypted)"), 21},
    {RemoteProtocol::sftp, ConnectionSecurity::requireTLS,
        QT_TRANSLATE_NOOP("SiteEditorView", "SFTP (SSH)"), 22},
};

// Finds the table row that shows a site. For SFTP the security is ignored, so an SFTP site that
// still carries plain gives index 3, while an FTP site with implicitTLS gives 1. A combination the
// table lacks falls back to 0, FTP with required TLS, which keeps the result a valid index.
int choiceIndexOf(const Site &site)
{
    for (int index = 0; index < int(std::size(connectionChoices)); ++index) {
        const ConnectionChoice &choice = connectionChoices[index];
        if (choice.protocol == site.protocol
            && (site.protocol == RemoteProtocol::sftp || choice.security == site.security))
            return index;
    }
    return 0;
}

// True for 21, 22 and 990, the ports the table names; a port such as 2121 counts as the user's
// own.
bool isDefaultPort(qint64 port)
{
    return std::any_of(std::begin(connectionChoices), std::end(connectionChoices),
        [port](const ConnectionChoice &choice) { return choice.defaultPort == port; });
}

// Makes a label from a raw colour name, as "blue" to "Blue"; an empty text comes back empty.
QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

} // namespace

// The sheet works on its own copy of the site, so cancelling leaves the caller's untouched. A site
// without a colour starts as gray, and since save() writes the selected colour in every mode, it
// leaves the sheet with gray set.
SiteEditorView::SiteEditorView(
    const Site &site, Mode mode, const QString &initialPassword, QWidget *parent)
    : QDialog(parent)
    , m_site(site)
    , m_mode(mode)
    , m_selectedColor(site.color.value_or(SiteColor::gray))
{
    setObjectName(QStringLiteral("SiteEditorView"));
    setWindowModality(Qt::WindowModal);
    // The sheet frees itself once closed, so the caller must not keep using its pointer after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(420, 400);
    setWindowTitle(mode == Mode::add ? tr("New Site")
            : mode == Mode::edit     ? tr("Edit Site")
                                     : tr("Connect to Server"));

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *form = new QWidget(this);
    setupForm(form, initialPassword);
    layout->addWidget(form, 1);
    layout->addWidget(makeDivider(this));
    auto *buttons = new QWidget(this);
    setupButtons(buttons);
    layout->addWidget(buttons);

    // The fields were created with their texts already in them, which emits no textChanged;
    // without this call an empty new site would open with the confirm button enabled and no reason
    // beside it.
    updateConfirmButton();
}

void SiteEditorView::setupForm(QWidget *container, const QString &initialPassword)
{
    auto *form = new QFormLayout(container);
    m_form = form;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_recent = new QComboBox(container);
    m_recent->setObjectName(QStringLiteral("recentAddresses"));
    m_recent->setPlaceholderText(tr("Choose a recent server"));
    m_recent->setAccessibleName(tr("Recent servers"));
    form->addRow(tr("Recent:"), m_recent);
    // Hidden until offerRecentAddresses brings a list in connect mode.
    form->setRowVisible(m_recent, false);
    // activated is emitted for the user's choice only, so filling or resetting the box in code
    // does not overwrite the fields.
    connect(m_recent, &QComboBox::activated, this, &SiteEditorView::fillFromRecent);

    const auto addField
        = [&](const QString &label, const QString &objectName, const QString &value) {
              auto *field = new QLineEdit(value, container);
              field->setObjectName(objectName);
              form->addRow(label, field);
              return field;
          };
    m_name = addField(tr("Name:"), QStringLiteral("name"), m_site.name);
    m_host = addField(tr("Address:"), QStringLiteral("host"), m_site.host);
    m_port = addField(tr("Port:"), QStringLiteral("port"), QString::number(m_site.port));
    m_username = addField(tr("Username:"), QStringLiteral("username"), m_site.username);
    m_password = addField(tr("Password:"), QStringLiteral("password"), initialPassword);
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordNote = new QLabel(tr("No secret service answers: passwords cannot be kept. "
                                   "Orvanta holds this one until it quits and asks for it "
                                   "when you connect after that."),
        container);
    m_passwordNote->setObjectName(QStringLiteral("passwordNote"));
    m_passwordNote->setWordWrap(true);
    m_passwordNote->setFont(TextStyle::caption(font()));
    m_passwordNote->setForegroundRole(QPalette::PlaceholderText);
    form->addRow(QString(), m_passwordNote);
    // Hidden until setPasswordsCanBeKept(false) is called.
    form->setRowVisible(m_passwordNote, false);

    m_security = new QComboBox(container);
    m_security->setObjectName(QStringLiteral("security"));
    // An FTP choice carries its security as its data, SFTP the protocol's name.
    for (const ConnectionChoice &choice : connectionChoices)
        m_security->addItem(tr(choice.label),
            choice.protocol == RemoteProtocol::ftp ? QVariant(int(choice.security))
                                                   : QVariant(rawValue(choice.protocol)));
    // Set before currentIndexChanged is connected below. Otherwise opening a saved site could move
    // its port: an SFTP site kept on port 21 would jump to 22 without the user touching anything.
    m_security->setCurrentIndex(choiceIndexOf(m_site));
    form->addRow(tr("Connection:"), m_security);
    m_keyFile = addField(tr("Key file:"), QStringLiteral("identityFile"), m_site.identityFile);
    m_keyFile->setPlaceholderText(tr("Your SSH agent and default keys"));
    m_plainWarning = new QLabel(
        tr("The password and every file travel unencrypted: anyone on the way can read them."),
        container);
    m_plainWarning->setObjectName(QStringLiteral("plainWarning"));
    m_plainWarning->setWordWrap(true);
    m_plainWarning->setFont(TextStyle::caption(font()));
    QPalette warningPalette = m_plainWarning->palette();
    warningPalette.setColor(QPalette::WindowText, SystemColor::orange);
    m_plainWarning->setPalette(warningPalette);
    form->addRow(QString(), m_plainWarning);
    // These two calls bring the warning and the key file row in line with the initial choice, as
    // the handler is not connected yet. They need both widgets to exist.
    updatePlainWarning();
    updateKeyFileRow();
    connect(
        m_security, &QComboBox::currentIndexChanged, this, &SiteEditorView::handleSecurityChosen);

    auto *colorRow = new QHBoxLayout;
    colorRow->addStretch();
    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(6);
    // A button group is exclusive by default, so checking one swatch unchecks the previous one;
    // the value that gets saved is m_selectedColor, set by the click.
    m_swatches = new QButtonGroup(container);
    for (const SiteColor color : allSiteColors()) {
        auto *swatch
            = new SwatchButton(SystemColor::ofSite(color), capitalised(rawValue(color)), container);
        swatch->setObjectName(QStringLiteral("swatch-") + rawValue(color));
        swatch->setChecked(color == m_selectedColor);
        m_swatches->addButton(swatch);
        connect(
            swatch, &QAbstractButton::clicked, this, [this, color] { m_selectedColor = color; });
        swatches->addWidget(swatch);
    }
    colorRow->addLayout(swatches);
    form->addRow(tr("Color:"), colorRow);
    // The rows are only hidden. m_name still exists and may be empty, which is why refusal() and
    // save() leave it out in this mode.
    if (m_mode == Mode::connect) {
        form->setRowVisible(m_name, false);
        form->setRowVisible(colorRow, false);
    }

    // editingFinished comes when the field is left or Enter is pressed, so a half-typed address is
    // not parsed at each key.
    connect(m_host, &QLineEdit::editingFinished, this, &SiteEditorView::handleHostEdited);
    for (QLineEdit *field : {m_name, m_host, m_port})
        connect(field, &QLineEdit::textChanged, this, &SiteEditorView::updateConfirmButton);
}

void SiteEditorView::setupButtons(QWidget *container)
{
    auto *row = new QHBoxLayout(container);
    // Says why the confirm button is disabled, beside it.
    m_refusal = new QLabel(container);
    m_refusal->setObjectName(QStringLiteral("refusal"));
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setWordWrap(true);
    m_refusal->setFont(TextStyle::caption(font()));
    m_refusal->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_refusal, 1);
    auto *cancel = new QPushButton(tr("Cancel"), container);
    // Push buttons in a dialog are autoDefault, so Enter on a focused Cancel would press it; with
    // this off, Enter goes to the confirm button.
    cancel->setAutoDefault(false);
    const QString confirm = m_mode == Mode::add ? tr("Add")
        : m_mode == Mode::edit                  ? tr("Save")
                                                : tr("Connect");
    m_confirm = new QPushButton(confirm, container);
    m_confirm->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(m_confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &SiteEditorView::save);
}

// Checks the name, the address and the port in that order and returns the first problem, so the
// user sees one reason at a time. It reads the fields afresh on each call and changes nothing.
std::optional<QString> SiteEditorView::refusal() const
{
    if (m_mode != Mode::connect && m_name->text().trimmed().isEmpty())
        return tr("Enter a name for the site.");
    const QString host = m_host->text().trimmed();
    if (host.isEmpty())
        return tr("Enter the server's address.");
    // A host name never holds a space; "my host name" would only fail later, at connect.
    const bool spaced = std::any_of(host.begin(), host.end(),
        [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
    // Spaces at either end were trimmed above and are accepted; this refuses those inside, such as
    // "my host", and control characters with the same message.
    if (spaced)
        return tr("The address cannot contain spaces.");
    const std::optional<qint64> port = parseDecimalInteger(m_port->text());
    // Port 0 and 65536 are refused, 1 and 65535 accepted. The parse result is tested first, as the
    // comparisons read its value.
    if (!port || *port < 1 || *port > 65535)
        return tr("The port must be a number from 1 to 65535.");
    return std::nullopt;
}

// Relies on the box's rows being in table order. For SFTP it returns the table's filler value, so
// save() uses the result for FTP only.
ConnectionSecurity SiteEditorView::chosenSecurity() const
{
    return connectionChoices[m_security->currentIndex()].security;
}

RemoteProtocol SiteEditorView::chosenProtocol() const
{
    return connectionChoices[m_security->currentIndex()].protocol;
}

void SiteEditorView::updateKeyFileRow()
{
    m_form->setRowVisible(m_keyFile, chosenProtocol() == RemoteProtocol::sftp);
}

void SiteEditorView::updatePlainWarning()
{
    const bool plain = chosenSecurity() == ConnectionSecurity::plain;
    m_plainWarning->setVisible(plain);
    // Tab never reaches the label: the choice itself tells a screen reader of the risk.
    m_security->setAccessibleDescription(plain ? m_plainWarning->text() : QString());
}

// Brings the rest of the form in line with a new connection choice. With port 21, picking implicit
// TLS gives 990, and picking SFTP after that gives 22; a port of 2121 is in no table row and
// stays, as does a text that is no number.
void SiteEditorView::handleSecurityChosen()
{
    updatePlainWarning();
    updateKeyFileRow();
    // Each choice has its usual port; a port left at another choice's follows the new one.
    const std::optional<qint64> port = parseDecimalInteger(m_port->text());
    const qint64 usual = connectionChoices[m_security->currentIndex()].defaultPort;
    if (port && *port != usual && isDefaultPort(*port))
        m_port->setText(QString::number(usual));
}

// The same reason goes beside the button and into its accessible description; once the input is
// usable, both are emptied.
void SiteEditorView::updateConfirmButton()
{
    const std::optional<QString> why = refusal();
    m_confirm->setEnabled(!why);
    m_refusal->setText(why.value_or(QString()));
    m_confirm->setAccessibleDescription(why.value_or(QString()));
}

// Replaces an earlier list. m_recentAddresses and the rows of the box must keep the same order,
// because fillFromRecent looks the server up by row.
void SiteEditorView::offerRecentAddresses(const QList<ServerAddress> &addresses)
{
    m_recentAddresses = addresses;
    m_recent->clear();
    for (const ServerAddress &address : addresses) {
        // A plain-FTP server says so: its address alone would read as one with TLS.
        const QString text = address.security == ConnectionSecurity::plain
            ? tr("%1 (plain FTP)").arg(address.toString())
            : address.toString();
        m_recent->addItem(text);
    }
    // No server counts as chosen yet, so the box shows its placeholder text instead of the first
    // address.
    m_recent->setCurrentIndex(-1);
    m_form->setRowVisible(m_recent, m_mode == Mode::connect && !addresses.isEmpty());
}

// Shows or hides the note below the password field. The text is also attached to the field itself,
// so a screen reader can give it when the field has the focus.
void SiteEditorView::setPasswordsCanBeKept(bool canBeKept)
{
    m_form->setRowVisible(m_passwordNote, !canBeKept);
    m_password->setAccessibleDescription(canBeKept ? QString() : m_passwordNote->text());
}

// The focus moves on to the password, the field most likely still to be filled in.
void SiteEditorView::fillFromRecent(int index)
{
    if (index < 0 || index >= m_recentAddresses.size())
        return;
    fillFromAddress(m_recentAddresses.at(index));
    m_password->setFocus(Qt::OtherFocusReason);
}

void SiteEditorView::fillFromAddress(const ServerAddress &address)
{
    m_host->setText(address.host);
    m_username->setText(address.username);
    // An address without a password leaves what is already in the field.
    if (address.password)
        m_password->setText(*address.password);
    // The connection first: choosing it may move the port to its default.
    m_security->setCurrentIndex(choiceIndexOf(address.toSite()));
    // Setting the port first would lose it in one case: an SFTP address on port 21 would be moved
    // to 22 by the choice that follows.
    m_port->setText(QString::number(address.port));
}

// Text without "://" is taken as a plain host name and left alone. fillFromAddress sets the fields
// with setText, which does not emit editingFinished, so this handler does not call itself.
void SiteEditorView::handleHostEdited()
{
    // "sftp://pi@raspberrypi.local:2222" in the address field fills in the rest; a text
    // that is no address stays as typed, for the usual checks.
    const QString text = m_host->text().trimmed();
    if (!text.contains(QStringLiteral("://")))
        return;
    const auto parsed = ServerAddress::parse(text);
    // parse returns either an address or something else; get_if gives null for the latter, and the
    // fields stay as they are.
    if (const auto *address = std::get_if<ServerAddress>(&parsed))
        fillFromAddress(*address);
}

void SiteEditorView::save()
{
    // An address still in the field (the button taken without leaving it) is read first.
    handleHostEdited();
    // Checked again because the address just read may have changed the host and the port since the
    // button was enabled.
    if (refusal())
        return;
    // Starting from the original keeps what the form does not show, such as the id by which the
    // site is known.
    Site site = m_site;
    site.host = m_host->text().trimmed();
    site.name = m_mode == Mode::connect ? site.host : m_name->text().trimmed();
    // refusal() has already made sure that the port parses, so the fallback is not reached here.
    site.port = parseDecimalInteger(m_port->text()).value_or(21);
    site.username = m_username->text();
    site.color = m_selectedColor;
    site.protocol = chosenProtocol();
    // Just the setting that belongs to the protocol is written: an FTP site keeps its earlier key
    // file, an SFTP site its earlier security.
    if (site.protocol == RemoteProtocol::ftp)
        site.security = chosenSecurity();
    else
        site.identityFile = m_keyFile->text().trimmed();
    // Emitted before accept(), since closing schedules the sheet's deletion.
    Q_EMIT saveRequested(site, m_password->text());
    accept();
}

} // namespace Orvanta
