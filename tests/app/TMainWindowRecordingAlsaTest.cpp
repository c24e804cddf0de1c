#include "tests/app/RecordingFixture.h"
#include "tests/platform/audio/AlsaTestConfig.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <array>
#include <atomic>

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
{ };

// Through the real ALSA library: the default capture PCM reads a raw file; the window records
// from the first buffer to the last.
TEST_F(TMainWindowRecordingAlsaTest, TheTrackHoldsTheCapturedBytesUnderTheGoldenHeader)
{
    TempDir dir;
    const std::vector<std::uint8_t> input =
        AlsaTestConfig::KnownBytes((kBuffers + 16) * kBufferBytes);
    AlsaTestConfig::WriteFile(dir.path() / "in.raw", input);
    AlsaTestConfig::DefineDefaultPcm(AlsaTestConfig::FileCapturePcm(dir.path() / "in.raw"));

    m_pWindow = std::make_unique<TMainWindow>([] {
        return std::make_shared<CountedCaptureDevice>(CreateSystemCaptureDevice(), kBuffers);
    });
    TMainWindow &window = *m_pWindow;
    ASSERT_TRUE(Boxes().empty()) << Boxes().front().strHtml.toStdString();
    // No message has been handled yet: the first buffer captured is the first one recorded.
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
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
