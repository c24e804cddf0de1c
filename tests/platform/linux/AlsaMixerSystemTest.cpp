#include "platform/linux/AlsaMixerSystem.h"

#include "platform/audio/SoundDeviceList.h"
#include "tests/platform/audio/AlsaTestConfig.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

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
        // Only a sound server's default device has a mixer without a card.
        if (nResult == 0)
            EXPECT_EQ(nMixerId, AlsaMixerSystem::s_nDefaultControlMixerId);
        else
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

// Without a card, a default capture PCM that is no card takes the mixer of the "default"
// control device, as a sound server's control device offers it, when that mixer has capture
// controls: here the test plugin; a control device without any gives no mixer.
TEST(AlsaMixerSystemTest, WithoutCardsTheDefaultControlDeviceIsTheDefaultDevicesMixer)
{
    AlsaMixerSystem system;
    if (system.GetWaveInDeviceCount() != 0)
        GTEST_SKIP() << "this machine has a sound card: its card's mixer is the default one";
    TempDir dir;
    AlsaTestConfig::WriteFile(dir.path() / "in.raw", AlsaTestConfig::KnownBytes(4096));
    const std::string strDefaultPcm =
        "pcm.!default " + AlsaTestConfig::FileCapturePcm(dir.path() / "in.raw") + "\n";
    const std::string strPlugin =
        AlsaTestConfig::TestCtlDefinition(KORVANTEL_TEST_CTL_PLUGIN, "elements");
    struct Row
    {
        const char *pszName;
        std::string strDefaultCtl;
        bool bMixer;
    };
    const std::vector<Row> vRows = {
        { "TestPlugin",
            "ctl.!default { type korvantel_test model \"elements\" key \""
                + AlsaTestConfig::ConfigHome() + "\" }\n",
            true },
        { "NoControlDevice", "ctl.!default { type hw card 97 }\n", false },
    };
    for (const Row &row : vRows) {
        AlsaTestConfig::WriteUserConfig(strPlugin + strDefaultPcm + row.strDefaultCtl);
        int nMixerId = -7;
        const int nResult = system.GetMixerIdOfWaveInMapper(44100, 2, 16, nMixerId);
        if (!row.bMixer) {
            EXPECT_NE(nResult, 0) << row.pszName;
            EXPECT_EQ(nMixerId, -7) << row.pszName;
            continue;
        }
        ASSERT_EQ(nResult, 0) << row.pszName;
        ASSERT_EQ(nMixerId, AlsaMixerSystem::s_nDefaultControlMixerId);
        std::unique_ptr<MixerDevice> pMixer;
        ASSERT_EQ(system.OpenMixer(nMixerId, pMixer), 0);
        MixerLine destination;
        ASSERT_EQ(pMixer->GetLineByComponentType(MixerComponentType::DstWaveIn, destination), 0);
        EXPECT_EQ(destination.nConnections, 2U) << "Mic and Capture";
    }
}

} // namespace
