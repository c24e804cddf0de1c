// Copies a track-format WAV of the given size with TTaskCopySound through a task engine and
// with `cp`, on warm caches, and prints the task's time as a ratio of cp's: once with a window
// that receives the progress messages, as the progress dialog does, and once with notify
// window 0, which shows what the messages cost; and against a plain 32 KiB read/write loop. A
// subclass that passes every block through its own WriteFrames, as the effects do, shows the copy
// through the hooks.

#include "engine/base/FileStream.h"
#include "engine/tasks/TTaskCopySound.h"
#include "engine/tasks/TTaskDoer.h"
#include "engine/wave/WaveFileUtils.h"
#include "platform/ui/AppMessage.h"
#include "platform/ui/AppMessageIds.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The window the engine reports to: counts progress and ends the loop when the chain is done.
class Receiver : public QObject
{
public:
    Receiver()
        : m_registration(this)
    { }
    ~Receiver() override { m_registration.Unregister(); }

    [[nodiscard]] WindowHandle handle() const { return m_registration.handle(); }
    QEventLoop loop;
    long nProgress = 0;

protected:
    void customEvent(QEvent *pEvent) override
    {
        const auto nMessage = static_cast<std::uint32_t>(pEvent->type());
        if (nMessage == WM_TASK_PROGRESS)
            ++nProgress;
        else if (nMessage == WM_TASK_DOER_DONE)
            loop.quit();
    }

private:
    AppWindowRegistration m_registration;
};

// Changes nothing, but makes every block go through the hooks as an effect's blocks do.
class HookedCopy : public TTaskCopySound
{
public:
    using TTaskCopySound::TTaskCopySound;

protected:
    std::int32_t WriteFrames(FileStream &stream, std::int64_t nDataOffset, std::int64_t nFrame,
        std::uint8_t *pBuffer, std::int32_t nByteCount) override
    {
        return TTaskCopySound::WriteFrames(stream, nDataOffset, nFrame, pBuffer, nByteCount);
    }
};

// Runs after the copy in the same chain: once it runs, the copy's DoTask has returned and the
// destination is closed.
class EndMark : public TTask
{
public:
    void DoTask() override { m_bRan = true; }
    [[nodiscard]] std::int32_t GetTotal() const override { return 1; }
    [[nodiscard]] std::int32_t GetDone() const override { return m_bRan ? 1 : 0; }
    [[nodiscard]] bool IsDone() const override { return m_bRan; }
    [[nodiscard]] bool Ran() const { return m_bRan; }

private:
    std::atomic<bool> m_bRan { false };
};

void WriteTrack(const std::string &path, std::int64_t nFrames)
{
    FileStream stream(path, FileStream::Mode::Create);
    WaveFileUtils::WriteWavHeader(stream, 44, nFrames, 44100, 2, 16);
    std::vector<std::uint8_t> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
    std::int64_t nBytes = nFrames * 4;
    while (nBytes > 0) {
        const auto nChunk = static_cast<std::size_t>(std::min<std::int64_t>(nBytes, block.size()));
        stream.Write(block.data(), nChunk);
        nBytes -= static_cast<std::int64_t>(nChunk);
    }
}

bool SameBytes(const std::string &first, const std::string &second)
{
    std::ifstream one(first, std::ios::binary);
    std::ifstream other(second, std::ios::binary);
    std::vector<char> a(1 << 20);
    std::vector<char> b(1 << 20);
    while (one && other) {
        one.read(a.data(), std::streamsize(a.size()));
        other.read(b.data(), std::streamsize(b.size()));
        if (one.gcount() != other.gcount()
            || !std::equal(a.begin(), a.begin() + one.gcount(), b.begin()))
            return false;
    }
    return !one && !other;
}

double CopyWithCp(const std::string &from, const std::string &to)
{
    const auto start = Clock::now();
    const int nExit = QProcess::execute(
        QStringLiteral("cp"), { QString::fromStdString(from), QString::fromStdString(to) });
    const double dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (nExit != 0) {
        std::fprintf(stderr, "cp failed\n");
        std::exit(1);
    }
    return dSeconds;
}

