#pragma once

#include "engine/effects/TEffectParamsDlg.h"

class TExactSpinEdit;

// Asks for a length of silence in hours, minutes and seconds. User-interface thread only.
class TInsertSilenceDlg : public TEffectParamsDlg
{
    Q_OBJECT

public:
    TInsertSilenceDlg(QWidget *pOwner, int nHours, int nMinutes, double dSeconds);

    [[nodiscard]] int GetHours() const;
    [[nodiscard]] int GetMinutes() const;
    // As the box holds it, fractions included.
    [[nodiscard]] double GetSeconds() const;

    [[nodiscard]] TExactSpinEdit *spinHours() const { return m_pSpinHours; }
    [[nodiscard]] TExactSpinEdit *spinMinutes() const { return m_pSpinMinutes; }
    [[nodiscard]] TExactSpinEdit *spinSeconds() const { return m_pSpinSeconds; }

private:
    TExactSpinEdit *m_pSpinHours = nullptr;
    TExactSpinEdit *m_pSpinMinutes = nullptr;
    TExactSpinEdit *m_pSpinSeconds = nullptr;
};
