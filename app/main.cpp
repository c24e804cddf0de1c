#include "app/TApplication.h"
#include "app/TMainWindow.h"
#include "app/TSplashScreens.h"
#include "app/TTBXKorvantelTheme.h"
#include "engine/base/AppIdentity.h"

#include <QCoreApplication>
#include <QPointer>

#include <exception>
#include <memory>

namespace {

// The splash frees itself; pSplash only cleans up after a program that ended sooner.
void RunProgram(QPointer<TSplashScreens> &pSplash)
{
    InitAppIdentity();
    // Every window's menus, toolbars and status bar take the program's own colours.
    QApplication::setStyle(new TTBXKorvantelTheme);
    pSplash = new TSplashScreens;
    pSplash->show();
    pSplash->repaint();
    // Maps the splash, so it is on screen while the main window is built.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::setApplicationName(QStringLiteral("Korvantel CD Recorder"));
    TMainWindow mainWindow;
    // The program ends with the main window, whatever other windows are still open.
    QObject::connect(
        &mainWindow, &TMainWindow::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    mainWindow.show();
    QCoreApplication::exec();
    delete pSplash.data();
}

} // namespace

// There is no command line: the arguments go to the application object only.
int main(int argc, char *argv[])
{
    std::unique_ptr<TApplication> pApplication;
    QPointer<TSplashScreens> pSplash;
    try {
        pApplication = std::make_unique<TApplication>(argc, argv);
        QGuiApplication::setQuitOnLastWindowClosed(false);
        RunProgram(pSplash);
    } catch (...) {
        // The splash stays on top: the box would open under it.
        delete pSplash.data();
        if (pApplication)
            TApplication::ShowException(std::current_exception());
    }
    return 0;
}
