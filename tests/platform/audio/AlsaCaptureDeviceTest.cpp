/*
 * Exercises the ALSA capture device against a default PCM redefined to replay a raw file, so
 * captured bytes can be compared with known input. Sink's static callback runs on the device's
 * thread: it collects filled buffers under a mutex, hands them back until enough arrive, and wakes
 * the waiting test. The tests follow the device's call order: Open, PrepareHeader and AddBuffer
 * for each header, Start, then Reset and Close. A second table checks that each failing Open
 * returns its own code and leaves the device closed.
 */
#include "platform/linux/AlsaCaptureDevice.h"

#include "tests/platform/audio/AlsaTestConfig.h"
#include "tests/support/TempDir.h"

#include <array>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// 16,384 bytes hold 4,096 frames of the CD format.
constexpr std::uint32_t BufferBytes = 16384;

CaptureFormat CdFormat()
{
    // 44,100 Hz, 2 channels, 16 bits: 4 bytes a frame, 176,400 bytes a second.
    return { CaptureFormatPcm, 2, 44100, 176400, 4, 16, 0 };
}

// Headers with their buffers, as a device user keeps them.
struct Buffers
{
    // vData is declared first, so it exists before the headers point into it. The inner vectors
    // are never resized, so those pointers stay valid while the object lives.
    explicit Buffers(std::size_t nCount)
        : vData(nCount, std::vector<std::uint8_t>(BufferBytes))
        , vHeaders(nCount)
    {
        for (std::size_t i = 0; i < nCount; ++i)
            vHeaders[i] = { vData[i].data(), BufferBytes, 0, 0 };
    }

    std::vector<std::vector<std::uint8_t>> vData;
    std::vector<CaptureHeader> vHeaders;
};

// What the callback saw; the test waits on it.
struct Sink
{
    std::shared_ptr<AlsaCaptureDevice> pDevice;
    std::size_t nWanted = 0; // buffers to collect; the callback hands them back until then
    bool bCloseOnFirst = false;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint8_t> received;
    std::size_t nDataCalls = 0;
    std::size_t nFilled = 0;
    bool bClosed = false;
    std::vector<std::thread::id> threads;

    static void Callback(CaptureMessage nMessage, void *pInstance, CaptureHeader *pHeader)
    {
        // Only Data messages carry a header; any other message is ignored.
        if (nMessage != CaptureMessage::Data)
            return;
        auto &sink = *static_cast<Sink *>(pInstance);
        std::unique_lock lock(sink.mutex);
        ++sink.nDataCalls;
        sink.threads.push_back(std::this_thread::get_id());
        EXPECT_TRUE(pHeader->nFlags & CaptureHeaderDone);
        EXPECT_FALSE(pHeader->nFlags & CaptureHeaderQueued);
        // Empty headers and those arriving after the wanted count are not collected or requeued,
        // so Reset or Close can drain the queue.
        if (pHeader->nBytesRecorded == 0 || sink.nFilled >= sink.nWanted) {
            sink.changed.notify_all();
            return;
        }
        sink.received.insert(
            sink.received.end(), pHeader->pData, pHeader->pData + pHeader->nBytesRecorded);
        ++sink.nFilled;
        if (sink.bCloseOnFirst) {
            // What a user's last reference dropped on this thread does: close and destroy.
            std::shared_ptr<AlsaCaptureDevice> pDevice = std::move(sink.pDevice);
            // Close hands the other headers back through this same callback, which takes the
            // mutex, so the lock must be released first. Resetting the only reference then
            // destroys the device on its own capture thread.
            lock.unlock();
            EXPECT_EQ(pDevice->Close(), CaptureNoError);
            pDevice.reset();
            lock.lock();
            sink.bClosed = true;
        } else if (sink.nFilled < sink.nWanted) {
            EXPECT_EQ(sink.pDevice->AddBuffer(*pHeader), CaptureNoError);
        }
        sink.changed.notify_all();
    }

    void WaitForFilled(std::size_t nCount)
    {
        std::unique_lock lock(mutex);
        // The predicate covers a fill that lands before the wait begins, as well as spurious
        // wake-ups.
        changed.wait(lock, [&] { return nFilled >= nCount; });
    }

