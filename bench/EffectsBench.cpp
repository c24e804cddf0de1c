// Times the spectral filters and Normalize on a ten-minute track against sox with matching
// corner frequencies (sox's windowed-sinc filter, and "gain -n"), and prints each as a ratio
// (ours / sox; below 1 is faster), wall clock and processor time alike, with a digest of our
// output so that a change that should keep its bytes can be seen to keep them.
#include "bench/BenchTools.h"

#include "engine/effects/TTaskBandPassFilter.h"
#include "engine/effects/TTaskChangeVolume.h"
#include "engine/effects/TTaskFindNormScale.h"
#include "engine/effects/TTaskHighPassFilter.h"
#include "engine/effects/TTaskLowPassFilter.h"
#include "engine/tasks/TTaskDoer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <sys/times.h>
#include <unistd.h>

namespace {

using BenchTools::RunTool;

constexpr int s_nRuns = 3;
constexpr std::int64_t s_nFrames = std::int64_t(44100) * BenchTools::s_nSeconds;
constexpr double s_dRate = 44100.0;

// Runs the tasks one after another on this thread as the engine's worker would, without
// messages.
void RunTasks(const std::vector<TTask *> &vTasks, const std::string &src, const std::string &dst)
{
    TTTaskDoerPtr pDoer = new TTaskDoer(0);
    pDoer->GetPropStore()->SetString("SourceFile", src);
    pDoer->GetPropStore()->SetString("NewSoundFile", dst);
    t_vecTaskPtrs vHeld(vTasks.begin(), vTasks.end());
    for (TTask *pTask : vTasks)
        pDoer->AddTask(pTask);
    for (TTask *pTask : vTasks) {
        pTask->DoTask();
        if (!pDoer->GetStatus().empty()) {
            std::fprintf(stderr, "task failed: %s\n", pDoer->GetStatus().c_str());
            std::exit(1);
        }
    }
}

// Processor seconds (user and system) of this process, all its threads, or of its finished
// children, to the clock tick.
double ProcessorSeconds(bool bChildren)
{
    tms now {};
    ::times(&now);
    const clock_t nTicks =
        bChildren ? now.tms_cutime + now.tms_cstime : now.tms_utime + now.tms_stime;
    return static_cast<double>(nTicks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// The best wall-clock and processor seconds of the runs so far.
struct Best
{
    double dWall = std::numeric_limits<double>::infinity();
    double dProcessor = std::numeric_limits<double>::infinity();

    void Time(bool bChildren, const std::function<void()> &work)
    {
        const double dStart = ProcessorSeconds(bChildren);
        dWall = std::min(dWall, BenchTools::Seconds(work));
        dProcessor = std::min(dProcessor, ProcessorSeconds(bChildren) - dStart);
    }
};

// FNV-1a over the file's bytes.
std::uint64_t Digest(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::uint64_t nHash = 14695981039346656037u;
    for (std::istreambuf_iterator<char> it(file), end; it != end; ++it)
        nHash = (nHash ^ static_cast<unsigned char>(*it)) * 1099511628211u;
    return nHash;
}

struct Case
{
    const char *pszName;
    std::function<std::vector<TTask *>()> fnTasks;
    std::vector<std::string> vSox; // the effect's arguments after "sox -D in out"
};

} // namespace

int main(int argc, char *argv[])
{
    // Arguments: case names ("lowpass", "highpass", "bandpass", "bandreject", "normalize") for
    // those alone, a number for the runs of each.
    int nRuns = s_nRuns;
    std::vector<std::string> vWanted;
    for (int i = 1; i < argc; ++i) {
        if (std::isdigit(static_cast<unsigned char>(argv[i][0])))
            nRuns = std::max(1, std::atoi(argv[i]));
        else
            vWanted.emplace_back(argv[i]);
    }
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("effects-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string track = (dir / "track.wav").string();
    const std::string ours = (dir / "ours.wav").string();
    const std::string theirs = (dir / "sox.wav").string();
    BenchTools::WriteSound(track, 44100, 2);

    const auto filter = [](auto make) {
        return [make] { return std::vector<TTask *> { make() }; };
    };
    const double dLow = 300 / s_dRate;
    const double dHigh = 3000 / s_dRate;
    const std::vector<Case> vCases = {
        { "lowpass", filter([] {
             return new TTaskLowPassFilter("SourceFile", 0, s_nFrames - 1, "NewSoundFile", false,
                 4410 / s_dRate, 4410 / s_dRate, 0, 0);
         }),
            { "sinc", "-4410" } },
        { "highpass", filter([] {
             return new TTaskHighPassFilter("SourceFile", 0, s_nFrames - 1, "NewSoundFile", false,
                 100 / s_dRate, 100 / s_dRate, 0, 0);
         }),
            { "sinc", "100" } },
        { "bandpass", filter([=] {
             return new TTaskBandPassFilter("SourceFile", 0, s_nFrames - 1, "NewSoundFile", false,
                 dLow, dLow, dHigh, dHigh, false, 0, 0);
         }),
            { "sinc", "300-3000" } },
        { "bandreject", filter([=] {
             return new TTaskBandPassFilter("SourceFile", 0, s_nFrames - 1, "NewSoundFile", false,
                 dLow, dLow, dHigh, dHigh, true, 0, 0);
         }),
            { "sinc", "3000-300" } },
        { "normalize",
            [] {
                return std::vector<TTask *> {
                    new TTaskFindNormScale("SourceFile", 0, s_nFrames - 1, "NormalizeScale"),
                    new TTaskChangeVolume("SourceFile", 0, s_nFrames - 1, "NewSoundFile", false,
                        "NormalizeScale", "NormalizeScale", 0, 0),
                };
            },
            { "gain", "-n" } },
    };
    for (const Case &row : vCases) {
        if (!vWanted.empty()
            && std::find(vWanted.begin(), vWanted.end(), row.pszName) == vWanted.end())
            continue;
        std::vector<std::string> vSox { "sox", "-D", track, theirs };
        vSox.insert(vSox.end(), row.vSox.begin(), row.vSox.end());
        // In turns, so that a change of the machine's load falls on both alike.
        Best oursBest;
        Best soxBest;
        for (int i = 0; i < nRuns; ++i) {
            oursBest.Time(false, [&] { RunTasks(row.fnTasks(), track, ours); });
            soxBest.Time(true, [&] { RunTool(vSox); });
        }
        std::string strWhat = std::string(row.pszName) + ", 10 min stereo (sox";
        for (const std::string &arg : row.vSox)
            strWhat += " " + arg;
        std::printf("%s), output digest %016llx\n"
                    "  wall clock: ours %7.3f s, sox %7.3f s, ratio %.3f\n"
                    "  processor:  ours %7.3f s, sox %7.3f s, ratio %.3f\n",
            strWhat.c_str(), static_cast<unsigned long long>(Digest(ours)), oursBest.dWall,
            soxBest.dWall, oursBest.dWall / soxBest.dWall, oursBest.dProcessor, soxBest.dProcessor,
            oursBest.dProcessor / soxBest.dProcessor);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
