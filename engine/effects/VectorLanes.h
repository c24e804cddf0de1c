#pragma once

#include "engine/effects/VectorClones.h"

#include <cstring>

// Four or eight doubles side by side, for code that shuffles values between lanes: the compiler
// maps them onto the vectors of whichever copy it builds. Shuffles within a four are one step on
// every processor with 256-bit vectors; shuffles across a Group of eight only on those with
// 512-bit vectors.
namespace VectorLanes {

using Quad = double __attribute__((vector_size(32)));
using Group = double __attribute__((vector_size(64)));

template <typename V> INLINE_IN_CLONES V Load(const double *p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V> INLINE_IN_CLONES void Store(double *p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace VectorLanes
