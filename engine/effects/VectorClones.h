#pragma once

// Loops written so that the compiler vectorises them get copies for processors with 512-bit and
// with 256-bit vectors, picked when the program starts. The same operations on each value in the
// same order: the results are identical, only more of them at a time.
// Not under the thread sanitizer: it instruments the resolver that picks the copy, which the
// loader runs before the sanitizer is set up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define VECTOR_CLONES [[gnu::target_clones("avx512f", "avx2", "default")]]
// Code that moves values between the lanes of vectors is built only for processors that have
// them: VECTORS_256 for 256-bit vectors, VECTORS_512 for 512-bit ones. Its callers ask
// Vectors256Available() or Vectors512Available() first and otherwise run plain code.
#define VECTOR_BUILDS 1
#define VECTORS_256 [[gnu::target("avx2")]]
#define VECTORS_512 [[gnu::target("avx512f")]]
inline bool Vectors256Available()
{
    return __builtin_cpu_supports("avx2");
}
inline bool Vectors512Available()
{
    return __builtin_cpu_supports("avx512f");
}
#else
#define VECTOR_CLONES
#define VECTOR_BUILDS 0
#endif
#define INLINE_IN_CLONES [[gnu::always_inline]] inline