// What a plain program does: the whole file in 32 KiB blocks from offset 0, a positioned read
// and a positioned write each, until the file is closed.
double CopyWithLoop(const std::string &from, const std::string &to)
{
    const auto start = Clock::now();
    FileStream source(from, FileStream::Mode::ReadOnly);
    FileStream destination(to, FileStream::Mode::Create);
    std::vector<std::uint8_t> block(TTaskCopySound::s_nBlockBytes);
    for (std::int64_t nAt = 0;;) {
        const std::size_t nRead = source.ReadAt(block.data(), block.size(), nAt);
        if (nRead == 0)
            break;
        destination.WriteAt(block.data(), nRead, nAt);
        nAt += static_cast<std::int64_t>(nRead);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// With bNotify false the engine posts nothing, and the end is seen by polling a task that runs
// after the copy.
double CopyWithTask(
    const std::string &from, const std::string &to, bool bNotify, long &nProgress, bool bHooked)
{
    Receiver receiver;
    TTTaskDoerPtr pDoer = new TTaskDoer(bNotify ? receiver.handle() : 0);
    pDoer->GetPropStore()->SetString("SourceFile", from);
    pDoer->GetPropStore()->SetString("NewSoundFile", to);
    const auto start = Clock::now();
    TTaskCopySoundPtr pCopy = bHooked
        ? new HookedCopy("SourceFile", 0, -1, "NewSoundFile", false)
        : new TTaskCopySound("SourceFile", 0, -1, "NewSoundFile", false);
    ZBaseObjectTypedPtr<EndMark> pEnd = new EndMark;
    pDoer->AddTask(pCopy.get());
    pDoer->AddTask(pEnd.get());
    pDoer->Start();
    if (bNotify) {
        receiver.loop.exec();
    } else {
        while (!pEnd->Ran())
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    const double dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!pDoer->GetStatus().empty()) {
        std::fprintf(stderr, "copy failed: %s\n", pDoer->GetStatus().c_str());
        std::exit(1);
    }
    nProgress = receiver.nProgress;
    return dSeconds;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList vArgs = application.arguments();
    const std::int64_t nMegabytes = vArgs.size() > 1 ? vArgs[1].toLongLong() : 600;
    const int nRounds = vArgs.size() > 2 ? vArgs[2].toInt() : 5;
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/korvantel-bench-XXXXXX"));
    if (!folder.isValid() || nMegabytes <= 0 || nRounds <= 0) {
        std::fprintf(stderr, "usage: copy_sound_bench [megabytes [rounds]]\n");
        return 2;
    }
    const std::string source = folder.filePath(QStringLiteral("source.wav")).toStdString();
    const std::string byCp = folder.filePath(QStringLiteral("cp.wav")).toStdString();
    const std::string byTask = folder.filePath(QStringLiteral("task.wav")).toStdString();
    const std::int64_t nFrames = nMegabytes * 1024 * 1024 / 4;
    WriteTrack(source, nFrames);

    // Warm the caches: the first copy of each kind is not counted.
    long nProgress = 0;
    long nUnused = 0;
    CopyWithCp(source, byCp);
    CopyWithTask(source, byTask, true, nProgress, false);
    bool bSame = SameBytes(source, byTask);
    double dBestLoop = 1e30;
    double dBestCp = 1e30;
    double dBestTask = 1e30;
    double dBestSilent = 1e30;
    double dBestHooked = 1e30;
    for (int i = 0; i < nRounds; ++i) {
        std::filesystem::remove(byCp);
        dBestLoop = std::min(dBestLoop, CopyWithLoop(source, byCp));
        std::filesystem::remove(byCp);
        dBestCp = std::min(dBestCp, CopyWithCp(source, byCp));
        std::filesystem::remove(byTask);
        dBestTask = std::min(dBestTask, CopyWithTask(source, byTask, true, nProgress, false));
        std::filesystem::remove(byTask);
        dBestSilent = std::min(dBestSilent, CopyWithTask(source, byTask, false, nUnused, false));
        std::filesystem::remove(byTask);
        dBestHooked = std::min(dBestHooked, CopyWithTask(source, byTask, true, nUnused, true));
    }
    if (!bSame || !SameBytes(source, byTask)) {
        std::fprintf(stderr, "the copy differs from its source\n");
        return 1;
    }
    std::printf("track: %lld MiB (%lld frames), best of %d rounds, warm cache\n",
        static_cast<long long>(nMegabytes), static_cast<long long>(nFrames), nRounds);
    std::printf("32 KiB pread/pwrite loop:       %.3f s\n", dBestLoop);
    std::printf("cp:                             %.3f s\n", dBestCp);
    std::printf(
        "TTaskCopySound, progress window: %.3f s (%ld progress messages)\n", dBestTask, nProgress);
    std::printf("TTaskCopySound, notify window 0: %.3f s\n", dBestSilent);
    std::printf("through the hooks, progress window: %.3f s\n", dBestHooked);
    std::printf("ratio task/cp:  %.2f (notify window 0: %.2f, through the hooks: %.2f)\n",
        dBestTask / dBestCp, dBestSilent / dBestCp, dBestHooked / dBestCp);
    std::printf("ratio task/loop: %.2f (notify window 0: %.2f, through the hooks: %.2f)\n",
        dBestTask / dBestLoop, dBestSilent / dBestLoop, dBestHooked / dBestLoop);
    return 0;
}
