#include "platform/ui/SystemSound.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

struct SoundCase
{
    const char *szName;
    SystemSoundId played;
    SystemSoundId other;
};

void PrintTo(const SoundCase &row, std::ostream *pStream)
{
    *pStream << row.szName;
}

class SystemSoundTest : public ::testing::TestWithParam<SoundCase>
{ };

// The machine has no sound card: libcanberra fails and the beep stands in; either way the
// request is counted once, under its own sound only.
TEST_P(SystemSoundTest, EachPlayIsCountedUnderItsOwnSound)
{
    const SoundCase &row = GetParam();
    const int nPlayed = SystemSound::PlayedCount(row.played);
    const int nOther = SystemSound::PlayedCount(row.other);
    SystemSound::Play(row.played);
    EXPECT_EQ(SystemSound::PlayedCount(row.played), nPlayed + 1);
    SystemSound::Play(row.played);
    EXPECT_EQ(SystemSound::PlayedCount(row.played), nPlayed + 2);
    EXPECT_EQ(SystemSound::PlayedCount(row.other), nOther);
}

INSTANTIATE_TEST_SUITE_P(Sounds, SystemSoundTest,
    ::testing::Values(SoundCase { "Question", SystemSoundId::Question, SystemSoundId::Exclamation },
        SoundCase { "Exclamation", SystemSoundId::Exclamation, SystemSoundId::Question }),
    [](const ::testing::TestParamInfo<SoundCase> &row) { return row.param.szName; });

} // namespace
