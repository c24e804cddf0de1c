#pragma once

#include "engine/effects/TEffectParamsDlg.h"

#include <cstdint>

class TExactSpinEdit;
class TSoftEdgePanel;

// Asks for the start and end level of the selection, in percent, and its soft edges.
// User-interface thread only.
class TChangeVolumeDlg : public TEffectParamsDlg
{
    Q_OBJECT

public:
    TChangeVolumeDlg(QWidget *pOwner, int nStartLevel, int nEndLevel, std::int32_t nSoftStart,
        std::int32_t nSoftEnd);

    // Whole percent.
    [[nodiscard]] int GetStartLevel() const;
    [[nodiscard]] int GetEndLevel() const;
    // Frames; 0 when the box is not ticked.
    [[nodiscard]] std::int32_t GetSoftStartSamples() const;
    [[nodiscard]] std::int32_t GetSoftEndSamples() const;

    [[nodiscard]] TExactSpinEdit *spinStartLevel() const { return m_pSpinStartLevel; }
    [[nodiscard]] TExactSpinEdit *spinEndLevel() const { return m_pSpinEndLevel; }
    [[nodiscard]] TSoftEdgePanel *SoftEdges() const { return m_pSoftEdges; }

private:
    TExactSpinEdit *m_pSpinStartLevel = nullptr;
    TExactSpinEdit *m_pSpinEndLevel = nullptr;
    TSoftEdgePanel *m_pSoftEdges = nullptr;
};
