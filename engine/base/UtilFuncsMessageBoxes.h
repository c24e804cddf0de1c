#pragma once

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// The program's questions and messages to the user. Each call shows a modal box centred over
// the owner, waits for the user and returns the result. User-interface thread only.
//
// The text is HTML: "<br>" breaks a line, and so does a line break in the text. Nothing is
// escaped here: a caller that puts a path, a file name, an error text or any other outside text
// into it escapes that part with QString::toHtmlEscaped().
//
// A box closed without its buttons (Esc, the window's close) returns 2.
namespace UtilFuncs {

// 6 (Yes), 7 (No) or 2 (Cancel). The program passes the caption "Confirm".
int AskYesNoCancel(QWidget *pOwner, const QString &strHtml, const QString &strCaption);
// The same box without "Cancel": 6 or 7 (2 when closed otherwise).
int AskYesNo(QWidget *pOwner, const QString &strHtml, const QString &strCaption);
// "OK" alone: 1 (2 when closed otherwise). The program passes the caption "Notification".
int ShowNotification(QWidget *pOwner, const QString &strHtml, const QString &strCaption);

enum class MessageBoxKind
{
    Confirm, // AskYesNoCancel, AskYesNo
    Notification, // ShowNotification
};

// What a box would have shown.
struct MessageBoxRequest
{
    MessageBoxKind kind = MessageBoxKind::Confirm;
    QString strCaption;
    QString strHtml; // exactly as the caller passed it
    QList<int> vButtons; // results of the visible buttons, left to right: {6, 7, 2}, {6, 7}, {1}
    QWidget *pOwner = nullptr;
};

using MessageBoxHook = std::function<int(const MessageBoxRequest &)>;

// While a hook is set, every box calls it instead of showing itself (no window, no sound) and
// returns what the hook returns. Tests answer the program's questions this way:
//     const auto previous = UtilFuncs::SetMessageBoxHook(
//         [&](const UtilFuncs::MessageBoxRequest &request) { seen.push_back(request); return 6; });
//     ...
//     UtilFuncs::SetMessageBoxHook(previous);
// An empty hook shows the boxes again. Returns the hook that was set before.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

} // namespace UtilFuncs
