#pragma once

#include <QMainWindow>
#include <QPointer>

#include "ui/viewenvironment.h"

namespace Orvanta {

class AboutView;
class ContentView;
class SiteEditorView;

/// @brief One main window: the content view, the File and Help menus, and the new-site
/// and About sheets, which open over this window only, one of each at a time; the new-site
/// sheet opens from the menu and at the sidebar's request. Requests that concern the whole
/// application (another window, help, quit) are announced for the shell to carry out.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(const ViewEnvironment &environment, QWidget *parent = nullptr);

    ContentView *contentView() const { return m_content; }

    void showNewSiteSheet();
    void showAbout();

Q_SIGNALS:
    void newWindowRequested();
    void helpRequested();
    void quitRequested();

private:
    void setupMenus();

    ViewEnvironment m_environment;
    ContentView *m_content = nullptr;
    QPointer<SiteEditorView> m_newSiteSheet;
    QPointer<AboutView> m_about;
};

} // namespace Orvanta
