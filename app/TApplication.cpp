/*
 * Catches exceptions thrown while an event is delivered and reports them in a modal error box
 * instead of ending the program.
 */
#include "app/TApplication.h"

#include <QMessageBox>

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{ }

bool TApplication::notify(QObject *pReceiver, QEvent *pEvent)
{
    try {
        return QApplication::notify(pReceiver, pEvent);
    } catch (...) {
        ShowException(std::current_exception());
    }
    // After an exception the event counts as not handled.
    return false;
}

QString TApplication::ExceptionText(const std::exception_ptr &pException)
{
    try {
        if (pException)
            std::rethrow_exception(pException);
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) { }
    return {};
}

void TApplication::ShowException(const std::exception_ptr &pException)
{
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
        ExceptionText(pException), QMessageBox::Ok);
    // Plain text, so the message is never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
