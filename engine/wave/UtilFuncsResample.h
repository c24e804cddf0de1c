#pragma once

#include <cstdint>

namespace UtilFuncs {

// Greatest common divisor by Euclid; Gcd(a, 0) is a.
[[nodiscard]] std::int32_t Gcd(std::int32_t a, std::int32_t b);

// Low-pass kernel of N + 1 taps centred at N / 2 under a Blackman window; cutoff is a fraction
// of the input's Nyquist frequency.
[[nodiscard]] float BlackmanSinc(float x, float cutoff, int N);

} // namespace UtilFuncs
