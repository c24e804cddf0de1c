#pragma once

#include "engine/effects/RadixButterflies.h"
#include "engine/effects/VectorClones.h"
#include "engine/effects/VectorLanes.h"

#include <cstdint>

// The first five radix-2 passes in time, and the last five in frequency, span of 32 values by
// span in registers.
namespace RadixKernels {

using VectorLanes::Group;
using VectorLanes::Load;
using VectorLanes::Quad;
using VectorLanes::Store;

// The first passes work on groups of eight values, each held as its lower and its upper four:
// with Quad one group at a time, with Group two, the lower fours of both in one Group and the
// upper fours in another. Shuffles then stay within each four.

// Within each four: lanes 1, 0, 3, 2; lanes 0, 1, 0, 1; lanes 2, 3, 2, 3; lanes 0, 1 of x and
// 2, 3 of y.
INLINE_IN_CLONES Quad SwapPairs(Quad x)
{
    return __builtin_shufflevector(x, x, 1, 0, 3, 2);
}
INLINE_IN_CLONES Group SwapPairs(Group x)
{
    return __builtin_shufflevector(x, x, 1, 0, 3, 2, 5, 4, 7, 6);
}
INLINE_IN_CLONES Quad FirstPairTwice(Quad x)
{
    return __builtin_shufflevector(x, x, 0, 1, 0, 1);
}
INLINE_IN_CLONES Group FirstPairTwice(Group x)
{
    return __builtin_shufflevector(x, x, 0, 1, 0, 1, 4, 5, 4, 5);
}
INLINE_IN_CLONES Quad SecondPairTwice(Quad x)
{
    return __builtin_shufflevector(x, x, 2, 3, 2, 3);
}
INLINE_IN_CLONES Group SecondPairTwice(Group x)
{
    return __builtin_shufflevector(x, x, 2, 3, 2, 3, 6, 7, 6, 7);
}
INLINE_IN_CLONES Quad FirstPairThenSecond(Quad x, Quad y)
{
    return __builtin_shufflevector(x, y, 0, 1, 6, 7);
}
INLINE_IN_CLONES Group FirstPairThenSecond(Group x, Group y)
{
    return __builtin_shufflevector(x, y, 0, 1, 10, 11, 4, 5, 14, 15);
}

// Where one lane takes a sum and another a difference, the term is multiplied by 1 or -1 and
// added (a + (-b) is a - b to the last bit, the sign of a zero included), and a rotation's
// factors stand in the lanes so that each lane makes the products of the plain loop in its
// order.
template <typename V> struct FourRotations
{
    V sign1; // +1, -1, +1, -1: the pass of half-span 1
    V sign2; // +1, +1, -1, -1: the pass of half-span 2
    V w1r; // W(4)^j in lanes j and 2 + j
    V w1i;
    // The rotation of half-span 4 as (x_r * p + x_i * q) * s: W(8)^j in lane j, (sign i) W(8)^j
    // in lane 2 + j.
    V pr, qr, sr;
    V pi, qi, si;

    INLINE_IN_CLONES FourRotations(const double *pCos, const double *pSin, double dSign)
    {
        for (int nLane = 0; nLane < static_cast<int>(sizeof(V) / sizeof(double)); ++nLane) {
            const int k = nLane % 4;
            const int j = k % 2;
            sign1[nLane] = j == 0 ? 1.0 : -1.0;
            sign2[nLane] = k < 2 ? 1.0 : -1.0;
            w1r[nLane] = pCos[2 + j];
            w1i[nLane] = dSign * pSin[2 + j];
            const double w2r = pCos[4 + j];
            const double w2i = dSign * pSin[4 + j];
            if (k < 2) {
                // w2 c: (c_r w2r - c_i w2i, c_r w2i + c_i w2r)
                pr[nLane] = w2r;
                qr[nLane] = -w2i;
                sr[nLane] = 1.0;
                pi[nLane] = w2i;
                qi[nLane] = w2r;
                si[nLane] = 1.0;
            } else {
                // (sign i) w2 d: (-sign (d_r w2i + d_i w2r), sign (d_r w2r - d_i w2i))
                pr[nLane] = w2i;
                qr[nLane] = w2r;
                sr[nLane] = -dSign;
                pi[nLane] = w2r;
                qi[nLane] = -w2i;
                si[nLane] = dSign;
            }
        }
    }
};

// The pass of half-span 1 within each four: sums in even lanes, differences in odd ones.
template <typename V> INLINE_IN_CLONES V PlainPassOfFours(V x, const FourRotations<V> &w)
{
    return SwapPairs(x) + x * w.sign1;
}

// The pass of half-span 2 in time within each four: a + w1 b, a - w1 b.
template <typename V>
INLINE_IN_CLONES void SecondPassOfFours(V &xr, V &xi, const FourRotations<V> &w)
{
    const V ar = FirstPairTwice(xr);
    const V ai = FirstPairTwice(xi);
    const V br = SecondPairTwice(xr);
    const V bi = SecondPairTwice(xi);
    xr = ar + (br * w.w1r - bi * w.w1i) * w.sign2;
    xi = ai + (br * w.w1i + bi * w.w1r) * w.sign2;
}

// The pass of half-span 2 in frequency within each four: a + b, (a - b) w1.
template <typename V>
INLINE_IN_CLONES void SecondPassOfFoursInFrequency(V &xr, V &xi, const FourRotations<V> &w)
{
    const V vr = FirstPairTwice(xr) + SecondPairTwice(xr) * w.sign2;
    const V vi = FirstPairTwice(xi) + SecondPairTwice(xi) * w.sign2;
    const V tr = vr * w.w1r - vi * w.w1i;
    const V ti = vr * w.w1i + vi * w.w1r;
    xr = FirstPairThenSecond(vr, tr);
    xi = FirstPairThenSecond(vi, ti);
}

// The rotation of half-span 4, on the upper fours.
template <typename V> INLINE_IN_CLONES void RotateFours(V &xr, V &xi, const FourRotations<V> &w)
{
    const V r = (xr * w.pr + xi * w.qr) * w.sr;
    xi = (xr * w.pi + xi * w.qi) * w.si;
    xr = r;
}

// The first three passes (half-spans 1, 2 and 4) on the groups held in lr, li (lower fours)
// and ur, ui (upper fours), as the plain pass and the pair of half-span 2 make them.
template <typename V>
INLINE_IN_CLONES void FirstThreeOfGroups(V &lr, V &li, V &ur, V &ui, const FourRotations<V> &w)
{
    lr = PlainPassOfFours(lr, w);
    li = PlainPassOfFours(li, w);
    ur = PlainPassOfFours(ur, w);
    ui = PlainPassOfFours(ui, w);
    SecondPassOfFours(lr, li, w);
    SecondPassOfFours(ur, ui, w);
    RotateFours(ur, ui, w);
    SumAndDifference(lr, ur, lr, ur);
    SumAndDifference(li, ui, li, ui);
}

// The last three passes in frequency (half-spans 4, 2 and 1) likewise.
template <typename V>
INLINE_IN_CLONES void LastThreeOfGroupsInFrequency(
    V &lr, V &li, V &ur, V &ui, const FourRotations<V> &w)
{
    SumAndDifference(lr, ur, lr, ur);
    SumAndDifference(li, ui, li, ui);
    RotateFours(ur, ui, w);
    SecondPassOfFoursInFrequency(lr, li, w);
    SecondPassOfFoursInFrequency(ur, ui, w);
    lr = PlainPassOfFours(lr, w);
    li = PlainPassOfFours(li, w);
    ur = PlainPassOfFours(ur, w);
    ui = PlainPassOfFours(ui, w);
}

// Two groups of eight at a and b (for Quad: one, a its lower four, b its upper four) as their
// lower and upper fours, and back.
INLINE_IN_CLONES void SwapFours(Quad &, Quad &) { }

INLINE_IN_CLONES void SwapFours(Group &a, Group &b)
{
    const Group lower = __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
    b = __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
    a = lower;
}

// The first five passes in time (half-spans 1 to 16), or the last five in frequency (16 to 1),
// on n values, n a multiple of 32, span of 32 by span, each in registers: the three of the
// four groups of eight and the pair of half-span 8 across them.
template <typename V, bool bInFrequency>
INLINE_IN_CLONES void FivePasses(double *__restrict pRe, double *__restrict pIm,
    const double *__restrict pCos, const double *__restrict pSin, double dSign, std::int32_t n)
{
    constexpr int nLanes = sizeof(V) / sizeof(double);
    constexpr int nPerGroup = 8 / nLanes;
    constexpr int nCount = 32 / nLanes;
    const FourRotations<V> w(pCos, pSin, dSign);
    V w1r[nPerGroup], w1i[nPerGroup], w2r[nPerGroup], w2i[nPerGroup];
    for (int t = 0; t < nPerGroup; ++t) {
        w1r[t] = Load<V>(pCos + 8 + nLanes * t);
        w1i[t] = dSign * Load<V>(pSin + 8 + nLanes * t);
        w2r[t] = Load<V>(pCos + 16 + nLanes * t);
        w2i[t] = dSign * Load<V>(pSin + 16 + nLanes * t);
    }
    V xr[nCount];
    V xi[nCount];
    const auto threeOfEachGroup = [&] {
        for (int q = 0; q < nCount; q += 2) {
            SwapFours(xr[q], xr[q + 1]);
            SwapFours(xi[q], xi[q + 1]);
            if constexpr (bInFrequency)
                LastThreeOfGroupsInFrequency(xr[q], xi[q], xr[q + 1], xi[q + 1], w);
            else
                FirstThreeOfGroups(xr[q], xi[q], xr[q + 1], xi[q + 1], w);
            SwapFours(xr[q], xr[q + 1]);
            SwapFours(xi[q], xi[q + 1]);
        }
    };
    const auto pairAcrossGroups = [&] {
        for (int t = 0; t < nPerGroup; ++t) {
            V &ar = xr[t];
            V &ai = xi[t];
            V &br = xr[nPerGroup + t];
            V &bi = xi[nPerGroup + t];
            V &cr = xr[2 * nPerGroup + t];
            V &ci = xi[2 * nPerGroup + t];
            V &dr = xr[3 * nPerGroup + t];
            V &di = xi[3 * nPerGroup + t];
            if constexpr (bInFrequency)
                TwoButterfliesInFrequency(
                    ar, ai, br, bi, cr, ci, dr, di, w1r[t], w1i[t], w2r[t], w2i[t], dSign);
            else
                TwoButterflies(
                    ar, ai, br, bi, cr, ci, dr, di, w1r[t], w1i[t], w2r[t], w2i[t], dSign);
        }
    };
    for (std::int32_t i = 0; i < n; i += 32) {
        for (int q = 0; q < nCount; ++q) {
            xr[q] = Load<V>(pRe + i + nLanes * q);
            xi[q] = Load<V>(pIm + i + nLanes * q);
        }
        if constexpr (bInFrequency) {
            pairAcrossGroups();
            threeOfEachGroup();
        } else {
            threeOfEachGroup();
            pairAcrossGroups();
        }
        for (int q = 0; q < nCount; ++q) {
            Store(pRe + i + nLanes * q, xr[q]);
            Store(pIm + i + nLanes * q, xi[q]);
        }
    }
}

} // namespace RadixKernels
