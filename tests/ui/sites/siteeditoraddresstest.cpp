#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "support/qtprinters.h"
#include "ui/sites/siteeditorview.h"

using namespace Orvanta;

namespace {

// An address typed or pasted into the address field of Connect to Server fills in the rest
// once the field is left; anything else stays as typed.
TEST(SiteEditorAddress, ATypedAddressFillsInTheServer)
{
    const struct
    {
        const char *typed;
        const char *host;
        const char *port;
        const char *username;
        const char *password;
        const char *choice;
    } cases[] = {
        {"sftp://pi@raspberrypi.local:2222", "raspberrypi.local", "2222", "pi", "", "SFTP (SSH)"},
        {"sftp://pi@raspberrypi.local/home/pi", "raspberrypi.local", "22", "pi", "", "SFTP (SSH)"},
        {"ftps://files.example", "files.example", "990", "", "", "FTP with implicit TLS"},
        {"ftp://me:secret@files.example:2121/pub", "files.example", "2121", "me", "secret",
            "FTP with TLS (required)"},
        // Not an address: left for the usual checks.
        {"files.example", "files.example", "21", "", "", "FTP with TLS (required)"},
        {"gopher://files.example", "gopher://files.example", "21", "", "",
            "FTP with TLS (required)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        QWidget window;
        auto *editor
            = new SiteEditorView(Site(), SiteEditorView::Mode::connect, QString(), &window);
        window.show();
        editor->show();
        auto *host = editor->findChild<QLineEdit *>(QStringLiteral("host"));
        ASSERT_NE(host, nullptr);
        host->setFocus();
        QTest::keyClicks(host, QString::fromUtf8(c.typed));
        editor->findChild<QLineEdit *>(QStringLiteral("username"))->setFocus();
        EXPECT_EQ(host->text(), QString::fromUtf8(c.host));
        EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("port"))->text(),
            QString::fromUtf8(c.port));
        EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("username"))->text(),
            QString::fromUtf8(c.username));
        EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("password"))->text(),
            QString::fromUtf8(c.password));
        EXPECT_EQ(editor->findChild<QComboBox *>(QStringLiteral("security"))->currentText(),
            QString::fromUtf8(c.choice));
    }
}

} // namespace
