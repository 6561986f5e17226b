#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "support/qtprinters.h"
#include "ui/sites/siteeditorview.h"

using namespace Orvanta;

namespace {

// An address typed or pasted into the address field of Connect to Server fills in the rest
// once the field is left (here by Return, which then connects); anything else stays as typed.
TEST(SiteEditorAddress, ATypedAddressFillsInTheServer)
{
    const struct
    {
        const char *typed;
        const char *host;
        qint64 port;
        const char *username;
        const char *password;
        RemoteProtocol protocol;
        ConnectionSecurity security;
    } cases[] = {
        {"sftp://pi@raspberrypi.local:2222", "raspberrypi.local", 2222, "pi", "",
            RemoteProtocol::sftp, ConnectionSecurity::requireTLS},
        {"sftp://pi@raspberrypi.local/home/pi", "raspberrypi.local", 22, "pi", "",
            RemoteProtocol::sftp, ConnectionSecurity::requireTLS},
        {"ftps://files.example", "files.example", 990, "", "", RemoteProtocol::ftp,
            ConnectionSecurity::implicitTLS},
        {"ftp://me:secret@files.example:2121/pub", "files.example", 2121, "me", "secret",
            RemoteProtocol::ftp, ConnectionSecurity::requireTLS},
        // Not an address: left as typed.
        {"files.example", "files.example", 21, "", "", RemoteProtocol::ftp,
            ConnectionSecurity::requireTLS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QWidget window;
        auto *editor
            = new SiteEditorView(Site(), SiteEditorView::Mode::connect, QString(), &window);
        window.show();
        editor->show();
        std::optional<Site> saved;
        QString password;
        QObject::connect(editor, &SiteEditorView::saveRequested,
            [&](const Site &site, const QString &typedPassword) {
                saved = site;
                password = typedPassword;
            });
        auto *host = editor->findChild<QLineEdit *>(QStringLiteral("host"));
        ASSERT_NE(host, nullptr);
        QTest::keyClicks(host, QString::fromUtf8(c.typed));
        QTest::keyClick(host, Qt::Key_Return);
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->host, QString::fromUtf8(c.host));
        EXPECT_EQ(saved->port, c.port);
        EXPECT_EQ(saved->username, QString::fromUtf8(c.username));
        EXPECT_EQ(password, QString::fromUtf8(c.password));
        EXPECT_EQ(saved->protocol, c.protocol);
        EXPECT_EQ(saved->security, c.security);
    }
}

} // namespace
