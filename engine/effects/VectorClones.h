#pragma once

// Loops written so that the compiler vectorises them get copies for processors with 512-bit and
// with 256-bit vectors, picked when the program starts. The same operations on each value in the
// same order: the results are identical, only more of them at a time.
// Not under the thread sanitizer: it instruments the resolver that picks the copy, which the
// loader runs before the sanitizer is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VECTOR_CLONES [[gnu::target_clones("avx512f", "avx2", "default")]]
// Code whose best arrangement differs with the width of the vectors is built a second time for
// processors with 512-bit vectors, marked WIDE_VECTORS, and called where WideVectorsAvailable().
#define WIDE_VECTORS_BUILT 1
#define WIDE_VECTORS [[gnu::target("avx512f")]]
inline bool WideVectorsAvailable()
{
    return __builtin_cpu_supports("avx512f");
}
#else
#define VECTOR_CLONES
#define WIDE_VECTORS_BUILT 0
#endif
#define INLINE_IN_CLONES [[gnu::always_inline]] inline
