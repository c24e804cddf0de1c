/*
 * Checks the MPEG sample-rate and samples-per-frame lookups against expected tables, including
 * inputs outside the valid ranges, which return -1.
 */
#include "engine/formats/UtilFuncsMpeg.h"

#include <gtest/gtest.h>

namespace {

TEST(UtilFuncsMpeg, SampleRates)
{
    const int vExpected[] = { -1, 44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000,
        -1 };
    // Indexes 0 to 8 map to rates. Both -1 and 9 lie outside and must give -1.
    for (int nIndex = -1; nIndex <= 9; ++nIndex)
        EXPECT_EQ(UtilFuncs::MpegSampleRate(nIndex), vExpected[nIndex + 1]) << "index " << nIndex;
}

TEST(UtilFuncsMpeg, SamplesPerFrame)
{
    struct Row
    {
        int nLsf;
        int nLayer;
        int nExpected;
    };
    // Layer 0 gives 0 at any valid lsf. Layer 3 with lsf 1 gives 576, half of 1,152. An lsf
    // outside 0 to 1 or a layer outside 0 to 3 gives -1.
    const Row vRows[] = { { 0, 0, 0 }, { 0, 1, 384 }, { 0, 2, 1152 }, { 0, 3, 1152 }, { 1, 0, 0 },
        { 1, 1, 384 }, { 1, 2, 1152 }, { 1, 3, 576 }, { 2, 3, -1 }, { -1, 3, -1 }, { 0, 4, -1 },
        { 1, -1, -1 } };
    for (const Row &row : vRows)
        EXPECT_EQ(UtilFuncs::MpegSamplesPerFrame(row.nLsf, row.nLayer), row.nExpected)
            << "lsf " << row.nLsf << ", layer " << row.nLayer;
}

} // namespace
