#pragma once

#include "engine/base/TMessageBoxForm.h"

// The question box: "Yes" (the default, 6), "No" (7) and "Cancel" (2). Callers go through
// UtilFuncs::AskYesNoCancel and UtilFuncs::AskYesNo. User-interface thread only.
class TConfirmDlg : public TMessageBoxForm
{
    Q_OBJECT

public:
    TConfirmDlg(QWidget *pOwner, const QString &strHtml, const QString &strCaption);

    [[nodiscard]] QPushButton *btnYes() const { return m_pBtnYes; }
    [[nodiscard]] QPushButton *btnNo() const { return m_pBtnNo; }
    [[nodiscard]] QPushButton *btnCancel() const { return m_pBtnCancel; }

private:
    QPushButton *m_pBtnYes;
    QPushButton *m_pBtnNo;
    QPushButton *m_pBtnCancel;
};
