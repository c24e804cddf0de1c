/*
 * Two numeric helpers for resampling: Euclid's greatest common divisor and one tap of a
 * Blackman-windowed sinc low-pass kernel.
 */
#include "UtilFuncsResample.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace UtilFuncs {

std::int32_t Gcd(std::int32_t a, std::int32_t b)
{
    // Wide, so that the lowest value divided by -1 cannot overflow.
    std::int64_t nA = a, nB = b;
    while (nB != 0) {
        const std::int64_t nRest = nA % nB;
        nA = nB;
        nB = nRest;
    }
    return static_cast<std::int32_t>(nA);
}

float BlackmanSinc(float x, float cutoff, int N)
{
    constexpr double pi = std::numbers::pi;
    const double w = std::clamp(double(x) / N, 0.0, 1.0);
    const double u = w - 0.5;
    const double window = 0.42 - 0.5 * std::cos(2 * pi * w) + 0.08 * std::cos(4 * pi * w);
    // At the centre tap, x = N/2, sin(z)/z tends to 1 and the window is 1, so the tap is cutoff
    // itself instead of a 0/0 division.
    if (std::fabs(u) < 1e-9)
        return cutoff;
    return static_cast<float>(std::sin(N * pi * cutoff * u) * window / (N * pi * u));
}

} // namespace UtilFuncs