    // From now on the callback keeps what comes back.
    void StopCollecting()
    {
        std::scoped_lock lock(mutex);
        // Later deliveries then meet the early return in Callback and are not requeued, so the
        // next Reset has a finite set to hand back.
        nWanted = nFilled;
    }
};

class AlsaCaptureDeviceTest : public ::testing::Test
{
protected:
    void FeedDefaultFrom(const std::vector<std::uint8_t> &input)
    {
        const std::filesystem::path infile = m_dir.path() / "in.raw";
        AlsaTestConfig::WriteFile(infile, input);
        AlsaTestConfig::DefineDefaultPcm(AlsaTestConfig::FileCapturePcm(infile));
    }

    static void QueueAll(CaptureDevice &device, Buffers &buffers)
    {
        for (CaptureHeader &header : buffers.vHeaders) {
            ASSERT_EQ(device.PrepareHeader(header), CaptureNoError);
            ASSERT_EQ(device.AddBuffer(header), CaptureNoError);
        }
    }

    TempDir m_dir;
};

TEST_F(AlsaCaptureDeviceTest, RecordsTheDefaultPcmByteForByteOnItsOwnThread)
{
    constexpr std::size_t nWanted = 24;
    // 24 buffers beyond those read keep the file from running out while queued buffers are still
    // in flight, since past its end the PCM gives stale data.
    const std::vector<std::uint8_t> input =
        AlsaTestConfig::KnownBytes((nWanted + 24) * BufferBytes);
    FeedDefaultFrom(input);

    Sink sink;
    sink.pDevice = std::make_shared<AlsaCaptureDevice>();
    sink.nWanted = nWanted;
    Buffers buffers(8);
    ASSERT_EQ(sink.pDevice->Open(-1, CdFormat(), &Sink::Callback, &sink), CaptureNoError);
    QueueAll(*sink.pDevice, buffers);
    ASSERT_EQ(sink.pDevice->Start(), CaptureNoError);
    sink.WaitForFilled(nWanted);
    EXPECT_EQ(sink.pDevice->Reset(), CaptureNoError);
    EXPECT_EQ(sink.pDevice->Close(), CaptureNoError);

    ASSERT_EQ(sink.received.size(), nWanted * BufferBytes);
    EXPECT_TRUE(std::equal(sink.received.begin(), sink.received.end(), input.begin()))
        << "the buffers hold the input in order, nothing lost or doubled";
    // Every callback ran on a thread other than the test's.
    for (const std::thread::id thread : sink.threads)
        EXPECT_NE(thread, std::this_thread::get_id());
}

TEST_F(AlsaCaptureDeviceTest, ResetHandsEveryQueuedHeaderBackDoneAndCaptureStartsAgain)
{
    FeedDefaultFrom(AlsaTestConfig::KnownBytes(64 * BufferBytes));
    Sink sink;
    sink.pDevice = std::make_shared<AlsaCaptureDevice>();
    sink.nWanted = 1000;
    Buffers buffers(3);
    ASSERT_EQ(sink.pDevice->Open(-1, CdFormat(), &Sink::Callback, &sink), CaptureNoError);
    QueueAll(*sink.pDevice, buffers);

    // Not started: the reset hands them back empty, here.
    EXPECT_EQ(sink.pDevice->Reset(), CaptureNoError);
    EXPECT_EQ(sink.nDataCalls, 3u);
    EXPECT_EQ(sink.nFilled, 0u);
    for (const CaptureHeader &header : buffers.vHeaders) {
        EXPECT_EQ(header.nFlags, CaptureHeaderDone | CaptureHeaderPrepared);
        EXPECT_EQ(header.nBytesRecorded, 0u);
    }

    // The headers are still prepared from the first round, so they are queued again without
    // PrepareHeader.
    for (CaptureHeader &header : buffers.vHeaders)
        ASSERT_EQ(sink.pDevice->AddBuffer(header), CaptureNoError);
    ASSERT_EQ(sink.pDevice->Start(), CaptureNoError);
    // Five fills from three headers show that the callback's requeue cycles them.
    sink.WaitForFilled(5);
    sink.StopCollecting();
    EXPECT_EQ(sink.pDevice->Reset(), CaptureNoError);
    {
        // The mutex is held across Close, so a header delivered by Close would block on it; the
        // unchanged call count shows none was.
        std::scoped_lock lock(sink.mutex);
        const std::size_t nCalls = sink.nDataCalls;
        for (const CaptureHeader &header : buffers.vHeaders) {
            EXPECT_TRUE(header.nFlags & CaptureHeaderDone);
            EXPECT_FALSE(header.nFlags & CaptureHeaderQueued);
        }
        EXPECT_EQ(sink.pDevice->UnprepareHeader(buffers.vHeaders[0]), CaptureNoError);
        EXPECT_EQ(sink.pDevice->Close(), CaptureNoError);
        EXPECT_EQ(sink.nDataCalls, nCalls) << "no header comes back after the reset";
    }
}

