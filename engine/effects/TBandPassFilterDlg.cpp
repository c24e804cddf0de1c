/*
 * Builds the dialog for a band filter's low and high edge, each shown by a spin edit and a slider
 * on the frequency scale. It keeps the two controls of an edge in step and the low edge at or
 * below the high one. The constructor clamps and sets the starting values before it connects any
 * handler. Each handler sets the other control of its edge through SetSpin or MoveSlider, whose
 * flags make the matching handler return at once, and drags the other edge along when the two
 * cross.
 */
#include "engine/effects/TBandPassFilterDlg.h"

#include "engine/effects/FrequencyScale.h"
#include "engine/effects/TExactSpinEdit.h"
#include "engine/effects/TSoftEdgePanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

TBandPassFilterDlg::TBandPassFilterDlg(QWidget *pOwner, bool bBandPass, double dLow, double dHigh,
    std::int32_t nSoftStart, std::int32_t nSoftEnd)
    : TEffectParamsDlg(pOwner, QStringLiteral("BandPassFilterDlg"))
{
    SetCaption(
        bBandPass ? QStringLiteral("Band Pass Filter") : QStringLiteral("Band Reject Filter"),
        bBandPass ? 887 : 899);
    m_low.pSpin = FrequencyScale::NewSpin(this, QStringLiteral("spinLowFreq"));
    m_low.pSlider = FrequencyScale::NewSlider(this, QStringLiteral("sliderLowFreq"));
    m_high.pSpin = FrequencyScale::NewSpin(this, QStringLiteral("spinHighFreq"));
    m_high.pSlider = FrequencyScale::NewSlider(this, QStringLiteral("sliderHighFreq"));
    m_pSoftEdges = new TSoftEdgePanel(this, nSoftStart, nSoftEnd);

    // Low is pulled down to high before both are clamped, and clamping keeps that order, so dLow
    // 5000 with dHigh 3000 starts both edges at 3000.
    if (dLow > dHigh)
        dLow = dHigh;
    for (const auto &[pEdge, dValue] :
        { std::pair { &m_low, dLow }, std::pair { &m_high, dHigh } }) {
        // The slider position comes from the clamped frequency, so both controls of an edge start
        // on the same value.
        const double dFrequency =
            std::clamp(dValue, FrequencyScale::s_dLowest, FrequencyScale::s_dHighest);
        pEdge->pSpin->SetValue(dFrequency);
        pEdge->pSlider->setValue(FrequencyScale::PositionOf(dFrequency));
    }
    // These are connected only after the starting values are in, so setting those values runs no
    // handler.
    connect(m_low.pSpin, &TExactSpinEdit::ValueChange, this,
        &TBandPassFilterDlg::spinLowFreqValueChange);
    connect(m_low.pSlider, &QSlider::valueChanged, this, &TBandPassFilterDlg::sliderLowFreqChange);
    connect(m_high.pSpin, &TExactSpinEdit::ValueChange, this,
        &TBandPassFilterDlg::spinHighFreqValueChange);
    connect(
        m_high.pSlider, &QSlider::valueChanged, this, &TBandPassFilterDlg::sliderHighFreqChange);

    // Labels are in row 0, spins in row 1 and sliders in row 2, with the low edge in column 0 and
    // the high edge in column 1.
    auto *pEdges = new QGridLayout;
    pEdges->addWidget(new QLabel(QStringLiteral("Band Low Freq."), this), 0, 0);
    pEdges->addWidget(m_low.pSpin, 1, 0);
    pEdges->addWidget(m_low.pSlider, 2, 0);
    pEdges->addWidget(new QLabel(QStringLiteral("Band High Freq."), this), 0, 1);
    pEdges->addWidget(m_high.pSpin, 1, 1);
    pEdges->addWidget(m_high.pSlider, 2, 1);
    auto *pContent = new QVBoxLayout;
    pContent->addLayout(pEdges);
    pContent->addWidget(m_pSoftEdges);
    FinishLayout(pContent);
}

void TBandPassFilterDlg::SetSpin(Edge &edge, double dValue)
{
    // While the flag is set, a change signal from this spin makes its handler return at once
    // instead of moving the slider again.
    edge.bSettingSpin = true;
    edge.pSpin->SetValue(dValue);
    edge.bSettingSpin = false;
}

void TBandPassFilterDlg::MoveSlider(Edge &edge, int nPosition)
{
    edge.bMovingSlider = true;
    edge.pSlider->setValue(nPosition);
    edge.bMovingSlider = false;
}

void TBandPassFilterDlg::spinLowFreqValueChange(double dValue)
{
    if (m_low.bSettingSpin)
        return;
    // When the low edge passes the high one, the high edge takes the same frequency and the low
    // slider's position, so the two edges meet.
    MoveSlider(m_low, FrequencyScale::PositionOf(dValue));
    if (m_high.pSpin->Value() < dValue) {
        SetSpin(m_high, dValue);
        MoveSlider(m_high, m_low.pSlider->value());
    }
}

void TBandPassFilterDlg::sliderLowFreqChange(int nPosition)
{
    if (m_low.bMovingSlider)
        return;
    // The comparison uses the value read back from the spin, and the high edge is given that value
    // and the same slider position.
    SetSpin(m_low, FrequencyScale::FrequencyAt(nPosition));
    if (m_low.pSpin->Value() > m_high.pSpin->Value()) {
        SetSpin(m_high, m_low.pSpin->Value());
        MoveSlider(m_high, nPosition);
    }
}

void TBandPassFilterDlg::spinHighFreqValueChange(double dValue)
{
    if (m_high.bSettingSpin)
        return;
    MoveSlider(m_high, FrequencyScale::PositionOf(dValue));
    // This mirrors the low spin's handler: a high edge moved below the low one pulls the low edge
    // down to it.
    if (m_low.pSpin->Value() > dValue) {
        SetSpin(m_low, dValue);
        MoveSlider(m_low, m_high.pSlider->value());
    }
}

void TBandPassFilterDlg::sliderHighFreqChange(int nPosition)
{
    if (m_high.bMovingSlider)
        return;
    SetSpin(m_high, FrequencyScale::FrequencyAt(nPosition));
    if (m_high.pSpin->Value() < m_low.pSpin->Value()) {
        SetSpin(m_low, m_high.pSpin->Value());
        MoveSlider(m_low, nPosition);
    }
}

int TBandPassFilterDlg::GetLowFreq() const
{
    // The cast truncates toward zero, so 440.9 Hz gives 440.
    return static_cast<int>(m_low.pSpin->Value());
}

int TBandPassFilterDlg::GetHighFreq() const
{
    return static_cast<int>(m_high.pSpin->Value());
}

std::int32_t TBandPassFilterDlg::GetSoftStartSamples() const
{
    return m_pSoftEdges->GetSoftStartSamples();
}

std::int32_t TBandPassFilterDlg::GetSoftEndSamples() const
{
    return m_pSoftEdges->GetSoftEndSamples();
}
