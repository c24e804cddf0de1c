// The editor's overview of a 60-minute track at 1,000 columns, from a new reader, against one
// read of the same file with cat. Each is timed with the file's pages first dropped from the
// page cache (cold) and then again with them cached (warm).
// Run: bench/run.sh
#include "bench/OverviewTrack.h"

#include "engine/base/FileStream.h"
#include "engine/wave/TSoundDigestWav.h"
#include "engine/wave/WaveFileUtils.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using OverviewTrack::s_nFrames;
using OverviewTrack::Seconds;
using OverviewTrack::TimeCat;
constexpr std::uint32_t s_nColumns = 1000;

// Drops this one file's pages from the page cache.
void DropFromCache(const std::string &path)
{
    const int nDescriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (nDescriptor < 0)
        return;
    ::fdatasync(nDescriptor);
    ::posix_fadvise(nDescriptor, 0, 0, POSIX_FADV_DONTNEED);
    ::close(nDescriptor);
}

// Bytes this process has read through read calls so far (the kernel's rchar count).
long long BytesRead()
{
    long long nBytes = 0;
    if (FILE *pFile = std::fopen("/proc/self/io", "r")) {
        if (std::fscanf(pFile, "rchar: %lld", &nBytes) != 1)
            nBytes = 0;
        std::fclose(pFile);
    }
    return nBytes;
}

double TimeDigest(const std::string &path, int &nSlices)
{
    const auto start = std::chrono::steady_clock::now();
    TSoundDigestWavPtr pReader(new TSoundDigestWav);
    pReader->SetFileName(path);
    nSlices = 0;
    if (pReader->BeginDigest(0, -1, s_nColumns) != s_nColumns) {
        std::fprintf(stderr, "request refused\n");
        return 0.0;
    }
    std::vector<TSoundDigest::SampleDigest> vColumns;
    std::uint32_t nDone = 0;
    while (nDone < s_nColumns) {
        nDone = pReader->DigestSome(vColumns);
        ++nSlices;
    }
    return Seconds(std::chrono::steady_clock::now() - start);
}

} // namespace

int main()
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("digest_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directory(folder);
    const std::string path = (folder / "Track060min.wav").string();
    OverviewTrack::Write(path);
    const double dMegabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::printf("60-minute track: %lld frames, %.1f MB, %u columns\n",
        static_cast<long long>(s_nFrames), dMegabytes, s_nColumns);

    // Two cold rounds in both orders, since a cache below this machine's may still hold what
    // the first reader of a round fetched.
    for (const bool bDigestFirst : { true, false }) {
        int nSlices = 0;
        double dCat = 0.0;
        double dDigest = 0.0;
        for (const bool bDigestNow : { bDigestFirst, !bDigestFirst }) {
            DropFromCache(path);
            if (bDigestNow)
                dDigest = TimeDigest(path, nSlices);
            else
                dCat = TimeCat(path);
        }
        std::printf("cold (%s first)  cat %7.3f s (%7.1f MB/s)  digest %7.3f s in %d slices  "
                    "digest/cat %.2f\n",
            bDigestFirst ? "digest" : "cat", dCat, dMegabytes / dCat, dDigest, nSlices,
            dDigest / dCat);
    }
    int nSlices = 0;
    const double dCatWarm = TimeCat(path);
    const long long nReadBefore = BytesRead();
    const double dDigestWarm = TimeDigest(path, nSlices);
    const long long nDigestRead = BytesRead() - nReadBefore;
    std::printf("warm               cat %7.3f s (%7.1f MB/s)  digest %7.3f s in %d slices  "
                "digest/cat %.2f\n",
        dCatWarm, dMegabytes / dCatWarm, dDigestWarm, nSlices, dDigestWarm / dCatWarm);
    std::printf("the digest read %.1f MB of the file\n", static_cast<double>(nDigestRead) / 1e6);

    std::filesystem::remove_all(folder);
    return 0;
}
