/*
 * Runs the recorder through the real ALSA library, with the default PCM redefined to read a raw
 * file of known bytes. The first test drains the queued copies on each message posted to the owner
 * and checks that they reproduce the start of the file in order. The second checks that a device
 * that cannot be opened reports the open text with its code and posts nothing.
 */
#include "app/TWaverIn.h"
#include "app/TWaverInAutoBuffer.h"
#include "tests/app/TestOwnerWindow.h"
#include "tests/platform/audio/AlsaTestConfig.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr std::size_t BufferBytes = 16384;

// Through the real ALSA library: the default PCM reads a raw file, and the owner drains the
// queue on every message as the main window does.
TEST(TWaverInAlsa, QueuedCopiesHoldTheCapturedBytesInOrder)
{
    constexpr std::size_t nWanted = 40;
    TempDir dir;
    // The file holds 24 buffers more than are taken, so the capture does not run dry before
    // nWanted arrive.
    const std::vector<std::uint8_t> input =
        AlsaTestConfig::KnownBytes((nWanted + 24) * BufferBytes);
    AlsaTestConfig::WriteFile(dir.path() / "in.raw", input);
    AlsaTestConfig::DefineDefaultPcm(AlsaTestConfig::FileCapturePcm(dir.path() / "in.raw"));

    TestOwnerWindow owner;
    TWaverInPtr pRecorder = new TWaverIn(owner.handle());
    std::vector<std::uint8_t> received;
    owner.onMessage = [&](const TestOwnerWindow::Message &) {
        while (received.size() < nWanted * BufferBytes) {
            const TWaverInAutoBuffer buffer(pRecorder->GetBuffer());
            // Null data means the queue is empty; draining resumes on the next message.
            if (!buffer.Data())
                break;
            EXPECT_EQ(buffer.Size(), BufferBytes);
            received.insert(received.end(), buffer.Data(), buffer.Data() + buffer.Size());
        }
    };
    QString strError;
    // StartRecording returns false on success; -1 selects the default device.
    ASSERT_FALSE(pRecorder->StartRecording(strError, -1)) << strError.toStdString();

    // A guard against a hang, not a measure: the file PCM delivers without waiting.
    const QDeadlineTimer guard(60000);
    while (received.size() < nWanted * BufferBytes && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    pRecorder->StopRecording();
    EXPECT_FALSE(pRecorder->HasBuffers());

    ASSERT_EQ(received.size(), nWanted * BufferBytes);
    EXPECT_TRUE(std::equal(received.begin(), received.end(), input.begin()));
    for (const TestOwnerWindow::Message &message : owner.messages)
        EXPECT_GE(message.lParam, 1);
}

TEST(TWaverInAlsa, DeviceThatCannotBeOpenedGivesTheOpenTextWithItsCode)
{
    TestOwnerWindow owner;
    TWaverInPtr pRecorder = new TWaverIn(owner.handle());
    QString strError;
    EXPECT_TRUE(pRecorder->StartRecording(strError, 1000));
    // The code is written as eight hex digits.
    EXPECT_EQ(strError.toStdString(), "Can't open WAVE In Device! -- 00000002");
    // Flushes posted events, so an empty log proves nothing was posted.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(owner.messages.empty());
}

} // namespace
