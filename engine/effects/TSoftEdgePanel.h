#pragma once

#include <QWidget>

#include <cstdint>

class QCheckBox;
class TExactSpinEdit;

// The soft start and soft end choices of the effect dialogs: a box and a length in milliseconds
// for each end, the length editable only while its box is ticked. Lengths go in and come out
// as frames at 44,100 Hz. User-interface thread only.
class TSoftEdgePanel : public QWidget
{
    Q_OBJECT

public:
    // A length above 0 ticks its box.
    TSoftEdgePanel(QWidget *pParent, std::int32_t nSoftStart, std::int32_t nSoftEnd);

    // 0 when the box is not ticked, else trunc(ms x 44,100 x 0.001); a length the user has not
    // changed reads back as the frames it was given.
    [[nodiscard]] std::int32_t GetSoftStartSamples() const;
    [[nodiscard]] std::int32_t GetSoftEndSamples() const;

    [[nodiscard]] QCheckBox *ckbSoftStart() const { return m_pCkbSoftStart; }
    [[nodiscard]] QCheckBox *ckbSoftEnd() const { return m_pCkbSoftEnd; }
    [[nodiscard]] TExactSpinEdit *spinSoftStart() const { return m_pSpinSoftStart; }
    [[nodiscard]] TExactSpinEdit *spinSoftEnd() const { return m_pSpinSoftEnd; }

private:
    struct Edge
    {
        QCheckBox *pBox = nullptr;
        TExactSpinEdit *pSpin = nullptr;
        std::int32_t nFrames = 0;
        double dMilliseconds = 0.0;
    };
    static Edge MakeEdge(
        QWidget *pParent, const QString &strText, const QString &strName, std::int32_t nFrames);
    [[nodiscard]] static std::int32_t SamplesOf(const Edge &edge);

    Edge m_start;
    Edge m_end;
    QCheckBox *m_pCkbSoftStart = nullptr;
    QCheckBox *m_pCkbSoftEnd = nullptr;
    TExactSpinEdit *m_pSpinSoftStart = nullptr;
    TExactSpinEdit *m_pSpinSoftEnd = nullptr;
};
