#include "engine/base/TConfirmDlg.h"

#include <QPushButton>

TConfirmDlg::TConfirmDlg(QWidget *pOwner, const QString &strHtml, const QString &strCaption)
    : TMessageBoxForm(pOwner, strHtml, strCaption, SystemSoundId::Question)
    , m_pBtnYes(AddButton(QStringLiteral("Yes"), 6, QStringLiteral("btnYes")))
    , m_pBtnNo(AddButton(QStringLiteral("No"), 7, QStringLiteral("btnNo")))
    , m_pBtnCancel(AddButton(QStringLiteral("Cancel"), 2, QStringLiteral("btnCancel")))
{
    m_pBtnYes->setDefault(true);
}