TEST_F(AlsaCaptureDeviceTest, CloseAndDestructionInsideTheCallbackNeitherHangNorLeaveHeadersQueued)
{
    FeedDefaultFrom(AlsaTestConfig::KnownBytes(64 * BufferBytes));
    Sink sink;
    sink.pDevice = std::make_shared<AlsaCaptureDevice>();
    sink.nWanted = 1000;
    sink.bCloseOnFirst = true;
    Buffers buffers(4);
    std::weak_ptr<AlsaCaptureDevice> pWatch = sink.pDevice;
    ASSERT_EQ(sink.pDevice->Open(-1, CdFormat(), &Sink::Callback, &sink), CaptureNoError);
    QueueAll(*sink.pDevice, buffers);
    ASSERT_EQ(sink.pDevice->Start(), CaptureNoError);

    std::unique_lock lock(sink.mutex);
    sink.changed.wait(lock, [&] { return sink.bClosed; });
    // One filled header plus three handed back by the close make four calls.
    EXPECT_EQ(sink.nDataCalls, buffers.vHeaders.size()) << "the close handed the others back";
    EXPECT_TRUE(pWatch.expired()) << "the device was destroyed on its own capture thread";
    EXPECT_EQ(sink.nFilled, 1u);
    for (const CaptureHeader &header : buffers.vHeaders)
        EXPECT_FALSE(header.nFlags & CaptureHeaderQueued);
}

struct OpenFailure
{
    const char *pszName;
    const char *pszDefault; // definition of "default", or null for none
    int nDevice;
    std::uint16_t nFormatTag;
    CaptureResult nExpected;
};

void PrintTo(const OpenFailure &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class AlsaCaptureDeviceOpenTest : public ::testing::TestWithParam<OpenFailure>
{ };

TEST_P(AlsaCaptureDeviceOpenTest, FailureCarriesTheMultimediaCodeAndLeavesTheDeviceClosed)
{
    const OpenFailure &row = GetParam();
    if (row.pszDefault)
        AlsaTestConfig::DefineDefaultPcm(row.pszDefault);
    CaptureFormat format = CdFormat();
    format.nFormatTag = row.nFormatTag;
    AlsaCaptureDevice device;
    // A null callback is enough because every row fails before any capture.
    EXPECT_EQ(device.Open(row.nDevice, format, nullptr, nullptr), row.nExpected);
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(device.Start(), CaptureError);
}

INSTANTIATE_TEST_SUITE_P(Rows, AlsaCaptureDeviceOpenTest,
    ::testing::Values(
        OpenFailure { "DeviceNumberBeyondTheList", nullptr, 1000, 1, CaptureBadDevice },
        OpenFailure { "MissingCard", "{ type hw card 31 }", -1, 1, CaptureBadDevice },
        OpenFailure { "UndefinedPcm", "\"korvantel_no_such_pcm\"", -1, 1, CaptureBadDevice },
        OpenFailure { "SampleFormatRefused", "{ type mulaw slave { pcm null format S16_LE } }", -1,
            1, CaptureBadFormat },
        OpenFailure { "NotPcm", "{ type null }", -1, 3, CaptureBadFormat },
        OpenFailure { "BrokenDefinition", "{ type hw card 77 }", -1, 1, CaptureError }),
    [](const ::testing::TestParamInfo<OpenFailure> &row) {
        return std::string(row.param.pszName);
    });

} // namespace
