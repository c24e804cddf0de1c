/*
 * Checks the spectral filter tasks (low pass, high pass, band pass and band reject) against
 * arithmetic worked out by hand. It covers TSoftEdges clipping and blending, constant and
 * alternating sources whose filtered result is known, and a rebuild with plain FILTER calls over
 * blocks of 8,192 frames per channel. A subclass that overrides FilterChannel checks that each
 * channel's results are put back together and that an exception in either channel fails the task
 * with a write error. Each test writes a source, runs one task alone and reads the destination's
 * interleaved stereo samples.
 */
#include "engine/effects/TTaskSpectralFilter.h"

#include "engine/effects/FILTER.h"
#include "engine/effects/TSoftEdges.h"
#include "engine/effects/TTaskBandPassFilter.h"
#include "engine/effects/TTaskHighPassFilter.h"
#include "engine/effects/TTaskLowPassFilter.h"
#include "tests/engine/effects/EffectTestFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <vector>

namespace {

using EffectTestFiles::Mono;
using EffectTestFiles::Samples;

// Frequencies are given as fractions of the 44,100 Hz rate; here 10 Hz is used both as the cutoff
// and as the transition width.
constexpr double s_d10Hz = 10.0 / 44100.0;

class TTaskSpectralFilterTest : public EffectTestFiles::EffectChainTest
{
protected:
    // Runs the task as the only one in the chain, expects an empty status, and returns the
    // destination's interleaved samples.
    Samples Run(TTask *pTask)
    {
        EXPECT_EQ(RunAlone({ pTask }), "");
        return EffectTestFiles::ReadSamples(destination);
    }
};

TEST(TSoftEdgesTest, ClipsThenTruncatesTowardZero)
{
    // Values are clipped to the 16-bit range first and then truncated, not rounded: −0.9 becomes 0
    // rather than −1, and −32768.5 stays at −32768 instead of wrapping.
    const std::pair<double, std::int16_t> rows[] = {
        { 40000.7, 32767 },
        { -40000.2, -32768 },
        { 123.9, 123 },
        { -123.9, -123 },
        { 32767.0, 32767 },
        { 32767.9, 32767 },
        { -32768.0, -32768 },
        { -32768.5, -32768 },
        { -0.9, 0 },
    };
    for (const auto &[dValue, nExpected] : rows)
        EXPECT_EQ(TSoftEdges::Clip(dValue), nExpected) << dValue;
}

TEST_F(TTaskSpectralFilterTest, SoftEdgesBlendAConstantThroughTheHighPass)
{
    // The high pass turns a constant into silence; the edges blend it back in.
    UseSource(Mono(std::vector<std::int16_t>(10000, 10000)));
    const Samples vResult = Run(new TTaskHighPassFilter(
        "SourceFile", 0, 9999, "NewSoundFile", false, s_d10Hz, s_d10Hz, 1000, 1000));
    ASSERT_EQ(vResult.size(), 20000u);
    // Each edge is 1,000 frames long. At frame p of the soft start, the source keeps a weight of 1
    // − (p + 1)/1000 against the filtered silence: frame 0 gives 10000 × 999/1000 = 9990, frame
    // 998 gives 10, and frame 999 gives 0. The soft end rises again from 10 at frame 9000 to the
    // whole 10000 at frame 9999.
    const std::pair<std::size_t, std::int16_t> rows[] = {
        { 0, 9990 },
        { 998, 10 },
        { 999, 0 },
        { 8999, 0 },
        { 9000, 10 },
        { 9999, 10000 },
    };
    for (const auto &[nFrame, nExpected] : rows) {
        EXPECT_EQ(vResult[2 * nFrame], nExpected) << nFrame;
        EXPECT_EQ(vResult[2 * nFrame + 1], nExpected) << nFrame;
    }
}

TEST_F(TTaskSpectralFilterTest, RangeShorterThanBothEdgesTakesTheSoftStart)
{
    UseSource(Mono(std::vector<std::int16_t>(8, 8000)));
    // Both edges are 8 frames over an 8-frame range, so every frame lies in both; the expected
    // values show that the soft start's weights are used.
    const Samples vResult = Run(
        new TTaskHighPassFilter("SourceFile", 0, 7, "NewSoundFile", false, s_d10Hz, s_d10Hz, 8, 8));
    // k = (p + 1) / 8 of silence: 7/8, 6/8, ... of the source, down to 0 at the last frame.
    EXPECT_EQ(vResult, Mono({ 7000, 6000, 5000, 4000, 3000, 2000, 1000, 0 }));
}

TEST_F(TTaskSpectralFilterTest, LowPassAtHalfTheRateKeepsTheSoundWithinOneStepTowardZero)
{
    const Samples vSource = EffectTestFiles::Noise(20000, 11, 30000);
    UseSource(vSource);
    // A cutoff at half the rate passes everything, so only the final truncation toward zero can
    // change a sample.
    const double dFc = 22050.0 / 44100.0;
    const Samples vResult =
        Run(new TTaskLowPassFilter("SourceFile", 0, 19999, "NewSoundFile", false, dFc, dFc, 0, 0));
    ASSERT_EQ(vResult.size(), vSource.size());
    for (std::size_t i = 0; i < vSource.size(); ++i) {
        // Truncation can take at most one step off a sample's magnitude and never flips its sign,
        // which the next two checks test for every sample.
        const int nDrop = std::abs(vSource[i]) - std::abs(vResult[i]);
        ASSERT_TRUE(nDrop == 0 || nDrop == 1) << i << ": " << vSource[i] << " -> " << vResult[i];
        ASSERT_TRUE(vResult[i] == 0 || (vResult[i] < 0) == (vSource[i] < 0)) << i;
    }
}

TEST_F(TTaskSpectralFilterTest, BandRejectIsTheSourceLessTheBandPass)
{
    const Samples vSource = EffectTestFiles::Noise(9000, 12, 10000);
    UseSource(vSource);
    const double dLow = 300.0 / 44100.0;
    const double dHigh = 3000.0 / 44100.0;
    const Samples vBand = Run(new TTaskBandPassFilter(
        "SourceFile", 0, 8999, "NewSoundFile", false, dLow, dLow, dHigh, dHigh, false, 0, 0));
    // The same band with the reject flag set; both tasks write to the same destination one after
    // the other.
    const Samples vReject = Run(new TTaskBandPassFilter(
        "SourceFile", 0, 8999, "NewSoundFile", false, dLow, dLow, dHigh, dHigh, true, 0, 0));
    ASSERT_EQ(vBand.size(), vSource.size());
    ASSERT_EQ(vReject.size(), vSource.size());
    bool bChanged = false;
    for (std::size_t i = 0; i < vSource.size(); ++i) {
        // Each output was truncated toward zero on its own: together they miss by at most one.
        ASSERT_LE(std::abs(vBand[i] + vReject[i] - vSource[i]), 1) << i;
        // Guards against a band pass that does nothing: somewhere it must move a sample by more
        // than 100.
        bChanged = bChanged || std::abs(vBand[i] - vSource[i]) > 100;
    }
    EXPECT_TRUE(bChanged) << "the band pass left the noise as it was";
}

TEST_F(TTaskSpectralFilterTest, LastBlockOfOneFramePassesThrough)
{
    // 8,193 frames make one full block of 8,192 frames and a last block of a single frame, which
    // the task copies unchanged while the first block is filtered.
    const Samples vSource = EffectTestFiles::Noise(8193, 13);
    UseSource(vSource);
    const Samples vResult =
        Run(new TTaskHighPassFilter("SourceFile", 0, 8192, "NewSoundFile", false, 0.1, 0.1, 0, 0));
    ASSERT_EQ(vResult.size(), vSource.size());
    EXPECT_EQ(vResult[2 * 8192], vSource[2 * 8192]);
    EXPECT_EQ(vResult[2 * 8192 + 1], vSource[2 * 8192 + 1]);
    EXPECT_NE(vResult[2 * 4000], vSource[2 * 4000]) << "the first block was filtered";
}

TEST_F(TTaskSpectralFilterTest, LowPassRemovesAToneAtHalfTheRate)
{
    // Samples alternating between 25,000 and 32,767: below 441 Hz only their mean remains.
    std::vector<std::int16_t> vFrames(4096);
    for (std::size_t i = 0; i < vFrames.size(); ++i)
        vFrames[i] = static_cast<std::int16_t>(i % 2 == 0 ? 25000 : 32767);
    UseSource(Mono(vFrames));
    // The alternating tone lies far above 441 Hz, so only the mean (25000 + 32767) / 2 = 28883.5
    // should remain, truncated to 28883. Frames near the block's ends are skipped because the
    // filter is not settled there.
    const double dFc = 441.0 / 44100.0;
    const Samples vResult =
        Run(new TTaskLowPassFilter("SourceFile", 0, 4095, "NewSoundFile", false, dFc, dFc, 0, 0));
    ASSERT_EQ(vResult.size(), 2u * 4096);
    for (std::size_t i = 200; i < 3800; ++i)
        ASSERT_NEAR(vResult[2 * i], 28883, 2) << i;
}

// The tasks take shortcuts (shared tables, one filter built from another in its memory, blocks
// outside the soft edges written without blending); their output must
// be, bit for bit, that of FILTER used plainly on each block and channel.
TEST_F(TTaskSpectralFilterTest, OutputIsThatOfPlainFiltersBlockByBlock)
{
    // Band reject is checked as the source less the band pass, just as the task is asked with its
    // reject flag.
    enum class Kind
    {
        Low,
        High,
        Band,
        Reject
    };
    struct Row
    {
        const char *name;
        Kind kind;
        std::int32_t nSoftStart;
        std::int32_t nSoftEnd;
    };
    // The last two rows put the soft edges on block bounds: 100 and 500 frames sit inside the
    // first and last blocks, while a 9,000-frame start runs past the first block bound at 8,192.
    const Row rows[] = {
        { "low pass", Kind::Low, 0, 0 },
        { "high pass", Kind::High, 0, 0 },
        { "band pass", Kind::Band, 0, 0 },
        { "band reject", Kind::Reject, 0, 0 },
        { "band pass, edges in the first and last block", Kind::Band, 100, 500 },
        { "low pass, edges over block bounds", Kind::Low, 9000, 1500 },
    };
    const double dLow = 300.0 / 44100.0;
    const double dHigh = 3000.0 / 44100.0;
    // Two full blocks and a short one.
    const std::int64_t nFrames = 2 * 8192 + 1000;
    const Samples vSource = EffectTestFiles::Noise(static_cast<std::size_t>(nFrames), 15, 30000);
    UseSource(vSource);
    for (const Row &row : rows) {
        // The padding passed to FILTER is the whole part of 1/width; for 3000/44100 that is 14.7,
        // so 14.
        const auto pad = [](double dWidth) { return static_cast<std::int32_t>(1.0 / dWidth); };
        // A band pass is a high pass at the low edge followed by a low pass at the high edge; band
        // reject then subtracts that result from the block's input.
        const auto filter = [&](const std::vector<double> &x) {
            const auto n = static_cast<std::int32_t>(x.size());
            std::vector<double> vOut(x.size());
            if (row.kind == Kind::Low)
                FILTER(n, x.data(), pad(dHigh), false).LowPass(dHigh, dHigh, vOut.data());
            else if (row.kind == Kind::High)
                FILTER(n, x.data(), pad(dLow), false).HighPass(dLow, dLow, vOut.data());
            else {
                std::vector<double> vHigh(x.size());
                FILTER(n, x.data(), pad(dLow), false).HighPass(dLow, dLow, vHigh.data());
                FILTER(n, vHigh.data(), pad(dHigh), false).LowPass(dHigh, dHigh, vOut.data());
                if (row.kind == Kind::Reject) {
                    for (std::size_t i = 0; i < x.size(); ++i)
                        vOut[i] = x[i] - vOut[i];
                }
            }
            return vOut;
        };
        // The edges cover the whole range, and the last frame is inclusive, as in the task.
        const TSoftEdges edges(row.nSoftStart, row.nSoftEnd, nFrames - 1);
        Samples vExpected(vSource.size());
        // With 17,384 frames the blocks start at 0, 8192 and 16384 and hold 8,192, 8,192 and 1,000
        // frames.
        for (std::int64_t nStart = 0; nStart < nFrames; nStart += 8192) {
            const std::int64_t nCount = std::min<std::int64_t>(8192, nFrames - nStart);
            for (std::int64_t c = 0; c < 2; ++c) {
                std::vector<double> x(static_cast<std::size_t>(nCount));
                for (std::int64_t i = 0; i < nCount; ++i)
                    x[i] = vSource[2 * (nStart + i) + c];
                const std::vector<double> vOut = filter(x);
                for (std::int64_t i = 0; i < nCount; ++i)
                    vExpected[2 * (nStart + i) + c] =
                        TSoftEdges::Clip(edges.Mix(nStart + i, x[i], vOut[i]));
            }
        }
        TTask *pTask = nullptr;
        if (row.kind == Kind::Low)
            pTask = new TTaskLowPassFilter("SourceFile", 0, nFrames - 1, "NewSoundFile", false,
                dHigh, dHigh, row.nSoftStart, row.nSoftEnd);
        else if (row.kind == Kind::High)
            pTask = new TTaskHighPassFilter("SourceFile", 0, nFrames - 1, "NewSoundFile", false,
                dLow, dLow, row.nSoftStart, row.nSoftEnd);
        else
            pTask = new TTaskBandPassFilter("SourceFile", 0, nFrames - 1, "NewSoundFile", false,
                dLow, dLow, dHigh, dHigh, row.kind == Kind::Reject, row.nSoftStart, row.nSoftEnd);
        // The task must match this block-by-block result exactly, sample for sample.
        EXPECT_EQ(Run(pTask), vExpected) << row.name;
    }
}

// Passes each channel through, and throws for a channel whose block starts with the marker.
class PassThroughFilter : public TTaskSpectralFilter
{
public:
    // 12345 fits in a 16-bit sample, so a source sample set to it reaches FilterChannel as exactly
    // 12345.0.
    static constexpr double s_dMarker = 12345.0;

