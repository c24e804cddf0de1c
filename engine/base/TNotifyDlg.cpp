#include "engine/base/TNotifyDlg.h"

#include <QPushButton>

TNotifyDlg::TNotifyDlg(QWidget *pOwner, const QString &strHtml, const QString &strCaption)
    : TMessageBoxForm(pOwner, strHtml, strCaption, SystemSoundId::Exclamation)
    , m_pBtnOK(AddButton(QStringLiteral("OK"), 1, QStringLiteral("btnOK")))
    , m_pBtnCancel(AddButton(QStringLiteral("Cancel"), 2, QStringLiteral("btnCancel")))
{
    m_pBtnOK->setDefault(true);
}
