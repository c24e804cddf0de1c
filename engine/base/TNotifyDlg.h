#pragma once

#include "engine/base/TMessageBoxForm.h"

// The message box: "OK" (the default, 1) and "Cancel" (2). Callers go through
// UtilFuncs::ShowNotification, which hides "Cancel". User-interface thread only.
class TNotifyDlg : public TMessageBoxForm
{
    Q_OBJECT

public:
    TNotifyDlg(QWidget *pOwner, const QString &strHtml, const QString &strCaption);

    [[nodiscard]] QPushButton *btnOK() const { return m_pBtnOK; }
    [[nodiscard]] QPushButton *btnCancel() const { return m_pBtnCancel; }

private:
    QPushButton *m_pBtnOK;
    QPushButton *m_pBtnCancel;
};
