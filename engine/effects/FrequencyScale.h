#pragma once

#include <cmath>

class QSlider;
class QString;
class QWidget;
class TExactSpinEdit;

// The filter dialogs' frequency controls: a spin edit of whole hertz from 10 to 22,050 and a
// slider on a logarithmic scale whose positions 0 .. 1,000 span the same range.
// User-interface thread only.
namespace FrequencyScale {

inline constexpr double s_dDecades = 3.34341; // about log10(22,050) - 1
inline constexpr double s_dLowest = 10.0;
inline constexpr double s_dHighest = 22050.0;

[[nodiscard]] inline int PositionOf(double dFrequency)
{
    return static_cast<int>((std::log10(dFrequency) - 1.0) * 1000.0 / s_dDecades);
}

[[nodiscard]] inline double FrequencyAt(int nPosition)
{
    return std::pow(10.0, nPosition * s_dDecades * 0.001 + 1.0);
}

[[nodiscard]] TExactSpinEdit *NewSpin(QWidget *pParent, const QString &strName);
[[nodiscard]] QSlider *NewSlider(QWidget *pParent, const QString &strName);

} // namespace FrequencyScale
