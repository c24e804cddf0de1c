/*
 * Each call seeds its own std::mt19937, so the values depend only on count, seed and amplitude,
 * and tests rerun on identical input.
 */
#pragma once

#include <random>
#include <vector>

// Seeded doubles spread evenly over -dAmplitude .. dAmplitude.
inline std::vector<double> RandomValues(std::size_t nCount, unsigned nSeed, double dAmplitude = 1.0)
{
    std::mt19937 generator(nSeed);
    std::uniform_real_distribution<double> distribution(-dAmplitude, dAmplitude);
    std::vector<double> v(nCount);
    for (double &d : v)
        d = distribution(generator);
    return v;
}
