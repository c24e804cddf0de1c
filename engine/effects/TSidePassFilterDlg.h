#pragma once

#include "engine/effects/TEffectParamsDlg.h"

#include <cstdint>

class QSlider;
class TExactSpinEdit;
class TSoftEdgePanel;

// Asks for the cut-off frequency of the low-pass or the high-pass filter, by a spin edit and a
// logarithmic slider that follow each other, and its soft edges. User-interface thread only.
class TSidePassFilterDlg : public TEffectParamsDlg
{
    Q_OBJECT

public:
    // The cut-off is limited to 10 .. 22,050 Hz.
    TSidePassFilterDlg(QWidget *pOwner, double dCutOff, bool bHighPass, std::int32_t nSoftStart,
        std::int32_t nSoftEnd);

    // Whole hertz, truncated.
    [[nodiscard]] int GetCutOffFreq() const;
    [[nodiscard]] std::int32_t GetSoftStartSamples() const;
    [[nodiscard]] std::int32_t GetSoftEndSamples() const;

    [[nodiscard]] TExactSpinEdit *spinCutOffFreq() const { return m_pSpinCutOffFreq; }
    [[nodiscard]] QSlider *sliderCutOffFreq() const { return m_pSliderCutOffFreq; }
    [[nodiscard]] TSoftEdgePanel *SoftEdges() const { return m_pSoftEdges; }

private:
    void spinCutOffFreqValueChange(double dValue);
    void sliderCutOffFreqChange(int nPosition);

    TExactSpinEdit *m_pSpinCutOffFreq = nullptr;
    QSlider *m_pSliderCutOffFreq = nullptr;
    TSoftEdgePanel *m_pSoftEdges = nullptr;
    bool m_bMovingSlider = false;
    bool m_bSettingSpin = false;
};
