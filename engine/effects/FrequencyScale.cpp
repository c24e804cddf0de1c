/*
 * Builds the filter dialogs' two frequency controls, each parented to pParent and named strName: a
 * spin edit of whole hertz and a slider for the logarithmic scale.
 */
#include "engine/effects/FrequencyScale.h"

#include "engine/effects/TExactSpinEdit.h"

#include <QSlider>

namespace FrequencyScale {

TExactSpinEdit *NewSpin(QWidget *pParent, const QString &strName)
{
    auto *pSpin = new TExactSpinEdit(pParent);
    pSpin->setObjectName(strName);
    pSpin->setDecimals(0);
    pSpin->setRange(s_dLowest, s_dHighest);
    pSpin->setSuffix(QStringLiteral(" Hz"));
    pSpin->SetValue(15000.0);
    return pSpin;
}

QSlider *NewSlider(QWidget *pParent, const QString &strName)
{
    auto *pSlider = new QSlider(Qt::Horizontal, pParent);
    pSlider->setObjectName(strName);
    // Matches FrequencyAt's scale: position 0 gives 10 Hz, and position 1,000 gives 10^(3.34341 +
    // 1), about 22,050 Hz.
    pSlider->setRange(0, 1000);
    pSlider->setPageStep(100);
    pSlider->setTickPosition(QSlider::NoTicks);
    pSlider->setValue(500);
    return pSlider;
}

} // namespace FrequencyScale
