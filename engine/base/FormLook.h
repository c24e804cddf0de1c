#pragma once

#include <initializer_list>

class QAbstractButton;
class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

// The look that the program's forms share: a light gray face (red, green and blue 234), 8-point
// text that does not follow the system font size, and push buttons with the program's own face,
// shadow and light colours. User-interface thread only.
namespace FormLook {

// Background and font of a form; its controls inherit them.
void ApplyFormLook(QWidget *pForm);
void ApplyButtonLook(QAbstractButton *pButton);
// A push button of the form with the program's look.
[[nodiscard]] QPushButton *NewButton(
    QWidget *pForm, const QString &strCaption, const QString &strName);
// The buttons in a row against the right edge.
[[nodiscard]] QHBoxLayout *ButtonRow(std::initializer_list<QPushButton *> vButtons);

} // namespace FormLook
