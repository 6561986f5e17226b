#include "ui/help/helpwindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include "ui/help/helpview.h"

namespace Orvanta {

namespace {

// Lives for the rest of the run once created; closing the window only hides it.
HelpView *helpWindow = nullptr;

HelpView *createWindow()
{
    auto *window = new HelpView;
    window->setWindowTitle(QCoreApplication::translate("HelpWindow", "Orvanta Help"));
    // The help window alone must not keep the application running.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    auto *close = new QAction(window);
    close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
    window->resize(900, 600);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    return window;
}

} // namespace

void HelpWindow::show()
{
    if (!helpWindow)
        helpWindow = createWindow();
    helpWindow->setWindowState(helpWindow->windowState() & ~Qt::WindowMinimized);
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

} // namespace Orvanta
