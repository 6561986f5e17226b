#pragma once

#include <optional>

#include <QDialog>

#include "sites/serveraddress.h"
#include "sites/site.h"

class QButtonGroup;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Orvanta {

/// @brief The sheet in which a site is created or edited, or a server is named for a
/// connection without saving it. It edits copies of the site's fields and a password,
/// enables its confirm button only while the input can be used (saying why not beside it),
/// and on confirming announces
/// the finished site and the password, then closes. It never touches the site store itself.
/// The connection choice (FTP with TLS, FTP with implicit TLS, plain FTP, SFTP) warns while
/// plain FTP is chosen, asks for a key file for SFTP, and moves a port left at one choice's
/// usual port to the new choice's. An address typed into the address field
/// ("sftp://user@host:port", "ftp://", "ftps://") fills in the rest once it is left.
class SiteEditorView final : public QDialog
{
    Q_OBJECT

public:
    /// Whether the sheet adds a new site, edits a saved one, or asks for a server to connect
    /// to without saving it (no name and no colour then; the name becomes the address).
    enum class Mode { add, edit, connect };

    SiteEditorView(const Site &site, Mode mode, const QString &initialPassword, QWidget *parent);

    /// Offers servers to pick from (newest first), for a connection: picking one fills in
    /// its address, port, user name and security. Shown only when there are any.
    void offerRecentAddresses(const QList<ServerAddress> &addresses);
    /// Off, the sheet says beside the password that it cannot be kept across runs (no
    /// secret service answers).
    void setPasswordsCanBeKept(bool canBeKept);

Q_SIGNALS:
    void saveRequested(const Site &site, const QString &password);

private:
    void setupForm(QWidget *container, const QString &initialPassword);
    void setupButtons(QWidget *container);
    /// Why the input cannot be used yet, or nothing when it can.
    std::optional<QString> refusal() const;
    void updateConfirmButton();
    ConnectionSecurity chosenSecurity() const;
    RemoteProtocol chosenProtocol() const;
    /// The key file is asked for SFTP only.
    void updateKeyFileRow();
    void handleSecurityChosen();
    void updatePlainWarning();
    void save();
    void fillFromRecent(int index);
    void fillFromAddress(const ServerAddress &address);
    void handleHostEdited();

    Site m_site;
    Mode m_mode;
    SiteColor m_selectedColor;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_host = nullptr;
    QLineEdit *m_port = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QComboBox *m_security = nullptr;
    QLineEdit *m_keyFile = nullptr;
    QFormLayout *m_form = nullptr;
    QComboBox *m_recent = nullptr;
    QList<ServerAddress> m_recentAddresses;
    QLabel *m_plainWarning = nullptr;
    QLabel *m_passwordNote = nullptr;
    QPushButton *m_confirm = nullptr;
    QLabel *m_refusal = nullptr;
    QButtonGroup *m_swatches = nullptr;
};

} // namespace Orvanta
