#include "engine/effects/TExactSpinEdit.h"

#include <algorithm>

TExactSpinEdit::TExactSpinEdit(QWidget *pParent)
    : QDoubleSpinBox(pParent)
{
    connect(this, &QDoubleSpinBox::valueChanged, this, [this](double dValue) {
        // The box reports the value it shows, rounded to its decimals, also when only that
        // rounding differs: the exact value stands until the user shows another.
        if (m_bSetting || dValue == valueFromText(textFromValue(m_dValue)))
            return;
        m_dValue = dValue;
        emit ValueChange(m_dValue);
    });
}

void TExactSpinEdit::SetValue(double dValue)
{
    m_dValue = std::clamp(dValue, minimum(), maximum());
    m_bSetting = true;
    setValue(m_dValue);
    m_bSetting = false;
    emit ValueChange(m_dValue);
}
