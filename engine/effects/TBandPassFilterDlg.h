#pragma once

#include "engine/effects/TEffectParamsDlg.h"

#include <cstdint>

class QSlider;
class TExactSpinEdit;
class TSoftEdgePanel;

// Asks for the low and high edge of the band-pass or band-reject filter, each by a spin edit and
// a logarithmic slider that follow each other, the low edge never above the high one, and the
// soft edges. User-interface thread only.
class TBandPassFilterDlg : public TEffectParamsDlg
{
    Q_OBJECT

public:
    // Both frequencies are limited to 10 .. 22,050 Hz, and the low one to the high one.
    TBandPassFilterDlg(QWidget *pOwner, bool bBandPass, double dLow, double dHigh,
        std::int32_t nSoftStart, std::int32_t nSoftEnd);

    // Whole hertz, truncated.
    [[nodiscard]] int GetLowFreq() const;
    [[nodiscard]] int GetHighFreq() const;
    [[nodiscard]] std::int32_t GetSoftStartSamples() const;
    [[nodiscard]] std::int32_t GetSoftEndSamples() const;

    [[nodiscard]] TExactSpinEdit *spinLowFreq() const { return m_low.pSpin; }
    [[nodiscard]] QSlider *sliderLowFreq() const { return m_low.pSlider; }
    [[nodiscard]] TExactSpinEdit *spinHighFreq() const { return m_high.pSpin; }
    [[nodiscard]] QSlider *sliderHighFreq() const { return m_high.pSlider; }
    [[nodiscard]] TSoftEdgePanel *SoftEdges() const { return m_pSoftEdges; }

private:
    // One edge's two controls and the guards that keep them from echoing each other.
    struct Edge
    {
        TExactSpinEdit *pSpin = nullptr;
        QSlider *pSlider = nullptr;
        bool bSettingSpin = false;
        bool bMovingSlider = false;
    };
    static void SetSpin(Edge &edge, double dValue);
    static void MoveSlider(Edge &edge, int nPosition);

    void spinLowFreqValueChange(double dValue);
    void sliderLowFreqChange(int nPosition);
    void spinHighFreqValueChange(double dValue);
    void sliderHighFreqChange(int nPosition);

    Edge m_low;
    Edge m_high;
    TSoftEdgePanel *m_pSoftEdges = nullptr;
};
