#pragma once

#include "engine/effects/VectorClones.h"

// The arithmetic of two radix-2 passes at once, written once for a double and for vectors of
// them: lane by lane the same operations in the same order, so the same bits.
namespace RadixKernels {

// x + y and x - y.
template <typename T> INLINE_IN_CLONES void SumAndDifference(T x, T y, T &sum, T &difference)
{
    sum = x + y;
    difference = x - y;
}

// x w for complex x and w: (x_r w_r - x_i w_i, x_r w_i + x_i w_r).
template <typename T> INLINE_IN_CLONES void Rotate(T xr, T xi, T wr, T wi, T &outR, T &outI)
{
    outR = xr * wr - xi * wi;
    outI = xr * wi + xi * wr;
}

// (sign i) x w: (-sign (x_r w_i + x_i w_r), sign (x_r w_r - x_i w_i)).
template <typename T>
INLINE_IN_CLONES void RotateQuarterMore(T xr, T xi, T wr, T wi, double dSign, T &outR, T &outI)
{
    outR = -dSign * (xr * wi + xi * wr);
    outI = dSign * (xr * wr - xi * wi);
}

// The passes of half-spans h and 2h on values a, b, c, d of one span of 4h values at the same
// offset j in each quarter: a, b <- a +- w1 b; c, d <- c +- w1 d; then a, c <- a +- w2 c and
// b, d <- b +- (sign i) w2 d, with w1 = W(2h)^j and w2 = W(4h)^j.
template <typename T>
INLINE_IN_CLONES void TwoButterflies(T &xar, T &xai, T &xbr, T &xbi, T &xcr, T &xci, T &xdr, T &xdi,
    T w1r, T w1i, T w2r, T w2i, double dSign)
{
    T tbr, tbi, tdr, tdi;
    Rotate(xbr, xbi, w1r, w1i, tbr, tbi);
    Rotate(xdr, xdi, w1r, w1i, tdr, tdi);
    T ar, ai, br, bi, cr, ci, dr, di;
    SumAndDifference(xar, tbr, ar, br);
    SumAndDifference(xai, tbi, ai, bi);
    SumAndDifference(xcr, tdr, cr, dr);
    SumAndDifference(xci, tdi, ci, di);
    T ucr, uci, vdr, vdi;
    Rotate(cr, ci, w2r, w2i, ucr, uci);
    RotateQuarterMore(dr, di, w2r, w2i, dSign, vdr, vdi);
    SumAndDifference(ar, ucr, xar, xcr);
    SumAndDifference(ai, uci, xai, xci);
    SumAndDifference(br, vdr, xbr, xdr);
    SumAndDifference(bi, vdi, xbi, xdi);
}

// The same two passes in the other direction (natural order in, bit-reversed order out): a, c
// <- a + c, (a - c) w2; b, d <- b + d, (b - d) (sign i) w2; then a, b <- a + b, (a - b) w1 and
// c, d <- c + d, (c - d) w1.
template <typename T>
INLINE_IN_CLONES void TwoButterfliesInFrequency(T &xar, T &xai, T &xbr, T &xbi, T &xcr, T &xci,
    T &xdr, T &xdi, T w1r, T w1i, T w2r, T w2i, double dSign)
{
    T ar, ai, er, ei, br, bi, fr, fi;
    SumAndDifference(xar, xcr, ar, er);
    SumAndDifference(xai, xci, ai, ei);
    SumAndDifference(xbr, xdr, br, fr);
    SumAndDifference(xbi, xdi, bi, fi);
    T cr, ci, dr, di;
    Rotate(er, ei, w2r, w2i, cr, ci);
    RotateQuarterMore(fr, fi, w2r, w2i, dSign, dr, di);
    T gr, gi, hr, hi;
    SumAndDifference(ar, br, xar, gr);
    SumAndDifference(ai, bi, xai, gi);
    SumAndDifference(cr, dr, xcr, hr);
    SumAndDifference(ci, di, xci, hi);
    Rotate(gr, gi, w1r, w1i, xbr, xbi);
    Rotate(hr, hi, w1r, w1i, xdr, xdi);
}

} // namespace RadixKernels
