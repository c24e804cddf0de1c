// The editor's overview of a 60-minute track at 1,000 columns, from a new reader, against one
// read of the same file with cat. Each is timed with the file's pages first dropped from the
// page cache (cold) and then again with them cached (warm).
// Run: bench/run.sh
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

constexpr std::int64_t s_nFrames = 60LL * 60 * 44100;
constexpr std::uint32_t s_nColumns = 1000;

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void WriteTrack(const std::string &path)
{
    FileStream stream(path, FileStream::Mode::Create);
    WaveFileUtils::WriteWavHeader(
        stream, WaveFileUtils::GetWavHeaderSize(), s_nFrames, 44100, 2, 16);
    std::vector<std::uint32_t> vBlock(1 << 18);
    std::uint32_t nState = 12345;
    for (std::int64_t nDone = 0; nDone < s_nFrames;) {
        const auto nCount = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(vBlock.size()), s_nFrames - nDone));
        for (std::size_t i = 0; i < nCount; ++i) {
            nState = nState * 1664525u + 1013904223u;
            vBlock[i] = nState;
        }
        stream.Write(vBlock.data(), nCount * sizeof(std::uint32_t));
        nDone += static_cast<std::int64_t>(nCount);
    }
    stream.Flush();
}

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

double TimeCat(const std::string &path)
{
    const std::string command = "cat '" + path + "' > /dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "cat failed\n");
    return Seconds(std::chrono::steady_clock::now() - start);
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
    WriteTrack(path);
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
