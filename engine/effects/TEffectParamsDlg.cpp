/*
 * Base of the effect dialogs: the constructor makes OK and Cancel, which end the dialog with codes
 * 1 and 2. A derived constructor then calls SetCaption and passes its content to FinishLayout,
 * which puts the button row under it.
 */
#include "engine/effects/TEffectParamsDlg.h"

#include "engine/base/FormLook.h"
#include "engine/base/UtilFuncsHelp.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int s_nOkResult = 1;
constexpr int s_nCancelResult = 2;

} // namespace

TEffectParamsDlg::TEffectParamsDlg(QWidget *pOwner, const QString &strFormName)
    : QDialog(pOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(strFormName);
    FormLook::ApplyFormLook(this);
    m_pOK = FormLook::NewButton(this, QStringLiteral("OK"), QStringLiteral("OK"));
    m_pOK->setDefault(true);
    connect(m_pOK, &QPushButton::clicked, this, [this] { done(s_nOkResult); });
    m_pCancel = FormLook::NewButton(this, QStringLiteral("Cancel"), QStringLiteral("Cancel"));
    connect(m_pCancel, &QPushButton::clicked, this, [this] { done(s_nCancelResult); });
}

void TEffectParamsDlg::SetCaption(const QString &strCaption, int nHelpContext)
{
    setWindowTitle(strCaption);
    UtilFuncs::SetHelpContext(this, nHelpContext);
}

void TEffectParamsDlg::FinishLayout(QLayout *pContent)
{
    auto *pLayout = new QVBoxLayout(this);
    // With a fixed size, the dialog takes the size its content needs and cannot be resized.
    pLayout->setSizeConstraint(QLayout::SetFixedSize);
    pLayout->addLayout(pContent);
    pLayout->addLayout(FormLook::ButtonRow({ m_pOK, m_pCancel }));
}

// Escape or closing the window ends the dialog with the Cancel code too, not with QDialog's
// Rejected.
void TEffectParamsDlg::reject()
{
    done(s_nCancelResult);
}
