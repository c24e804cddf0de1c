// MP3 export and import of a 10-minute track, each timed against the lame program doing the same
// work on the same files in the same run (export: encoding the WAV; import: lame --decode).
// Prints the times and their ratio to the anchor; each figure is the best of a few rounds.
#include "engine/formats/TTaskExportMp3.h"
#include "engine/formats/TTaskImportMp3.h"
#include "engine/tasks/TTaskDoer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr std::uint32_t kRate = 44100;
constexpr std::uint32_t kFrames = 10 * 60 * kRate;
constexpr int kRounds = 5;

void Put(std::vector<char> &bytes, std::uint32_t nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        bytes.push_back(static_cast<char>(nValue >> (8 * i)));
}

// A track of two tones a channel and a little noise, so that the encoder has real work.
void WriteTrack(const std::string &path)
{
    std::vector<char> bytes;
    bytes.reserve(44 + std::size_t(kFrames) * 4);
    bytes.insert(bytes.end(), { 'R', 'I', 'F', 'F' });
    Put(bytes, 36 + kFrames * 4, 4);
    bytes.insert(bytes.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    Put(bytes, 16, 4);
    Put(bytes, 1, 2);
    Put(bytes, 2, 2);
    Put(bytes, kRate, 4);
    Put(bytes, kRate * 4, 4);
    Put(bytes, 4, 2);
    Put(bytes, 16, 2);
    bytes.insert(bytes.end(), { 'd', 'a', 't', 'a' });
    Put(bytes, kFrames * 4, 4);
    std::uint32_t nNoise = 1;
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        const double t = 2 * std::numbers::pi * f / kRate;
        for (const double dHz : { 440.0, 554.37 }) {
            nNoise = nNoise * 1103515245 + 12345;
            const double dValue = 7000 * std::sin(dHz * t) + 3000 * std::sin(3.01 * dHz * t)
                + double((nNoise >> 16) & 0x7FF) - 1024;
            Put(bytes, static_cast<std::uint32_t>(std::lround(dValue)), 2);
        }
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

struct Times
{
    double dWall = std::numeric_limits<double>::infinity();
    double dCpu = std::numeric_limits<double>::infinity();
};

// Processor seconds (user and system) of this process and of its finished children.
double CpuSeconds(int nWho)
{
    rusage usage {};
    ::getrusage(nWho, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// Runs one round of the work and keeps the best wall-clock and processor times. The processor
// time is that of this process for the tasks and of the child for the lame program; on a busy
// machine it wavers far less than the wall clock.
void Round(Times &times, int nWho, const std::function<bool()> &work)
{
    const double dCpuStart = CpuSeconds(nWho);
    const auto start = std::chrono::steady_clock::now();
    if (!work()) {
        std::fprintf(stderr, "a round failed\n");
        std::exit(1);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    times.dWall = std::min(times.dWall, elapsed.count());
    times.dCpu = std::min(times.dCpu, CpuSeconds(nWho) - dCpuStart);
}

bool RunLame(const QStringList &arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("lame")),
        QStringList { QStringLiteral("--quiet") } + arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Runs one task on this thread under an engine without a window, as its worker would.
bool RunTask(TTask *pTask, const std::string &source, const std::string &destination)
{
    TTTaskDoerPtr pDoer = new TTaskDoer(0);
    pDoer->GetPropStore()->SetString("SrcFile", source);
    pDoer->GetPropStore()->SetString("DstFile", destination);
    TTaskPtr pHeld = pTask;
    pDoer->AddTask(pTask);
    pTask->DoTask();
    return pDoer->GetStatus().empty();
}

// Rounds of the task and of its anchor alternate, so that a busy spell of the machine falls on
// both alike.
void Compare(const char *pszWhat, const char *pszAnchor, double dTarget,
    const std::function<bool()> &task, const std::function<bool()> &anchor)
{
    Times taskTimes;
    Times anchorTimes;
    for (int i = 0; i < kRounds; ++i) {
        Round(taskTimes, RUSAGE_SELF, task);
        Round(anchorTimes, RUSAGE_CHILDREN, anchor);
    }
    std::printf("%s (target at most %.2f)\n"
                "  wall clock: task %.2f s, %s %.2f s, ratio %.3f\n"
                "  processor:  task %.2f s, %s %.2f s, ratio %.3f\n",
        pszWhat, dTarget, taskTimes.dWall, pszAnchor, anchorTimes.dWall,
        taskTimes.dWall / anchorTimes.dWall, taskTimes.dCpu, pszAnchor, anchorTimes.dCpu,
        taskTimes.dCpu / anchorTimes.dCpu);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("lame")).isEmpty()) {
        std::fprintf(stderr, "the lame program is missing: scripts/install-deps.sh --test\n");
        return 1;
    }
    QTemporaryDir dir;
    const std::string track = dir.filePath(QStringLiteral("track.wav")).toStdString();
    const std::string mp3 = dir.filePath(QStringLiteral("task.mp3")).toStdString();
    const std::string lameMp3 = dir.filePath(QStringLiteral("lame.mp3")).toStdString();
    const std::string imported = dir.filePath(QStringLiteral("task.wav")).toStdString();
    const std::string lameWav = dir.filePath(QStringLiteral("lame.wav")).toStdString();
    WriteTrack(track);

    Compare(
        "MP3 export, 10 minutes, 128 kbit/s stereo", "lame", 1.05,
        [&] { return RunTask(new TTaskExportMp3("SrcFile", "DstFile", 128, true), track, mp3); },
        [&] {
            return RunLame({ "--noreplaygain", "--cbr", "-b", "128", "-m", "s",
                QString::fromStdString(track), QString::fromStdString(lameMp3) });
        });
    Compare(
        "MP3 import, 10 minutes, 128 kbit/s stereo", "lame --decode", 1.02,
        [&] { return RunTask(new TTaskImportMp3("SrcFile", "DstFile"), lameMp3, imported); },
        [&] {
            return RunLame(
                { "--decode", QString::fromStdString(lameMp3), QString::fromStdString(lameWav) });
        });
    return 0;
}