    // The range runs from frame 0 to nLast, with no soft start and no soft end.
    PassThroughFilter(std::int64_t nLast)
        : TTaskSpectralFilter("SourceFile", 0, nLast, "NewSoundFile", false, 0, 0)
    { }

protected:
    // Called with one channel of one block; std::bad_alloc is used as the failure raised from
    // inside the filter.
    void FilterChannel(const std::vector<double> &vSource, std::vector<double> &vOut) override
    {
        if (vSource.front() == s_dMarker)
            throw std::bad_alloc();
        vOut = vSource;
    }
};

// Each channel's results must come back block after block, and a failure in either channel must
// end the task as a failed write.
TEST_F(TTaskSpectralFilterTest, ChannelsComeBackAndFailuresEndTheTask)
{
    struct Row
    {
        const char *name;
        bool bLeftThrows;
        bool bRightThrows;
        const char *pszStatus;
    };
    // An empty status means success; a failure in one channel or in both gives the same write
    // error.
    const Row rows[] = {
        { "neither fails", false, false, "" },
        { "left fails", true, false, "Error writing data to destination" },
        { "right fails", false, true, "Error writing data to destination" },
        { "both fail", true, true, "Error writing data to destination" },
    };
    for (const Row &row : rows) {
        // Three blocks and a bit; the third block is the one that may fail.
        Samples vSource = EffectTestFiles::Noise(3 * 8192 + 100, 14);
        if (row.bLeftThrows)
            vSource[2 * 2 * 8192] = static_cast<std::int16_t>(PassThroughFilter::s_dMarker);
        if (row.bRightThrows)
            vSource[2 * 2 * 8192 + 1] = static_cast<std::int16_t>(PassThroughFilter::s_dMarker);
        UseSource(vSource);
        const std::int64_t nLast = static_cast<std::int64_t>(vSource.size() / 2) - 1;
        ASSERT_EQ(RunAlone({ new PassThroughFilter(nLast) }), row.pszStatus) << row.name;
        // On success, passing samples through must give back the source exactly, which shows that
        // both channels of every block, including the last short one, were put back in place.
        if (*row.pszStatus == '\0') {
            EXPECT_EQ(EffectTestFiles::ReadSamples(destination), vSource) << row.name;
        }
    }
}

} // namespace
