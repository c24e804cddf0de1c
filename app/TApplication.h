#pragma once

#include <QApplication>
#include <QString>

#include <exception>

// The program's application object. An exception that escapes an event handler ends up here,
// is shown in the error box and the program goes on. User-interface thread only.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *pReceiver, QEvent *pEvent) override;

    // The text the error box shows: what() of a standard exception, else empty.
    [[nodiscard]] static QString ExceptionText(const std::exception_ptr &pException);
    // The error box: the text, the program's title as caption, "OK". Needs an application
    // object.
    static void ShowException(const std::exception_ptr &pException);
};
