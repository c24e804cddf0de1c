/*
 * Pins down how WaveFileUtils widens stored 8- or 16-bit, mono or stereo frames into Sample pairs,
 * and narrows them back. Table rows fix the single-frame results of BytesToSample and
 * SampleToBytes. One test round-trips every 8-bit value. The last test checks that the block forms
 * BytesToSamples and SamplesToBytes agree, frame by frame, with the single-frame ones in all four
 * layouts.
 */
#include "engine/wave/WaveFileUtilsConvert.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using WaveFileUtils::Sample;
using WaveFileUtils::t_vecBytes;

struct WidenCase
{
    const char *pszName;
    t_vecBytes bytes;
    bool bIs16Bit;
    bool bIsStereo;
    Sample expected;
};

void PrintTo(const WidenCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class BytesToSampleCases : public ::testing::TestWithParam<WidenCase>
{ };

TEST_P(BytesToSampleCases, Widens)
{
    const WidenCase &row = GetParam();
    const Sample sample =
        WaveFileUtils::BytesToSample(row.bytes.data(), row.bIs16Bit, row.bIsStereo);
    EXPECT_EQ(sample.m_nLeft, row.expected.m_nLeft);
    EXPECT_EQ(sample.m_nRight, row.expected.m_nRight);
}

// 8-bit bytes are unsigned and become (byte − 128) × 256, so 0 gives -32,768, 128 gives 0, 129
// gives 256 and 255 gives 32,512; a mono value fills both channels. 16-bit values are
// little-endian and signed, so FF FF is -1.
INSTANTIATE_TEST_SUITE_P(All, BytesToSampleCases,
    ::testing::Values(
        WidenCase { "Stereo16", { 0x34, 0x12, 0x00, 0x80 }, true, true, { 0x1234, -32768 } },
        WidenCase { "Mono16", { 0xFF, 0xFF }, true, false, { -1, -1 } },
        WidenCase { "Stereo8Zero", { 0, 255 }, false, true, { -32768, 32512 } },
        WidenCase { "Mono8Zero", { 0 }, false, false, { -32768, -32768 } },
        WidenCase { "Mono8Middle", { 128 }, false, false, { 0, 0 } },
        WidenCase { "Mono8Top", { 255 }, false, false, { 32512, 32512 } },
        WidenCase { "Stereo8", { 129, 127 }, false, true, { 256, -256 } }),
    [](const auto &row) { return std::string(row.param.pszName); });

struct NarrowCase
{
    const char *pszName;
    Sample sample;
    bool bIs16Bit;
    bool bIsStereo;
    t_vecBytes expected;
};

void PrintTo(const NarrowCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class SampleToBytesCases : public ::testing::TestWithParam<NarrowCase>
{ };

TEST_P(SampleToBytesCases, NarrowsAndAppends)
{
    const NarrowCase &row = GetParam();
    // The leading 0xAA shows that SampleToBytes appends after what is already there rather than
    // overwriting it.
    t_vecBytes bytes = { 0xAA };
    WaveFileUtils::SampleToBytes(row.sample, bytes, row.bIs16Bit, row.bIsStereo);
    t_vecBytes expected = { 0xAA };
    expected.insert(expected.end(), row.expected.begin(), row.expected.end());
    EXPECT_EQ(bytes, expected);
}

// 16-bit mono writes the mean, cut toward zero: (3 + 4) / 2 = 3 and (−3 − 4) / 2 = −3 (FD FF). Two
// values of 32,767 give 32,767, so the sum does not wrap. 8-bit takes the high byte plus 128,
// rounding down, so -1 gives 127, not 128. 8-bit mono uses the left channel alone.
INSTANTIATE_TEST_SUITE_P(All, SampleToBytesCases,
    ::testing::Values(
        NarrowCase { "Stereo16", { 0x1234, -32768 }, true, true, { 0x34, 0x12, 0x00, 0x80 } },
        NarrowCase { "Mono16Mean", { 3, 4 }, true, false, { 3, 0 } },
        NarrowCase { "Mono16MeanTowardZero", { -3, -4 }, true, false, { 0xFD, 0xFF } },
        NarrowCase { "Mono16Extremes", { 32767, 32767 }, true, false, { 0xFF, 0x7F } },
        NarrowCase { "Stereo8Lowest", { -32768, 0 }, false, true, { 0, 128 } },
        NarrowCase { "Stereo8Highest", { 32767, -1 }, false, true, { 255, 127 } },
        NarrowCase { "Mono8IsTheLeftAlone", { 32767, -32768 }, false, false, { 255 } },
        NarrowCase { "Mono8MinusOne", { -1, 32767 }, false, false, { 127 } }),
    [](const auto &row) { return std::string(row.param.pszName); });

TEST(WaveFileUtils, EveryEightBitValueSurvivesWideningAndNarrowing)
{
    for (int nByte = 0; nByte < 256; ++nByte) {
        // The right byte mirrors the left, so both channels run through all 256 values over the
        // loop.
        const std::uint8_t source[2] = { std::uint8_t(nByte), std::uint8_t(255 - nByte) };
        t_vecBytes bytes;
        WaveFileUtils::SampleToBytes(
            WaveFileUtils::BytesToSample(source, false, true), bytes, false, true);
        // Widening multiplies by 256 and narrowing keeps the high byte, so each byte must come
        // back exactly.
        ASSERT_EQ(bytes, (t_vecBytes { source[0], source[1] })) << nByte;
    }
}

// Whole blocks convert as frame after frame would, in every layout, over every 8-bit value
// and a spread of 16-bit ones.
TEST(WaveFileUtils, BlocksConvertAsSingleFramesDo)
{
    t_vecBytes source;
    for (int i = 0; i < 65536; i += 7)
        source.insert(source.end(), { std::uint8_t(i), std::uint8_t(i >> 8) });
    for (const bool bIs16Bit : { false, true })
        for (const bool bIsStereo : { false, true }) {
            SCOPED_TRACE(std::string(bIs16Bit ? "16" : "8") + (bIsStereo ? " stereo" : " mono"));
            const std::size_t nFrameBytes = (bIs16Bit ? 2 : 1) * (bIsStereo ? 2 : 1);
            // Trailing bytes short of a whole frame are dropped: the 9,363 values make 18,726
            // bytes, which hold 4,681 stereo 16-bit frames with 2 bytes left over.
            const std::size_t nFrames = source.size() / nFrameBytes;
            std::vector<Sample> samples(nFrames);
            WaveFileUtils::BytesToSamples(
                source.data(), nFrames, bIs16Bit, bIsStereo, samples.data());
            t_vecBytes bytes(nFrames * nFrameBytes);
            WaveFileUtils::SamplesToBytes(
                samples.data(), nFrames, bIs16Bit, bIsStereo, bytes.data());
            t_vecBytes expected;
            for (std::size_t i = 0; i < nFrames; ++i) {
                const Sample sample = WaveFileUtils::BytesToSample(
                    source.data() + i * nFrameBytes, bIs16Bit, bIsStereo);
                ASSERT_EQ(samples[i], sample) << "frame " << i;
                // Building the expected bytes one frame at a time gives the reference that the
                // block call must match.
                WaveFileUtils::SampleToBytes(sample, expected, bIs16Bit, bIsStereo);
            }
            EXPECT_EQ(bytes, expected);
            // Frames whose channels differ, which widening never makes, narrow alike too.
            const std::vector<Sample> mixed = { { 3, 4 }, { -3, -4 }, { 32767, -32768 } };
            t_vecBytes narrowed(mixed.size() * nFrameBytes);
            WaveFileUtils::SamplesToBytes(
                mixed.data(), mixed.size(), bIs16Bit, bIsStereo, narrowed.data());
            t_vecBytes single;
            for (const Sample &sample : mixed)
                WaveFileUtils::SampleToBytes(sample, single, bIs16Bit, bIsStereo);
            EXPECT_EQ(narrowed, single);
        }
}

} // namespace
