/*
 * Tests the recorder against an in-memory capture device, supplied by the factory the constructor
 * takes, which the test fills one buffer at a time. Start opens the device and queues eight
 * headers. Each filled header is copied into the recorder's queue and a message carrying the queue
 * length is posted to the owner, and the header goes back to the device only when the owner takes
 * the copy. Delivered flushes the posted events and returns their lParams. Fill runs on a separate
 * thread, as a device callback would.
 */
#include "app/TWaverIn.h"

#include "app/TWaverInAutoBuffer.h"
#include "platform/memory/MemoryCaptureDevice.h"
#include "platform/ui/AppMessageIds.h"
#include "tests/app/TestOwnerWindow.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int BufferBytes = 16384;

std::vector<std::uint8_t> Bytes(std::size_t nCount, std::uint8_t nFirst)
{
    // Byte i is nFirst + 7i modulo 256, so nFirst 10 gives 10, 17, 24, and different nFirst values
    // give distinguishable contents.
    std::vector<std::uint8_t> bytes(nCount);
    for (std::size_t i = 0; i < nCount; ++i)
        bytes[i] = static_cast<std::uint8_t>(nFirst + i * 7);
    return bytes;
}

class TWaverInTest : public ::testing::Test
{
protected:
    void Start()
    {
        QString strError;
        // False means success. The ASSERT only returns from Start, and the calling test carries
        // on.
        ASSERT_FALSE(m_pRecorder->StartRecording(strError, -1)) << strError.toStdString();
    }

    // The device's buffers come back full on a thread that is not the owner's.
    void Fill(const std::vector<std::vector<std::uint8_t>> &buffers)
    {
        // Joined before returning, so the references the thread captures outlive it. Messages it
        // posts wait for the owner's thread.
        std::thread driver([&] {
            for (const auto &bytes : buffers)
                EXPECT_TRUE(m_pDevice->FillBuffer(bytes));
        });
        driver.join();
    }

    std::vector<LParam> Delivered()
    {
        // Messages posted from the driver thread reach the owner only when its posted events are
        // flushed.
        QCoreApplication::sendPostedEvents();
        std::vector<LParam> lengths;
        for (const TestOwnerWindow::Message &message : m_owner.messages) {
            EXPECT_EQ(message.nMessage, WM_WAVERIN_BUFFER);
            EXPECT_EQ(message.wParam, 0u);
            lengths.push_back(message.lParam);
        }
        return lengths;
    }

    // Members are destroyed in reverse order, so the recorder goes before the owner and the device
    // it uses.
    std::shared_ptr<MemoryCaptureDevice> m_pDevice = std::make_shared<MemoryCaptureDevice>();
    TestOwnerWindow m_owner;
    TWaverInPtr m_pRecorder = new TWaverIn(m_owner.handle(), [this] { return m_pDevice; });
};

TEST_F(TWaverInTest, StartOpensTheDeviceInTheTrackFormatWithEightBuffersQueued)
{
    Start();
    EXPECT_EQ(m_pDevice->OpenedDevice(), -1);
    const CaptureFormat format = m_pDevice->OpenedFormat();
    EXPECT_EQ(format.nFormatTag, 1);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    EXPECT_EQ(format.nBitsPerSample, 16);
    EXPECT_EQ(format.nBlockAlign, 4);
    // Stereo 16-bit gives a block of 2 × 2 = 4 bytes, and 44100 × 4 = 176400 bytes per second.
    EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(format.nExtraSize, 0);
    EXPECT_TRUE(m_pDevice->IsStarted());
    EXPECT_EQ(m_pDevice->QueuedHeaders(), 8);
    EXPECT_FALSE(m_pRecorder->HasBuffers());
}

TEST_F(TWaverInTest, EachMessageCarriesTheQueueLengthWithTheNewCopy)
{
    Start();
    Fill({ Bytes(BufferBytes, 1), Bytes(BufferBytes, 2), Bytes(BufferBytes, 3) });
    // Nothing is taken, so the queue length grows 1, 2, 3.
    EXPECT_EQ(Delivered(), (std::vector<LParam> { 1, 2, 3 }));
    EXPECT_TRUE(m_pRecorder->HasBuffers());
}

