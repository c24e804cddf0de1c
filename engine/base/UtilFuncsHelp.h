#pragma once

class QWidget;

// Help context numbers of forms and controls, which the program's help router turns into pages.
// User-interface thread only.
namespace UtilFuncs {

void SetHelpContext(QWidget *pControl, int nContext);
// The control's own context, else that of the nearest owner that has one; 0 when none has.
[[nodiscard]] int HelpContextOf(const QWidget *pControl);

} // namespace UtilFuncs
