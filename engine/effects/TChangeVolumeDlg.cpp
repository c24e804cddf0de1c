/*
 * Builds the dialog that asks for the start and end level of the selection, each a whole-percent
 * spin edit from NewLevelSpin, with a soft-edge panel below; the getters read the controls once
 * the dialog is done.
 */
#include "engine/effects/TChangeVolumeDlg.h"

#include "engine/effects/TExactSpinEdit.h"
#include "engine/effects/TSoftEdgePanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int s_nHelpContext = 750;

// The spin has no decimals and a range of 0 .. 1000 %, with the range set before the starting
// level; the dialog, as its parent, owns the spin.
TExactSpinEdit *NewLevelSpin(QWidget *pParent, const QString &strName, int nLevel)
{
    auto *pSpin = new TExactSpinEdit(pParent);
    pSpin->setObjectName(strName);
    pSpin->setDecimals(0);
    pSpin->setRange(0.0, 1000.0);
    pSpin->setSuffix(QStringLiteral("%"));
    pSpin->SetValue(nLevel);
    return pSpin;
}

} // namespace

TChangeVolumeDlg::TChangeVolumeDlg(
    QWidget *pOwner, int nStartLevel, int nEndLevel, std::int32_t nSoftStart, std::int32_t nSoftEnd)
    : TEffectParamsDlg(pOwner, QStringLiteral("ChangeVolumeDlg"))
{
    SetCaption(QStringLiteral("Change Levels"), s_nHelpContext);
    auto *pText = new QLabel(
        QStringLiteral("Set the levels for the Start and End<BR>of the current selection."), this);
    // Rich text is needed so that the <BR> in the label breaks the line.
    pText->setTextFormat(Qt::RichText);
    pText->setAlignment(Qt::AlignCenter);
    m_pSpinStartLevel = NewLevelSpin(this, QStringLiteral("spinStartLevel"), nStartLevel);
    m_pSpinEndLevel = NewLevelSpin(this, QStringLiteral("spinEndLevel"), nEndLevel);
    m_pSoftEdges = new TSoftEdgePanel(this, nSoftStart, nSoftEnd);

    // Labels are in row 0 above their spins in row 1, with start in column 0 and end in column 1.
    auto *pLevels = new QGridLayout;
    pLevels->addWidget(new QLabel(QStringLiteral("Start Level"), this), 0, 0);
    pLevels->addWidget(new QLabel(QStringLiteral("End Level"), this), 0, 1);
    pLevels->addWidget(m_pSpinStartLevel, 1, 0);
    pLevels->addWidget(m_pSpinEndLevel, 1, 1);
    auto *pContent = new QVBoxLayout;
    pContent->addWidget(pText);
    pContent->addLayout(pLevels);
    pContent->addWidget(m_pSoftEdges);
    FinishLayout(pContent);
}

int TChangeVolumeDlg::GetStartLevel() const
{
    // The cast truncates any fraction toward zero.
    return static_cast<int>(m_pSpinStartLevel->Value());
}

int TChangeVolumeDlg::GetEndLevel() const
{
    return static_cast<int>(m_pSpinEndLevel->Value());
}

std::int32_t TChangeVolumeDlg::GetSoftStartSamples() const
{
    return m_pSoftEdges->GetSoftStartSamples();
}

std::int32_t TChangeVolumeDlg::GetSoftEndSamples() const
{
    return m_pSoftEdges->GetSoftEndSamples();
}
