#pragma once

#include <QDoubleSpinBox>

// A spin edit that holds the exact value it was given and shows it rounded to its decimals: a
// value set by the program reads back unchanged until the user changes it. User-interface
// thread only.
class TExactSpinEdit : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit TExactSpinEdit(QWidget *pParent);

    // The value last set, by SetValue or by the user, limited to the range.
    [[nodiscard]] double Value() const { return m_dValue; }
    void SetValue(double dValue);

signals:
    // After every change, from the program or from the user.
    void ValueChange(double dValue);

private:
    double m_dValue = 0.0;
    bool m_bSetting = false;
};
