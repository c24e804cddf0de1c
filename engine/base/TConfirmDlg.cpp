/*
 * Builds the question box on the shared message-box window with the question sound. It adds Yes,
 * No and Cancel to the button row, left to right in that order.
 */
#include "engine/base/TConfirmDlg.h"

#include "engine/base/ModalResults.h"

#include <QPushButton>

TConfirmDlg::TConfirmDlg(QWidget *pOwner, const QString &strHtml, const QString &strCaption)
    : TMessageBoxForm(pOwner, strHtml, strCaption, SystemSoundId::Question)
    , m_pBtnYes(AddButton(QStringLiteral("Yes"), ModalResult::Yes, QStringLiteral("btnYes")))
    , m_pBtnNo(AddButton(QStringLiteral("No"), ModalResult::No, QStringLiteral("btnNo")))
    , m_pBtnCancel(
          AddButton(QStringLiteral("Cancel"), ModalResult::Cancel, QStringLiteral("btnCancel")))
{
    // Makes Yes the button that Enter presses while no other push button has focus.
    m_pBtnYes->setDefault(true);
}
