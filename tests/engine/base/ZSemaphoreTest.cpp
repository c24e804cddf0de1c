/*
 * Checks ZSemaphore, a counting semaphore built from an optional name, a maximum, an initial count
 * and an optional flag telling whether the name already existed. Its Wait and Release answer
 * ZHResult codes, with 0 on success. The file also checks ZHResultFromError and the ZCritSec that
 * ZAutoLock enters, which its holder may enter again.
 */
#include "engine/base/ZAutoLock.h"
#include "engine/base/ZSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(ZSemaphore, InitialCountIsLimitedByTheMaximum)
{
    // The maximum is 2 and the initial count 5, so only two waits succeed before the third times
    // out with the result that ZHResultFromError(121) gives.
    ZSemaphore semaphore(nullptr, 2, 5);
    EXPECT_EQ(semaphore.Wait(0), 0u);
    EXPECT_EQ(semaphore.Wait(0), 0u);
    EXPECT_EQ(semaphore.Wait(0), 0x80070079u);
}

TEST(ZSemaphore, ResultTable)
{
    ZSemaphore semaphore(nullptr, 2, 0);
    EXPECT_EQ(semaphore.Wait(0), 0x80070079u) << "empty: time runs out at once";
    EXPECT_EQ(semaphore.Release(1), 0u);
    EXPECT_EQ(semaphore.Wait(0), 0u);
    // From count 0, Release(2) fills the maximum of 2, so one more post fails.
    EXPECT_EQ(semaphore.Release(2), 0u);
    EXPECT_EQ(semaphore.Release(1), 0x8007012Au) << "beyond the maximum: ERROR_TOO_MANY_POSTS";
    EXPECT_EQ(semaphore.Release(0), 0x80070057u) << "ERROR_INVALID_PARAMETER";
}

TEST(ZSemaphore, FailedCreationAnswersNoHandle)
{
    // A maximum of 0 or of 0x80000000 gives no handle, and every call then answers
    // ZHResultFromError(187), even an infinite wait.
    for (std::uint32_t nMaximum : { 0u, 0x80000000u }) {
        ZSemaphore semaphore(nullptr, nMaximum, 0);
        EXPECT_FALSE(semaphore.HasHandle());
        EXPECT_EQ(semaphore.Wait(0), 0x800700BBu);
        EXPECT_EQ(semaphore.Wait(ZSemaphore::Infinite), 0x800700BBu);
        EXPECT_EQ(semaphore.Release(1), 0x800700BBu);
    }
}

TEST(ZSemaphore, NamedSemaphoreIsSharedAndReportsThatItExisted)
{
    bool bExisted = true;
    ZSemaphore first("korvantel-test-named", 3, 0, &bExisted);
    EXPECT_FALSE(bExisted);
    // The second opening gets the existing semaphore with its maximum and count, ignoring its own
    // 9 and 9, so a release through first is seen by second.
    ZSemaphore second("korvantel-test-named", 9, 9, &bExisted);
    EXPECT_TRUE(bExisted);
    EXPECT_EQ(second.Wait(0), 0x80070079u) << "the first one's count holds";
    EXPECT_EQ(first.Release(1), 0u);
    EXPECT_EQ(second.Wait(0), 0u);
}

TEST(ZSemaphore, InfiniteWaitWakesOnReleaseFromAnotherThread)
{
    ZSemaphore semaphore(nullptr, 1, 0);
    std::atomic<bool> bWoke = false;
    std::thread waiter([&] {
        EXPECT_EQ(semaphore.Wait(ZSemaphore::Infinite), 0u);
        bWoke = true;
    });
    EXPECT_EQ(semaphore.Release(1), 0u);
    waiter.join();
    EXPECT_TRUE(bWoke);
}

TEST(ZSemaphore, TimedWaitReturnsTimeoutAfterItsTime)
{
    ZSemaphore semaphore(nullptr, 1, 0);
    EXPECT_EQ(semaphore.Wait(20), 0x80070079u);
}

TEST(ZHResult, FromErrorTable)
{
    EXPECT_EQ(ZHResultFromError(187), 0x800700BBu);
    EXPECT_EQ(ZHResultFromError(121), 0x80070079u);
    // The error goes into the low 16 bits of 0x80070000: 187 gives 0x800700BB; 0 stays 0, and a
    // negative value passes unchanged.
    EXPECT_EQ(ZHResultFromError(0x12345), 0x80072345u) << "low 16 bits only";
    EXPECT_EQ(ZHResultFromError(0), 0u);
    EXPECT_EQ(ZHResultFromError(-5), static_cast<ZHResult>(-5));
}

TEST(ZCritSec, HolderEntersAgainWithoutBlocking)
{
    ZCritSec critSec;
    ZAutoLock outer(critSec);
    {
        ZAutoLock inner(critSec);
    }
    std::atomic<bool> bOtherGotIn = false;
    std::thread other([&] {
        ZAutoLock lock(critSec);
        bOtherGotIn = true;
    });
    // The sleep gives the other thread time to block on the section this thread still holds once.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(bOtherGotIn) << "still held once by this thread";
    critSec.Leave();
    other.join();
    critSec.Enter(); // balance for outer's destructor
    EXPECT_TRUE(bOtherGotIn);
}

} // namespace
