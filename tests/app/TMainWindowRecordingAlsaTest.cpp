#include "platform/audio/MixerSystem.h"
#include "platform/audio/SoundDeviceList.h"
#include "platform/linux/AlsaMixerDevice.h"
#include "tests/app/RecordingFixture.h"
#include "tests/platform/audio/AlsaTestConfig.h"
#include "tests/support/TempDir.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSlider>

#include <array>
#include <atomic>
#include <memory>
#include <string>

#include <alsa/asoundlib.h>

namespace {

// The machine's own capture device, which hands out no more than nBuffers buffers in all: the
// ALSA file PCM keeps no time, so the test decides where the sound ends.
class CountedCaptureDevice final : public CaptureDevice
{
public:
    CountedCaptureDevice(std::shared_ptr<CaptureDevice> pDevice, int nBuffers)
        : m_pDevice(std::move(pDevice))
        , m_nLeft(nBuffers)
    { }

    CaptureResult Open(int nDevice, const CaptureFormat &format, CaptureCallback fnCallback,
        void *pInstance) override
    {
        return m_pDevice->Open(nDevice, format, fnCallback, pInstance);
    }
    CaptureResult PrepareHeader(CaptureHeader &header) override
    {
        return m_pDevice->PrepareHeader(header);
    }
    CaptureResult UnprepareHeader(CaptureHeader &header) override
    {
        return m_pDevice->UnprepareHeader(header);
    }
    CaptureResult AddBuffer(CaptureHeader &header) override
    {
        // A buffer beyond the count stays with the recorder, unfilled.
        if (m_nLeft.fetch_sub(1) <= 0)
            return CaptureNoError;
        return m_pDevice->AddBuffer(header);
    }
    CaptureResult Start() override { return m_pDevice->Start(); }
    CaptureResult Reset() override { return m_pDevice->Reset(); }
    CaptureResult Close() override { return m_pDevice->Close(); }
    bool IsOpen() const override { return m_pDevice->IsOpen(); }

private:
    std::shared_ptr<CaptureDevice> m_pDevice;
    std::atomic<int> m_nLeft;
};

constexpr int kBuffers = 24;

// The header of a track of 24 buffers: 393,216 data bytes (0x60000), 44,100 Hz, stereo, 16 bits.
constexpr std::array<std::uint8_t, 44> kGoldenHeader = { 'R', 'I', 'F', 'F', 0x24, 0, 6, 0, 'W',
    'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0,
    4, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 6, 0 };

class TMainWindowRecordingAlsaTest : public RecordingFixture
{
protected:
    // Records kBuffers buffers from the start of monitoring, compares the track with the input.
    void RecordAllBuffersAndCompare(const std::vector<std::uint8_t> &input)
    {
        TMainWindow &window = *m_pWindow;
        // No message has been handled yet: the first buffer captured is the first recorded.
        window.actToggleRecordExecute();
        ASSERT_EQ(window.RecordingName(), QStringLiteral("Track001.wav"));

        const qint64 nWanted = 44 + kBuffers * static_cast<qint64>(kBufferBytes);
        // A guard against a hang, not a measure: the file PCM delivers without waiting.
        const QDeadlineTimer guard(60000);
        while (window.BytesWritten() < nWanted && !guard.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        ASSERT_EQ(window.BytesWritten(), nWanted);
        window.actToggleRecordExecute();

        const auto bytes = TrackBytes(QStringLiteral("Track001.wav"));
        ASSERT_EQ(bytes.size(), static_cast<std::size_t>(nWanted));
        EXPECT_TRUE(std::equal(kGoldenHeader.begin(), kGoldenHeader.end(), bytes.begin()));
        EXPECT_TRUE(std::equal(bytes.begin() + 44, bytes.end(), input.begin()));
    }

    // ALSA's default capture PCM reads the bytes returned, more than the window records.
    std::vector<std::uint8_t> DefineFileDefaultPcm()
    {
        std::vector<std::uint8_t> input =
            AlsaTestConfig::KnownBytes((kBuffers + 16) * kBufferBytes);
        AlsaTestConfig::WriteFile(m_dir.path() / "in.raw", input);
        AlsaTestConfig::DefineDefaultPcm(AlsaTestConfig::FileCapturePcm(m_dir.path() / "in.raw"));
        return input;
    }

    void CreateOnCountedSystemDevice()
    {
        m_pWindow = std::make_unique<TMainWindow>([] {
            return std::make_shared<CountedCaptureDevice>(CreateSystemCaptureDevice(), kBuffers);
        });
    }

    TempDir m_dir;
};

// Through the real ALSA library: the default capture PCM reads a raw file; the window records
// from the first buffer to the last.
TEST_F(TMainWindowRecordingAlsaTest, TheTrackHoldsTheCapturedBytesUnderTheGoldenHeader)
{
    const std::vector<std::uint8_t> input = DefineFileDefaultPcm();

    CreateOnCountedSystemDevice();
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().strHtml.toStdString();
    RecordAllBuffersAndCompare(input);
    EXPECT_TRUE(Boxes().empty());
}

// No in-memory mixer and no card in /proc/asound: the user's ALSA configuration defines
// "default" (as a sound server or a container would). The window lists the default device,
// monitors it and records from it.
TEST_F(TMainWindowRecordingAlsaTest, WithoutACardTheDefaultPcmIsTheDefaultRecordingDevice)
{
    m_pOverride.reset();
    const bool bNoCard = ListCaptureSoundDevices().empty();
    const std::vector<std::uint8_t> input = DefineFileDefaultPcm();

    CreateOnCountedSystemDevice();
    ASSERT_GE(m_pWindow->cbxAudioDevices()->count(), 1);
    EXPECT_EQ(
        m_pWindow->cbxAudioDevices()->itemText(0), QStringLiteral("Default Recording Device"));
    if (bNoCard) {
        EXPECT_EQ(m_pWindow->cbxAudioDevices()->count(), 1);
    }
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().strHtml.toStdString();
    RecordAllBuffersAndCompare(input);
    EXPECT_TRUE(Boxes().empty());
}

// The mixer of a typical HDA codec, through the real ALSA library on the test's control plugin
// as the only recording device: choosing an input switches the codec's input enumeration, and
// the level goes to its capture volume.
class PluginMixerSystem : public MixerSystem
{
public:
    unsigned GetWaveInDeviceCount() override { return 1; }
    bool DefaultDeviceOpensWithoutDevices() override { return false; }
    int GetWaveInProductName(int nWaveInId, std::wstring &strName) override
    {
        if (nWaveInId != 0)
            return -1;
        strName = L"HDA Codec";
        return 0;
    }
    int GetMixerIdOfWaveIn(int nWaveInId, int &nMixerId) override
    {
        if (nWaveInId != 0)
            return -1;
        nMixerId = 0;
        return 0;
    }
    int GetMixerIdOfWaveInMapper(unsigned, unsigned, unsigned, int &nMixerId) override
    {
        nMixerId = 0;
        return 0;
    }
    int OpenMixer(int nMixerId, std::unique_ptr<MixerDevice> &pMixer) override
    {
        return nMixerId == 0 ? OpenAlsaMixerDevice(AlsaTestConfig::kTestCtl, pMixer) : -1;
    }
};

struct CtlCloser
{
    void operator()(snd_ctl_t *pCtl) const { snd_ctl_close(pCtl); }
};

// The plugin's value of a control, read through a handle of the test's own.
long CtlValue(const char *pszName, unsigned nIndex = 0)
{
    snd_ctl_t *pRaw = nullptr;
    EXPECT_EQ(snd_ctl_open(&pRaw, AlsaTestConfig::kTestCtl, 0), 0);
    const std::unique_ptr<snd_ctl_t, CtlCloser> pCtl(pRaw);
    snd_ctl_elem_value_t *pValue = nullptr;
    snd_ctl_elem_value_alloca(&pValue);
    snd_ctl_elem_value_set_interface(pValue, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_value_set_name(pValue, pszName);
    EXPECT_EQ(snd_ctl_elem_read(pCtl.get(), pValue), 0) << pszName;
    return std::string(pszName) == "Input Source"
        ? snd_ctl_elem_value_get_enumerated(pValue, nIndex)
        : snd_ctl_elem_value_get_integer(pValue, nIndex);
}

TEST_F(TMainWindowRecordingAlsaTest, ChoosingAnInputSwitchesTheCodecsInputSource)
{
    AlsaTestConfig::WriteUserConfig(
        AlsaTestConfig::TestCtlDefinition(KORVANTEL_TEST_CTL_PLUGIN, "hda"));
    PluginMixerSystem system;
    const MixerSystemOverride override(system);
    TMainWindow &window = Create();

    ASSERT_EQ(window.cbxAudioSources()->count(), 3);
    EXPECT_EQ(window.cbxAudioSources()->itemText(0), QStringLiteral("Mic"));
    EXPECT_EQ(window.cbxAudioSources()->itemText(1), QStringLiteral("Internal Mic"));
    EXPECT_EQ(window.cbxAudioSources()->itemText(2), QStringLiteral("Line"));
    // The first input is chosen, unmuted and set to 50 % of 0..63.
    EXPECT_EQ(CtlValue("Input Source"), 0);
    EXPECT_EQ(CtlValue("Capture Switch", 0), 1);
    EXPECT_EQ(CtlValue("Capture Volume", 0), 31);
    EXPECT_EQ(CtlValue("Capture Volume", 1), 31);

    window.cbxAudioSources()->setCurrentIndex(2);
    window.cbxAudioSourcesChange();
    window.InputLevel()->setValue(80);
    EXPECT_EQ(CtlValue("Input Source"), 2);
    EXPECT_EQ(CtlValue("Capture Volume", 0), 50);
    EXPECT_EQ(CtlValue("Capture Volume", 1), 50);
    EXPECT_EQ(CtlValue("Mic Boost Volume"), 0);
    EXPECT_EQ(CtlValue("Internal Mic Boost Volume"), 0);
}

// Without a card, where ALSA's "default" control device offers capture controls (as a sound
// server's does; here the test plugin), the inputs of the default device are those controls and
// the level goes to the chosen one.
TEST_F(TMainWindowRecordingAlsaTest, WithoutACardTheLevelGoesToTheDefaultControlDevice)
{
    m_pOverride.reset();
    if (!ListCaptureSoundDevices().empty())
        GTEST_SKIP() << "this machine has a sound card: its card's mixer is the default one";
    AlsaTestConfig::WriteFile(
        m_dir.path() / "in.raw", AlsaTestConfig::KnownBytes((kBuffers + 16) * kBufferBytes));
    AlsaTestConfig::WriteUserConfig(
        AlsaTestConfig::TestCtlDefinition(KORVANTEL_TEST_CTL_PLUGIN, "elements") + "pcm.!default "
        + AlsaTestConfig::FileCapturePcm(m_dir.path() / "in.raw")
        + "\nctl.!default { type korvantel_test model \"elements\" key \""
        + AlsaTestConfig::ConfigHome() + "\" }\n");

    CreateOnCountedSystemDevice();
    TMainWindow &window = *m_pWindow;
    ASSERT_EQ(window.cbxAudioDevices()->count(), 1);
    ASSERT_EQ(window.cbxAudioSources()->count(), 2);
    EXPECT_EQ(window.cbxAudioSources()->itemText(0), QStringLiteral("Mic"));
    EXPECT_EQ(window.cbxAudioSources()->itemText(1), QStringLiteral("Capture"));
    // The first input is chosen, unmuted and set to 50 % of 0..31.
    EXPECT_EQ(CtlValue("Mic Capture Switch"), 1);
    EXPECT_EQ(CtlValue("Mic Capture Volume"), 15);

    window.cbxAudioSources()->setCurrentIndex(1);
    window.cbxAudioSourcesChange();
    window.InputLevel()->setValue(80);
    EXPECT_EQ(CtlValue("Capture Volume", 0), 50);
    EXPECT_EQ(CtlValue("Capture Volume", 1), 50);
    EXPECT_EQ(CtlValue("Mic Capture Volume"), 15);
}

} // namespace
