#include "platform/linux/AlsaMixerSystem.h"

#include "platform/audio/SoundDeviceList.h"
#include "tests/platform/audio/AlsaTestConfig.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs on whatever sound cards the machine has; on one without any (CI) it sees no device.
TEST(AlsaMixerSystemTest, DevicesAreTheCaptureCardsAndIdsBeyondThemFail)
{
    AlsaMixerSystem system;
    const unsigned nDevices = system.GetWaveInDeviceCount();
    EXPECT_EQ(nDevices, ListCaptureSoundDevices().size());

    const int nBeyond = static_cast<int>(nDevices);
    std::wstring strName = L"untouched";
    int nMixerId = -7;
    std::unique_ptr<MixerDevice> pMixer;
    EXPECT_NE(system.GetWaveInProductName(nBeyond, strName), 0);
    EXPECT_NE(system.GetMixerIdOfWaveIn(nBeyond, nMixerId), 0);
    EXPECT_NE(system.GetMixerIdOfWaveIn(-1, nMixerId), 0);
    EXPECT_NE(system.OpenMixer(nBeyond, pMixer), 0);
    EXPECT_NE(system.OpenMixer(-1, pMixer), 0);
    EXPECT_EQ(strName, L"untouched");
    EXPECT_EQ(nMixerId, -7);
    EXPECT_FALSE(pMixer);
}

TEST(AlsaMixerSystemTest, MapperProbeGivesACaptureCardOrFails)
{
    AlsaMixerSystem system;
    int nMixerId = -7;
    const int nResult = system.GetMixerIdOfWaveInMapper(44100, 2, 16, nMixerId);
    if (system.GetWaveInDeviceCount() == 0) {
        EXPECT_NE(nResult, 0);
        EXPECT_EQ(nMixerId, -7);
    } else if (nResult == 0) {
        EXPECT_GE(nMixerId, 0);
        EXPECT_LT(nMixerId, static_cast<int>(system.GetWaveInDeviceCount()));
    }
}

// Without a card, the default device counts when it opens for capture: here a file PCM that
// the user's own configuration names "default"; with a broken definition it does not.
TEST(AlsaMixerSystemTest, TheDefaultDeviceCountsWithoutCardsWhenItOpens)
{
    AlsaMixerSystem system;
    if (system.GetWaveInDeviceCount() != 0)
        GTEST_SKIP() << "this machine has a sound card: the default device always counts";
    TempDir dir;
    AlsaTestConfig::WriteFile(dir.path() / "in.raw", AlsaTestConfig::KnownBytes(4096));
    AlsaTestConfig::DefineDefaultPcm(AlsaTestConfig::FileCapturePcm(dir.path() / "in.raw"));
    EXPECT_TRUE(system.DefaultDeviceOpensWithoutDevices());
    AlsaTestConfig::DefineDefaultPcm("{ type hw card 97 }");
    EXPECT_FALSE(system.DefaultDeviceOpensWithoutDevices());
}

} // namespace
