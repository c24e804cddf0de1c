#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvantel CD Recorder"));
    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("Korvantel CD Recorder"));
    mainWindow.resize(640, 480);
    mainWindow.show();
    return QApplication::exec();
}
