/*
 * Builds the notification box on the shared message-box window with the exclamation sound. It puts
 * OK and then Cancel in the button row.
 */
#include "engine/base/TNotifyDlg.h"

#include "engine/base/ModalResults.h"

#include <QPushButton>

TNotifyDlg::TNotifyDlg(QWidget *pOwner, const QString &strHtml, const QString &strCaption)
    : TMessageBoxForm(pOwner, strHtml, strCaption, SystemSoundId::Exclamation)
    , m_pBtnOK(AddButton(QStringLiteral("OK"), ModalResult::Ok, QStringLiteral("btnOK")))
    , m_pBtnCancel(
          AddButton(QStringLiteral("Cancel"), ModalResult::Cancel, QStringLiteral("btnCancel")))
{
    // Makes OK the button that Enter presses while no other push button has focus.
    m_pBtnOK->setDefault(true);
}
