// Times the Ogg Vorbis export against oggenc, the Ogg Vorbis import against oggdec and the WAV
// import against sox, on ten-minute sounds made here, and prints each as a ratio (ours /
// theirs; below 1 is faster).
#include "engine/formats/TTaskExportOgg.h"
#include "engine/formats/TTaskImportExportWav.h"
#include "engine/formats/TTaskImportOgg.h"
#include "engine/tasks/TTaskDoer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <random>
#include <spawn.h>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int s_nSeconds = 600;
constexpr int s_nRuns = 3;

void Put(std::vector<std::uint8_t> &bytes, std::uint32_t nValue, int nBytes)
{
    for (int i = 0; i < nBytes; ++i)
        bytes.push_back(static_cast<std::uint8_t>(nValue >> (8 * i)));
}

// A 16-bit PCM WAV file of chords with a little noise, so that the encoder has work to do.
void WriteSound(const std::string &path, std::uint32_t nRate, std::uint32_t nChannels)
{
    const std::uint32_t nFrames = nRate * s_nSeconds;
    const std::uint32_t nAlign = nChannels * 2;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(44 + std::size_t(nFrames) * nAlign);
    bytes.insert(bytes.end(), { 'R', 'I', 'F', 'F' });
    Put(bytes, 36 + nFrames * nAlign, 4);
    bytes.insert(bytes.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    Put(bytes, 16, 4);
    Put(bytes, 1, 2);
    Put(bytes, nChannels, 2);
    Put(bytes, nRate, 4);
    Put(bytes, nRate * nAlign, 4);
    Put(bytes, nAlign, 2);
    Put(bytes, 16, 2);
    bytes.insert(bytes.end(), { 'd', 'a', 't', 'a' });
    Put(bytes, nFrames * nAlign, 4);
    std::mt19937 generator(7);
    std::normal_distribution<double> noise(0.0, 300.0);
    for (std::uint32_t i = 0; i < nFrames; ++i) {
        const double t = double(i) / nRate;
        const double dBase = 220.0 * std::pow(2.0, double((i / (nRate / 2)) % 12) / 12.0);
        for (std::uint32_t c = 0; c < nChannels; ++c) {
            const double dValue = 6000 * std::sin(2 * std::numbers::pi * dBase * (c + 1) * t)
                + 3000 * std::sin(2 * std::numbers::pi * dBase * 1.5 * t) + noise(generator);
            Put(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(dValue)), 2);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

double Seconds(const std::function<void()> &work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of nRuns runs of each, taken in turns so that a change of the machine's load
// falls on both alike.
std::pair<double, double> BestOf(
    int nRuns, const std::function<void()> &ours, const std::function<void()> &theirs)
{
    std::pair<double, double> best { 1e30, 1e30 };
    for (int i = 0; i < nRuns; ++i) {
        best.first = std::min(best.first, Seconds(ours));
        best.second = std::min(best.second, Seconds(theirs));
    }
    return best;
}

void RunTool(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t nPid = 0;
    int nStatus = 0;
    if (::posix_spawnp(&nPid, argv[0], nullptr, nullptr, argv.data(), environ) != 0
        || ::waitpid(nPid, &nStatus, 0) != nPid || !WIFEXITED(nStatus)
        || WEXITSTATUS(nStatus) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        std::exit(1);
    }
}

// Runs the task on this thread as the engine's worker would, without messages.
void RunTask(TTask *pTask, const std::string &src, const std::string &dst)
{
    TTTaskDoerPtr pDoer = new TTaskDoer(0);
    pDoer->GetPropStore()->SetString("SrcFile", src);
    pDoer->GetPropStore()->SetString("DstFile", dst);
    TTaskPtr pHeld = pTask;
    pDoer->AddTask(pTask);
    pTask->DoTask();
    if (!pDoer->GetStatus().empty()) {
        std::fprintf(stderr, "task failed: %s\n", pDoer->GetStatus().c_str());
        std::exit(1);
    }
}

void Report(const char *pszWhat, double dOurs, double dTheirs, const char *pszTheirs)
{
    std::printf("%-44s %8.3f s  %-8s %8.3f s  ratio %.3f\n", pszWhat, dOurs, pszTheirs, dTheirs,
        dOurs / dTheirs);
}

} // namespace

int main(int argc, char *argv[])
{
    // Arguments: "ogg", "oggimport" or "wav" for those parts alone, a number for the runs of each.
    int nRuns = s_nRuns;
    std::vector<std::string> vParts;
    for (int i = 1; i < argc; ++i) {
        if (std::isdigit(static_cast<unsigned char>(argv[i][0])))
            nRuns = std::max(1, std::atoi(argv[i]));
        else
            vParts.emplace_back(argv[i]);
    }
    const auto wanted = [&vParts](const char *pszPart) {
        return vParts.empty() || std::find(vParts.begin(), vParts.end(), pszPart) != vParts.end();
    };
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("oggwav-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string track = (dir / "track.wav").string();
    const std::string mono = (dir / "mono22050.wav").string();
    if (wanted("ogg") || wanted("oggimport"))
        WriteSound(track, 44100, 2);
    if (wanted("wav"))
        WriteSound(mono, 22050, 1);

    if (wanted("ogg")) {
        const std::string ours = (dir / "ours.ogg").string();
        const std::string theirs = (dir / "theirs.ogg").string();
        const auto [dExport, dOggenc] = BestOf(
            nRuns,
            [&] { RunTask(new TTaskExportOgg("SrcFile", "DstFile", 0.5f, true), track, ours); },
            [&] {
                RunTool({ "oggenc", "-Q", "-q", "5", "-o", theirs, track });
            });
        Report("Ogg export, 10 min stereo, quality 0.5", dExport, dOggenc, "oggenc");
    }

    if (wanted("oggimport")) {
        const std::string encoded = (dir / "encoded.ogg").string();
        const std::string ours = (dir / "ours.wav").string();
        const std::string theirs = (dir / "oggdec.wav").string();
        RunTool({ "oggenc", "-Q", "-q", "5", "-o", encoded, track });
        const auto [dImport, dOggdec] = BestOf(
            nRuns, [&] { RunTask(new TTaskImportOgg("SrcFile", "DstFile"), encoded, ours); },
            [&] {
                RunTool({ "oggdec", "-Q", "-o", theirs, encoded });
            });
        Report("Ogg import, 10 min stereo, quality 5", dImport, dOggdec, "oggdec");
    }

    if (wanted("wav")) {
        const std::string imported = (dir / "imported.wav").string();
        const std::string converted = (dir / "sox.wav").string();
        const auto [dImport, dSox] = BestOf(
            nRuns,
            [&] {
                RunTask(
                    new TTaskImportExportWav("SrcFile", "DstFile", 44100, 2, 16), mono, imported);
            },
            [&] {
                RunTool({ "sox", "-D", mono, "-r", "44100", "-c", "2", converted });
            });
        Report("WAV import, 10 min 22,050 Hz mono", dImport, dSox, "sox");
    }

    std::filesystem::remove_all(dir);
    return 0;
}