TEST_F(TWaverInTest, CopiesHoldExactlyTheRecordedBytesOldestFirstAndEachHandsAHeaderBack)
{
    Start();
    const std::vector<std::vector<std::uint8_t>> filled = { Bytes(BufferBytes, 10), Bytes(100, 20),
        Bytes(5000, 30) };
    Fill(filled);
    // Three of the eight headers are held by untaken copies.
    EXPECT_EQ(m_pDevice->QueuedHeaders(), 5);
    for (std::size_t i = 0; i < filled.size(); ++i) {
        const TWaverInAutoBuffer buffer(m_pRecorder->GetBuffer());
        ASSERT_EQ(buffer.Size(), filled[i].size());
        EXPECT_TRUE(std::equal(filled[i].begin(), filled[i].end(), buffer.Data()));
        // Each take hands one header back, so the count goes 6, 7, 8.
        EXPECT_EQ(m_pDevice->QueuedHeaders(), static_cast<int>(6 + i));
    }
    // An empty queue yields a buffer with null data and size 0.
    const TWaverInAutoBuffer none(m_pRecorder->GetBuffer());
    EXPECT_EQ(none.Size(), 0u);
    EXPECT_EQ(none.Data(), nullptr);
    EXPECT_FALSE(m_pRecorder->HasBuffers());
}

TEST_F(TWaverInTest, UntakenCopiesStopTheDeviceAfterEightBuffersAndTakenOnesKeepItGoing)
{
    Start();
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(m_pDevice->FillBuffer(Bytes(BufferBytes, static_cast<std::uint8_t>(i))));
    // All eight headers are held by untaken copies, so there is nowhere to record.
    EXPECT_FALSE(m_pDevice->FillBuffer(Bytes(BufferBytes, 99))) << "the ninth buffer has no header";

    // 100 more buffers pass with the owner taking each as it arrives.
    for (int i = 0; i < 100; ++i) {
        const TWaverInAutoBuffer taken(m_pRecorder->GetBuffer());
        ASSERT_EQ(taken.Size(), static_cast<std::size_t>(BufferBytes));
        ASSERT_TRUE(m_pDevice->FillBuffer(Bytes(BufferBytes, static_cast<std::uint8_t>(i))));
    }
    // 8 adds at start plus 100 hand-backs; no header is queued because each one was filled at
    // once.
    EXPECT_EQ(m_pDevice->AddedBuffers(), 108);
    EXPECT_EQ(m_pDevice->QueuedHeaders(), 0);
}

TEST_F(TWaverInTest, TakingFromAnEmptyQueueGivesNullAndHandsNothingBack)
{
    Start();
    EXPECT_EQ(m_pRecorder->GetBuffer(), nullptr);
    EXPECT_EQ(m_pDevice->AddedBuffers(), 8);
}

TEST_F(TWaverInTest, AHeaderWithoutRecordedBytesIsNeitherQueuedNorHandedBack)
{
    Start();
    // A single buffer with no bytes.
    Fill({ {} });
    EXPECT_TRUE(Delivered().empty());
    EXPECT_FALSE(m_pRecorder->HasBuffers());
    EXPECT_EQ(m_pRecorder->GetBuffer(), nullptr);
    // The empty header is used up (7 left) but not added again (still 8 adds), and nothing is
    // posted for it.
    EXPECT_EQ(m_pDevice->QueuedHeaders(), 7);
    EXPECT_EQ(m_pDevice->AddedBuffers(), 8);
}

TEST_F(TWaverInTest, StopDropsQueuedCopiesAndHandsNothingBackToTheClosedDevice)
{
    Start();
    Fill({ Bytes(BufferBytes, 1), Bytes(BufferBytes, 2), Bytes(BufferBytes, 3) });
    // Stop closes the device and drops the three copies; the headers it returns empty post
    // nothing.
    m_pRecorder->StopRecording();
    EXPECT_FALSE(m_pDevice->IsOpen());
    EXPECT_FALSE(m_pRecorder->HasBuffers());
    EXPECT_EQ(m_pRecorder->GetBuffer(), nullptr);
    EXPECT_EQ(m_pDevice->AddedBuffers(), 8);
    // The messages posted before the stop still arrive when flushed.
    EXPECT_EQ(Delivered(), (std::vector<LParam> { 1, 2, 3 }))
        << "the five headers the stop handed back empty posted nothing";
    // A second stop on the closed device leaves it closed.
    m_pRecorder->StopRecording();
    EXPECT_FALSE(m_pDevice->IsOpen());
}

TEST_F(TWaverInTest, ASecondStartDropsWhatTheFirstCaptureQueued)
{
    Start();
    Fill({ Bytes(BufferBytes, 1), Bytes(BufferBytes, 2) });
    // The second Start drops the two earlier copies, and the device again holds eight queued
    // headers.
    Start();
    EXPECT_FALSE(m_pRecorder->HasBuffers());
    EXPECT_EQ(m_pDevice->QueuedHeaders(), 8);
    Fill({ Bytes(300, 3) });
    // The first capture's two messages still arrive; the queue length restarts at 1 for the new
    // copy.
    EXPECT_EQ(Delivered(), (std::vector<LParam> { 1, 2, 1 }));
    const TWaverInAutoBuffer buffer(m_pRecorder->GetBuffer());
    EXPECT_EQ(buffer.Size(), 300u);
}

