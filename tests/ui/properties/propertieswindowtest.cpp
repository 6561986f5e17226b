#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "session/remoteentrylistmodel.h"
#include "support/ftpserverprocess.h"
#include "support/qtprinters.h"
#include "support/testfiles.h"
#include "ui/browser/entrydateformatter.h"
#include "ui/browser/filelist.h"
#include "ui/browser/remotepane.h"
#include "ui/properties/propertiesdialog.h"
#include "ui/shell/contentview.h"
#include "ui/viewtest.h"

using namespace Orvanta;
using namespace Orvanta::Testing;
using namespace Qt::StringLiterals;

namespace {

int modeOnDisk(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

bool setModeOnDisk(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

bool accessiblyChecked(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face && face->state().checked;
}

/// The window connected to vsftpd, whose root holds a script and a small site folder.
class PropertiesWindowTest : public ViewTest
{
protected:
    void start(bool allowsChmod)
    {
        m_server = std::make_unique<FtpServerProcess>(
            FtpServerProcess::Kind::vsftpd, u"127.0.0.1"_s, std::nullopt, 0, allowsChmod);
        ASSERT_TRUE(m_server->isRunning()) << m_server->startError().toStdString();
        ASSERT_TRUE(writeFile(onServer(u"cgi.sh"_s), "#!/bin/sh\n"));
        ASSERT_TRUE(writeFile(onServer(u"site/index.html"_s), "<p>"));
        ASSERT_TRUE(writeFile(onServer(u"site/data/notes.txt"_s), "x"));
        for (const auto &[path, mode] :
            {std::pair(u"cgi.sh"_s, 0644), {u"site"_s, 0755}, {u"site/index.html"_s, 0644},
                {u"site/data"_s, 0700}, {u"site/data/notes.txt"_s, 0600}})
            ASSERT_TRUE(setModeOnDisk(onServer(path), mode)) << path.toStdString();
        Site site;
        site.name = u"Test server"_s;
        site.host = m_server->host();
        site.port = m_server->port();
        site.username = m_server->user();
        site.security = ConnectionSecurity::plain;
        m_view = std::make_unique<ContentView>(environment());
        m_view->resize(1000, 700);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        QApplication::setActiveWindow(m_view.get());
        m_session.connect(site, m_server->password());
        waitIdle();
        ASSERT_TRUE(m_session.isConnected());
    }

    void waitIdle()
    {
        ASSERT_TRUE(
            eventually([&] { return !m_session.isConnecting() && !m_session.isLoading(); }));
    }

    QString onServer(const QString &path) const { return m_server->rootPath() + u'/' + path; }
    FileList *list() const { return m_view->remotePane()->fileList(); }

    /// The mode the listing shows for @p name; none while the entry is not listed.
    std::optional<int> modeListed(const QString &name) const
    {
        for (const RemoteEntry &entry : m_session.entries())
            if (entry.name == name)
                return entry.permissions;
        return std::nullopt;
    }

    /// Makes the entry current and presses Alt+Return on the list, as the user would.
    PropertiesDialog *openProperties(const QString &name)
    {
        const int row = list()->entryModel()->rowOfName(name);
        EXPECT_GE(row, 0) << name.toStdString();
        list()->setCurrentIndex(list()->entryModel()->index(row, 0));
        list()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list(), Qt::Key_Return, Qt::AltModifier);
        PropertiesDialog *found = nullptr;
        EXPECT_TRUE(eventually([&] {
            for (PropertiesDialog *dialog : m_view->findChildren<PropertiesDialog *>())
                if (dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        }));
        return found;
    }

    static QString labelText(const PropertiesDialog *dialog, const char *name)
    {
        const auto *label = dialog->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : u"<none>"_s;
    }

    int chmodsSent()
    {
        // The engine posts its log lines from its own thread before it finishes what they
        // belong to, so they can still be queued when the result is already seen: deliver
        // what is posted, and the log holds every line of what has finished.
        QCoreApplication::sendPostedEvents();
        int count = 0;
        for (const ExchangeLine &line : m_session.log().lines())
            if (line.direction == ExchangeLine::Direction::sent
                && line.text.startsWith(u"SITE CHMOD"_s))
                ++count;
        return count;
    }

    std::unique_ptr<ContentView> m_view;
    std::unique_ptr<FtpServerProcess> m_server;
};

// Ticking a box writes the octal value, typing the value ticks the boxes, OK changes the
// file's mode on the server and the listing shows it; OK with nothing changed sends nothing.
TEST_F(PropertiesWindowTest, BoxesAndOctalValueChangeTheFileOnTheServer)
{
    start(true);
    ASSERT_EQ(modeListed(u"cgi.sh"_s), 0644);
    PropertiesDialog *dialog = openProperties(u"cgi.sh"_s);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(labelText(dialog, "name"), u"cgi.sh"_s);
    EXPECT_EQ(labelText(dialog, "path"), u"/cgi.sh"_s);
    EXPECT_EQ(labelText(dialog, "owner"), u"0"_s) << "vsftpd lists numbers";
    EXPECT_NE(labelText(dialog, "modified"), u"<none>"_s);
    EXPECT_EQ(dialog->findChild<QCheckBox *>(u"appliesInside"_s), nullptr);
    auto *octal = dialog->findChild<QLineEdit *>(u"octal"_s);
    ASSERT_NE(octal, nullptr);
    EXPECT_EQ(octal->text(), u"644"_s);
    EXPECT_EQ(accessibleName(octal), u"Permissions in octal"_s);

    QCheckBox *ownerExecute
        = dialog->permissionBox(PermissionClass::owner, PermissionAccess::execute);
    EXPECT_EQ(accessibleName(ownerExecute), u"Owner can execute"_s);
    EXPECT_TRUE(dialog->permissionBox(PermissionClass::owner, PermissionAccess::read)->isChecked());
    EXPECT_FALSE(ownerExecute->isChecked());
    // A screen reader hears the values and the boxes' states.
    EXPECT_TRUE(accessibleName(dialog->findChild<QLabel *>(u"size"_s)).contains(u"(10 bytes)"_s))
        << accessibleName(dialog->findChild<QLabel *>(u"size"_s)).toStdString();
    EXPECT_TRUE(
        accessiblyChecked(dialog->permissionBox(PermissionClass::others, PermissionAccess::read)));
    EXPECT_FALSE(accessiblyChecked(ownerExecute));
    ownerExecute->click();
    EXPECT_TRUE(accessiblyChecked(ownerExecute));
    EXPECT_EQ(octal->text(), u"744"_s);

    octal->selectAll();
    QTest::keyClicks(octal, u"755"_s);
    EXPECT_TRUE(
        dialog->permissionBox(PermissionClass::group, PermissionAccess::execute)->isChecked());
    EXPECT_TRUE(
        dialog->permissionBox(PermissionClass::others, PermissionAccess::execute)->isChecked());
    EXPECT_FALSE(
        dialog->permissionBox(PermissionClass::group, PermissionAccess::write)->isChecked());

    dialog->findChild<QPushButton *>(u"ok"_s)->click();
    ASSERT_TRUE(eventually([&] { return modeListed(u"cgi.sh"_s) == 0755; }));
    EXPECT_EQ(modeOnDisk(onServer(u"cgi.sh"_s)), 0755);
    EXPECT_FALSE(m_session.hasError()) << m_session.errorText().toStdString();
    EXPECT_EQ(chmodsSent(), 1);

    waitIdle();
    PropertiesDialog *again = openProperties(u"cgi.sh"_s);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->findChild<QLineEdit *>(u"octal"_s)->text(), u"755"_s);
    again->findChild<QPushButton *>(u"ok"_s)->click();
    EXPECT_TRUE(eventually([&] { return !again->isVisible(); }));
    EXPECT_EQ(chmodsSent(), 1) << "nothing changed, nothing sent";
}

// Group write for a folder and everything inside: each entry gains it and keeps its other
// bits; the dialog stays for the report.
TEST_F(PropertiesWindowTest, ApplyToEverythingInsideChangesTheTreeOnDisk)
{
    start(true);
    PropertiesDialog *dialog = openProperties(u"site"_s);
    ASSERT_NE(dialog, nullptr);
    dialog->permissionBox(PermissionClass::group, PermissionAccess::write)->click();
    auto *inside = dialog->findChild<QCheckBox *>(u"appliesInside"_s);
    ASSERT_NE(inside, nullptr);
    inside->click();
    dialog->findChild<QPushButton *>(u"ok"_s)->click();
    auto *report = dialog->findChild<QLabel *>(u"report"_s);
    ASSERT_TRUE(eventually([&] { return !report->text().isEmpty(); }));
    EXPECT_EQ(report->text(), u"3 items inside changed."_s);
    EXPECT_EQ(modeOnDisk(onServer(u"site"_s)), 0775);
    EXPECT_EQ(modeOnDisk(onServer(u"site/index.html"_s)), 0664);
    EXPECT_EQ(modeOnDisk(onServer(u"site/data"_s)), 0720);
    EXPECT_EQ(modeOnDisk(onServer(u"site/data/notes.txt"_s)), 0620);
    EXPECT_EQ(dialog->findChild<QPushButton *>(u"ok"_s)->text(), u"Close"_s);
    ASSERT_TRUE(eventually([&] { return modeListed(u"site"_s) == 0775; }));
    dialog->findChild<QPushButton *>(u"ok"_s)->click();
    EXPECT_TRUE(eventually([&] { return !dialog->isVisible(); }));
}

// A server that refuses SITE CHMOD says so in the window's error alert; the mode stays.
TEST_F(PropertiesWindowTest, AServerThatRefusesSaysSo)
{
    start(false);
    PropertiesDialog *dialog = openProperties(u"cgi.sh"_s);
    ASSERT_NE(dialog, nullptr);
    dialog->permissionBox(PermissionClass::owner, PermissionAccess::execute)->click();
    dialog->findChild<QPushButton *>(u"ok"_s)->click();
    ASSERT_TRUE(
        eventually([&] { return m_view->errorAlert() && m_view->errorAlert()->isVisible(); }));
    EXPECT_EQ(m_view->errorAlert()->text(),
        u"Could not change the permissions of \"cgi.sh\" in /: The server does not allow "
        "changing permissions."_s);
    EXPECT_EQ(m_view->errorAlert()->windowTitle(), u"Could Not Change Permissions"_s);
    EXPECT_EQ(modeOnDisk(onServer(u"cgi.sh"_s)), 0644);
}

// Applied to everything inside on a server that refuses SITE CHMOD: one command is refused,
// the report says so once and nothing on disk changes.
TEST_F(PropertiesWindowTest, ApplyInsideOnAServerThatRefusesReportsItOnce)
{
    start(false);
    PropertiesDialog *dialog = openProperties(u"site"_s);
    ASSERT_NE(dialog, nullptr);
    dialog->permissionBox(PermissionClass::group, PermissionAccess::write)->click();
    dialog->findChild<QCheckBox *>(u"appliesInside"_s)->click();
    dialog->findChild<QPushButton *>(u"ok"_s)->click();
    auto *report = dialog->findChild<QLabel *>(u"report"_s);
    ASSERT_TRUE(eventually([&] { return !report->text().isEmpty(); }));
    EXPECT_EQ(
        report->text(), u"The server does not allow changing permissions: nothing was changed."_s);
    for (const auto &[path, mode] : {std::pair(u"site"_s, 0755), {u"site/index.html"_s, 0644},
             {u"site/data"_s, 0700}, {u"site/data/notes.txt"_s, 0600}})
        EXPECT_EQ(modeOnDisk(onServer(path)), mode) << path.toStdString();
}

// Without a listed mode no box is ticked and the dialog says why; a link's boxes are shown
// but cannot be changed.
TEST_F(PropertiesWindowTest, UnknownModesAndLinks)
{
    // A date listed with a year has no time of day to show; one with a time shows it, even
    // when the time listed is midnight.
    const QDateTime yearOnly(QDate(2019, 1, 5), QTime(0, 0));
    const QDateTime withTime(QDate(2024, 3, 7), QTime(0, 0));
    RemoteEntry dosFile {u"report.txt"_s, RemoteEntry::Kind::file, 12, yearOnly};
    dosFile.modifiedOnlyToTheDay = true;
    PropertiesDialog unknown(
        new PropertiesModel(m_session, m_transfers, dosFile, u"/pub"_s), nullptr);
    unknown.setAttribute(Qt::WA_DeleteOnClose, false);
    for (const PermissionClass who :
        {PermissionClass::owner, PermissionClass::group, PermissionClass::others})
        for (const PermissionAccess access :
            {PermissionAccess::read, PermissionAccess::write, PermissionAccess::execute}) {
            EXPECT_FALSE(unknown.permissionBox(who, access)->isChecked());
            EXPECT_TRUE(unknown.permissionBox(who, access)->isEnabled());
        }
    EXPECT_TRUE(unknown.findChild<QLineEdit *>(u"octal"_s)->text().isEmpty());
    EXPECT_EQ(
        labelText(&unknown, "modeNote"), u"Permissions unknown: the server did not list them."_s);
    EXPECT_EQ(labelText(&unknown, "owner"), u"<none>"_s) << "no row for what is not given";
    EXPECT_EQ(labelText(&unknown, "modified"), EntryDateFormatter().format(yearOnly));

    RemoteEntry link {u"up -> .."_s, RemoteEntry::Kind::file, 2, withTime};
    link.isSymbolicLink = true;
    link.permissions = 0777;
    PropertiesDialog linked(new PropertiesModel(m_session, m_transfers, link, u"/pub"_s), nullptr);
    linked.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(
        linked.permissionBox(PermissionClass::others, PermissionAccess::write)->isChecked());
    EXPECT_FALSE(
        linked.permissionBox(PermissionClass::others, PermissionAccess::write)->isEnabled());
    EXPECT_FALSE(linked.findChild<QLineEdit *>(u"octal"_s)->isEnabled());
    EXPECT_EQ(labelText(&linked, "modified"), EntryDateFormatter().formatWithTime(withTime));
    EXPECT_EQ(labelText(&linked, "kind"), u"Symbolic link"_s);
}

} // namespace
