// A 60-minute track opened in an editor window (offscreen), in turns with the same work done by
// hand, best of s_nRounds each: the load chain (the import into the editor's temporary file)
// against `cp` of the track, and the open to the first painted overview against `cp` followed
// by an overview scan of the copy by a reader of our own. Then ten Zoom Ins, each to its
// overview. While the editor works, a 1 ms timer on the user-interface thread measures the
// longest time that thread could not run it (a stall).
// Run: bench/run.sh editor_bench
#include "bench/BenchTools.h"
#include "bench/OverviewTrack.h"

#include "editor/TBufferPaint.h"
#include "editor/TTrackEditFrame.h"
#include "editor/TTrackEditor.h"
#include "editor/TZoomler.h"
#include "engine/wave/TSoundDigestWav.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using OverviewTrack::s_nFrames;
using OverviewTrack::Seconds;
using OverviewTrack::TimeCat;
constexpr int s_nDisplayWidth = 1000;
constexpr int s_nZoomIns = 10;
constexpr int s_nRounds = 5;

double TimeOverview(const std::string &path)
{
    const auto start = std::chrono::steady_clock::now();
    TSoundDigestWavPtr pReader(new TSoundDigestWav);
    pReader->SetFileName(path);
    if (pReader->BeginDigest(0, -1, s_nDisplayWidth) != s_nDisplayWidth)
        std::fprintf(stderr, "request refused\n");
    std::vector<TSoundDigest::SampleDigest> vColumns;
    while (pReader->DigestSome(vColumns) < s_nDisplayWidth) { }
    return Seconds(std::chrono::steady_clock::now() - start);
}

// The longest gap between two runs of a 1 ms timer on this thread while it is armed.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout,
            [this] { m_nLongest = std::max(m_nLongest, m_clock.restart()); });
    }
    void Start()
    {
        m_nLongest = 0;
        m_clock.start();
        m_timer.start();
    }
    qint64 Stop()
    {
        m_timer.stop();
        return std::max(m_nLongest, m_clock.elapsed());
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_nLongest = 0;
};

double Best(const std::vector<double> &vTimes)
{
    return *std::min_element(vTimes.begin(), vTimes.end());
}

// The figures move with the machine's load: printed beside them.
void PrintLoad(const char *pszWhen)
{
    std::ifstream file("/proc/loadavg");
    std::string strLoad;
    std::getline(file, strLoad);
    std::printf("load average %s: %s\n", pszWhen, strLoad.c_str());
}

bool WaitFor(const std::function<bool()> &fnDone)
{
    QElapsedTimer timer;
    timer.start();
    while (!fnDone()) {
        if (timer.elapsed() > 600000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("editor_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directory(folder);
    ::setenv("TMPDIR", folder.c_str(), 1);
    const std::string path = (folder / "Track060min.wav").string();
    const std::string copy = (folder / "copy.wav").string();
    OverviewTrack::Write(path);
    std::printf("60-minute track: %lld frames, %.1f MB, display %d pixels\n",
        static_cast<long long>(s_nFrames),
        static_cast<double>(std::filesystem::file_size(path)) / 1e6, s_nDisplayWidth);

    const double dCat = TimeCat(path);
    PrintLoad("before the rounds");
    std::vector<double> vCp;
    std::vector<double> vScan;
    std::vector<double> vCpScan;
    std::vector<double> vLoad;
    std::vector<double> vOpen;
    qint64 nLoadStall = 0;
    qint64 nDigestStall = 0;
    bool bOpened = true;
    StallMeter meter;
    std::unique_ptr<TTrackEditor> pEditor;
    for (int nRound = 0; nRound < s_nRounds; ++nRound) {
        // The last round's editor stays open for the Zoom Ins. The one before is gone before cp
        // starts, so that its temporary file's dirty pages do not slow cp down.
        pEditor.reset();
        const auto cpStart = std::chrono::steady_clock::now();
        BenchTools::RunTool({ "cp", path, copy });
        const auto copied = std::chrono::steady_clock::now();
        vScan.push_back(TimeOverview(copy));
        vCp.push_back(Seconds(copied - cpStart));
        vCpScan.push_back(Seconds(std::chrono::steady_clock::now() - cpStart));
        std::filesystem::remove(copy);

        const auto start = std::chrono::steady_clock::now();
        meter.Start();
        pEditor = std::make_unique<TTrackEditor>(nullptr, QString::fromStdString(path));
        TTrackEditFrame &frame = *pEditor->Frame();
        frame.WavDisplay()->setFixedSize(s_nDisplayWidth, 200);
        // Showing imports the track (the progress dialog), then asks for the overview.
        pEditor->show();
        const auto loaded = std::chrono::steady_clock::now();
        nLoadStall = std::max(nLoadStall, meter.Stop());
        meter.Start();
        const bool bPainted =
            WaitFor([&] { return frame.GetFrameCount() == s_nFrames && frame.IsOverviewDone(); });
        bOpened = bOpened && bPainted;
        frame.WavDisplay()->repaint();
        const auto painted = std::chrono::steady_clock::now();
        nDigestStall = std::max(nDigestStall, meter.Stop());
        vLoad.push_back(Seconds(loaded - start));
        vOpen.push_back(Seconds(painted - start));
    }
    PrintLoad("after the rounds");
    std::printf("best of %d rounds, in turns\n", s_nRounds);
    std::printf("cat of the track (once, first)  %7.3f s\n", dCat);
    std::printf("overview scan alone (1 reader)  %7.3f s\n", Best(vScan));
    BenchTools::Report("editor: import (load chain)", Best(vLoad), Best(vCp), "cp");
    BenchTools::Report(
        "editor: open to first painted overview", Best(vOpen), Best(vCpScan), "cp+scan");
    std::printf("longest stall during the loads %lld ms%s\n", static_cast<long long>(nLoadStall),
        bOpened ? "" : "  (an overview TIMED OUT)");

    TTrackEditFrame &frame = *pEditor->Frame();
    double dZoomTotal = 0.0;
    double dSlowestZoom = 0.0;
    for (int i = 0; i < s_nZoomIns; ++i) {
        const auto zoomStart = std::chrono::steady_clock::now();
        meter.Start();
        frame.actZoomInClick();
        WaitFor([&] { return frame.IsOverviewDone(); });
        frame.WavDisplay()->repaint();
        nDigestStall = std::max(nDigestStall, meter.Stop());
        const double dZoom = Seconds(std::chrono::steady_clock::now() - zoomStart);
        dZoomTotal += dZoom;
        dSlowestZoom = std::max(dSlowestZoom, dZoom);
    }
    std::printf("ten Zoom Ins to their overviews %7.3f s (slowest %.3f s), view now %.0f frames\n",
        dZoomTotal, dSlowestZoom, frame.Zoomler()->Finish() - frame.Zoomler()->Start());
    std::printf("longest user-interface stall while overviews ran: %lld ms\n",
        static_cast<long long>(nDigestStall));

    pEditor.reset();
    std::filesystem::remove_all(folder);
    return 0;
}