// nSkip calls of the operation succeed before it fails with nCode; bLeftOpen is whether the device
// is still open after that failure.
struct StartFailure
{
    const char *pszName;
    MemoryCaptureDevice::Operation operation;
    int nSkip;
    CaptureResult nCode;
    const char *pszText;
    bool bLeftOpen;
};

// Lets failure output name the row instead of dumping its bytes.
void PrintTo(const StartFailure &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class TWaverInStartFailureTest : public TWaverInTest,
                                 public ::testing::WithParamInterface<StartFailure>
{ };

TEST_P(TWaverInStartFailureTest, ReportsTheTextWithTheCodeAndPostsNothing)
{
    const StartFailure &row = GetParam();
    m_pDevice->FailOn(row.operation, row.nSkip, row.nCode);
    QString strError;
    // True reports failure; the text carries the code.
    EXPECT_TRUE(m_pRecorder->StartRecording(strError, 3));
    EXPECT_EQ(strError.toStdString(), row.pszText);
    EXPECT_EQ(m_pDevice->IsOpen(), row.bLeftOpen);
    // No header is queued after a failed start, so there is nothing to fill.
    EXPECT_FALSE(m_pDevice->FillBuffer(Bytes(BufferBytes, 1)));
    EXPECT_TRUE(Delivered().empty());
    // Stop also closes a device that the failure left open.
    m_pRecorder->StopRecording();
    EXPECT_FALSE(m_pDevice->IsOpen());
    EXPECT_TRUE(Delivered().empty());
}

using Operation = MemoryCaptureDevice::Operation;
// Codes are printed as eight upper-case hex digits, so 0x20 becomes 00000020 and 0xB becomes
// 0000000B. Open failures leave the device closed, and later ones leave it open until Stop.
INSTANTIATE_TEST_SUITE_P(Rows, TWaverInStartFailureTest,
    ::testing::Values(StartFailure { "OpenNotFound", Operation::Open, 0, 2,
                          "Can't open WAVE In Device! -- 00000002", false },
        StartFailure {
            "OpenBusy", Operation::Open, 0, 4, "Can't open WAVE In Device! -- 00000004", false },
        StartFailure { "OpenBadFormat", Operation::Open, 0, 0x20,
            "Can't open WAVE In Device! -- 00000020", false },
        StartFailure { "FourthPrepare", Operation::Prepare, 3, 7,
            "Error preparing wave header 1 -- 00000007", true },
        StartFailure { "SixthAdd", Operation::AddBuffer, 5, 0xB,
            "Error queueing wave header 5 -- 0000000B", true },
        StartFailure {
            "Start", Operation::Start, 0, 1, "Error starting record -- 00000001", true }),
    [](const ::testing::TestParamInfo<StartFailure> &row) {
        // The name generator must return std::string.
        return std::string(row.param.pszName);
    });

// The owner lets its recorder go while the device thread is delivering: whichever of the two
// drops the last reference stops the capture, and nothing is freed twice.
TEST(TWaverIn, OwnerReleasingDuringDeliveryEndsCleanly)
{
    TestOwnerWindow owner;
    // Forty rounds give the release many chances to land in the middle of a delivery.
    for (int nRound = 0; nRound < 40; ++nRound) {
        auto pDevice = std::make_shared<MemoryCaptureDevice>();
        TWaverInPtr pRecorder = new TWaverIn(owner.handle(), [pDevice] { return pDevice; });
        QString strError;
        ASSERT_FALSE(pRecorder->StartRecording(strError, -1));
        std::atomic<bool> bStop = false;
        std::thread driver([&] {
            const std::vector<std::uint8_t> bytes = Bytes(BufferBytes, 5);
            while (!bStop)
                pDevice->FillBuffer(bytes);
        });
        for (int i = 0; i < 20; ++i)
            static_cast<void>(pRecorder->GetBuffer());
        // Drops the test's reference while the driver may still be delivering.
        pRecorder = nullptr;
        // Set only after the release, so delivery overlaps it.
        bStop = true;
        driver.join();
        EXPECT_FALSE(pDevice->IsOpen());
    }
    // Delivers the messages queued during the rounds to the owner, which is still alive.
    QCoreApplication::sendPostedEvents();
}

} // namespace
