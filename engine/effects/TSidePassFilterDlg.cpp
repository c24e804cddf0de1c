/*
 * Builds the filter dialog, whose spin edit and slider each set the other when changed, and reads
 * the results back. Two guard flags keep the exchange from looping: each handler raises its flag
 * while it moves the other control, and the other handler returns while that flag is up.
 */
#include "engine/effects/TSidePassFilterDlg.h"

#include "engine/effects/FrequencyScale.h"
#include "engine/effects/TExactSpinEdit.h"
#include "engine/effects/TSoftEdgePanel.h"

#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

TSidePassFilterDlg::TSidePassFilterDlg(
    QWidget *pOwner, double dCutOff, bool bHighPass, std::int32_t nSoftStart, std::int32_t nSoftEnd)
    : TEffectParamsDlg(pOwner, QStringLiteral("SidePassFilterDlg"))
{
    SetCaption(bHighPass ? QStringLiteral("High Pass Filter") : QStringLiteral("Low Pass Filter"),
        bHighPass ? 875 : 850);
    m_pSpinCutOffFreq = FrequencyScale::NewSpin(this, QStringLiteral("spinCutOffFreq"));
    m_pSliderCutOffFreq = FrequencyScale::NewSlider(this, QStringLiteral("sliderCutOffFreq"));
    m_pSoftEdges = new TSoftEdgePanel(this, nSoftStart, nSoftEnd);

    // Clamped before either control gets it, so the slider position and the spin value describe
    // the same frequency.
    const double dFrequency =
        std::clamp(dCutOff, FrequencyScale::s_dLowest, FrequencyScale::s_dHighest);
    // Both controls are set before the connects below, so these first values start no handler.
    m_pSpinCutOffFreq->SetValue(dFrequency);
    m_pSliderCutOffFreq->setValue(FrequencyScale::PositionOf(dFrequency));
    connect(m_pSpinCutOffFreq, &TExactSpinEdit::ValueChange, this,
        &TSidePassFilterDlg::spinCutOffFreqValueChange);
    connect(m_pSliderCutOffFreq, &QSlider::valueChanged, this,
        &TSidePassFilterDlg::sliderCutOffFreqChange);

    auto *pContent = new QVBoxLayout;
    pContent->addWidget(new QLabel(QStringLiteral("Cut Off Freq."), this));
    pContent->addWidget(m_pSpinCutOffFreq);
    pContent->addWidget(m_pSliderCutOffFreq);
    pContent->addWidget(m_pSoftEdges);
    FinishLayout(pContent);
}

void TSidePassFilterDlg::spinCutOffFreqValueChange(double dValue)
{
    if (m_bSettingSpin)
        return;
    // The slider's valueChanged reaches sliderCutOffFreqChange, which returns while this flag is
    // set; otherwise it would overwrite the typed value with the frequency of the slider position.
    m_bMovingSlider = true;
    m_pSliderCutOffFreq->setValue(FrequencyScale::PositionOf(dValue));
    m_bMovingSlider = false;
}

void TSidePassFilterDlg::sliderCutOffFreqChange(int nPosition)
{
    if (m_bMovingSlider)
        return;
    // SetValue emits ValueChange every time, so this flag makes spinCutOffFreqValueChange return
    // instead of moving the slider again.
    m_bSettingSpin = true;
    m_pSpinCutOffFreq->SetValue(FrequencyScale::FrequencyAt(nPosition));
    m_bSettingSpin = false;
}

int TSidePassFilterDlg::GetCutOffFreq() const
{
    return static_cast<int>(m_pSpinCutOffFreq->Value());
}

std::int32_t TSidePassFilterDlg::GetSoftStartSamples() const
{
    return m_pSoftEdges->GetSoftStartSamples();
}

std::int32_t TSidePassFilterDlg::GetSoftEndSamples() const
{
    return m_pSoftEdges->GetSoftEndSamples();
}
