#pragma once

#include <QDialog>

class QLayout;
class QPushButton;

// What the effect parameter dialogs share: the form's look, its caption and help context, and
// "OK" (1) and "Cancel" (2) at the bottom right; Esc and the window's close give 2 as well.
// User-interface thread only.
class TEffectParamsDlg : public QDialog
{
    Q_OBJECT

public:
    [[nodiscard]] QPushButton *OK() const { return m_pOK; }
    [[nodiscard]] QPushButton *Cancel() const { return m_pCancel; }

    void reject() override;

protected:
    TEffectParamsDlg(QWidget *pOwner, const QString &strFormName);

    void SetCaption(const QString &strCaption, int nHelpContext);
    // Puts the dialog's own controls above the buttons; called once by each constructor.
    void FinishLayout(QLayout *pContent);

private:
    QPushButton *m_pOK = nullptr;
    QPushButton *m_pCancel = nullptr;
};
