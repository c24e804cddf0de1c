// Times the Ogg Vorbis export against oggenc, the Ogg Vorbis import against oggdec and the WAV
// import against sox, on ten-minute sounds made here, and the import of a 60-minute track in the
// track format against cp and a flush of the copy, and prints each as a ratio (ours / theirs;
// below 1 is faster).
#include "bench/BenchTools.h"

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

namespace {

using BenchTools::BestOf;
using BenchTools::Report;
using BenchTools::RunTool;
using BenchTools::s_nSeconds;
using BenchTools::Seconds;
using BenchTools::WriteSound;

constexpr int s_nRuns = 3;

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

} // namespace

int main(int argc, char *argv[])
{
    // Arguments: "ogg", "oggimport", "wav" or "trackwav" for those parts alone, a number for the
    // runs of each.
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
    const std::string hour = (dir / "hour.wav").string();
    if (wanted("trackwav"))
        WriteSound(hour, 44100, 2, 3600);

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

    if (wanted("trackwav")) {
        // Each side writes a new file, as an import onto a free name does.
        const std::string imported = (dir / "imported-hour.wav").string();
        const std::string copied = (dir / "cp-hour.wav").string();
        const auto [dImport, dCopy] = BestOf(
            nRuns,
            [&] {
                std::filesystem::remove(imported);
                RunTask(
                    new TTaskImportExportWav("SrcFile", "DstFile", 44100, 2, 16), hour, imported);
            },
            [&] {
                std::filesystem::remove(copied);
                RunTool({ "cp", hour, copied });
                RunTool({ "sync", copied });
            });
        Report("WAV import, 60 min in the track format", dImport, dCopy, "cp+sync");
    }

    std::filesystem::remove_all(dir);
    return 0;
}
