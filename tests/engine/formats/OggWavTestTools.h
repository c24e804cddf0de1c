#pragma once

#include "tests/engine/wave/WavTestBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <optional>
#include <spawn.h>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <vorbis/vorbisenc.h>

extern char **environ;

// The independent tools (sox, oggenc, oggdec) and Ogg files of chosen header fields, made with
// the real libraries, for the WAV and Ogg task tests.
namespace OggWavTestTools {

using WavTestBytes::Bytes;

// Runs the program (looked up on PATH) with its arguments; true when it exits with 0.
inline bool RunTool(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t nPid = 0;
    if (::posix_spawnp(&nPid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int nStatus = 0;
    if (::waitpid(nPid, &nStatus, 0) != nPid)
        return false;
    return WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0;
}

inline std::int16_t Sample16(const Bytes &bytes, std::size_t nOffset)
{
    return static_cast<std::int16_t>(bytes[nOffset] | bytes[nOffset + 1] << 8);
}

inline std::uint32_t Field32(const Bytes &bytes, std::size_t nOffset)
{
    return bytes[nOffset] | bytes[nOffset + 1] << 8 | bytes[nOffset + 2] << 16
        | std::uint32_t(bytes[nOffset + 3]) << 24;
}

// Interleaved float channels of a sine per channel (frequency nHz x (channel + 1)).
inline std::vector<std::vector<float>> Sines(
    std::size_t nFrames, int nChannels, long nRate, double dHz)
{
    std::vector<std::vector<float>> channels(static_cast<std::size_t>(nChannels));
    for (int c = 0; c < nChannels; ++c) {
        channels[c].resize(nFrames);
        for (std::size_t i = 0; i < nFrames; ++i)
            channels[c][i] = float(
                0.4 * std::sin(2 * std::numbers::pi * dHz * (c + 1) * double(i) / double(nRate)));
    }
    return channels;
}

// Appends a page's bytes to the file's bytes.
inline void AppendPage(Bytes &bytes, const ogg_page &page)
{
    bytes.insert(bytes.end(), page.header, page.header + page.header_len);
    bytes.insert(bytes.end(), page.body, page.body + page.body_len);
}

// An Ogg Vorbis file of the sound, encoded at nRate with libvorbis; when given, nStoredRate
// replaces the rate in the identification header as it goes into the file.
inline Bytes EncodeOgg(const std::vector<std::vector<float>> &channels, long nRate,
    std::optional<std::uint32_t> nStoredRate = std::nullopt)
{
    const auto nChannels = static_cast<long>(channels.size());
    vorbis_info info;
    vorbis_info_init(&info);
    Bytes bytes;
    if (vorbis_encode_init_vbr(&info, nChannels, nRate, 0.3f) != 0) {
        vorbis_info_clear(&info);
        return bytes;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 77);

    ogg_packet identification;
    ogg_packet tags;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &tags, &codebooks);
    std::vector<unsigned char> changed(
        identification.packet, identification.packet + identification.bytes);
    if (nStoredRate) {
        // Byte 0 type, 1..6 "vorbis", 7..10 version, 11 channels, 12..15 the rate.
        for (int i = 0; i < 4; ++i)
            changed[12 + i] = static_cast<unsigned char>(*nStoredRate >> (8 * i));
        identification.packet = changed.data();
    }
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &tags);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(bytes, page);

    const auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    AppendPage(bytes, page);
            }
        }
    };
    const std::size_t nFrames = channels.front().size();
    constexpr std::size_t nChunk = 1024;
    for (std::size_t nAt = 0; nAt < nFrames; nAt += nChunk) {
        const std::size_t nCount = std::min(nChunk, nFrames - nAt);
        float **ppBuffer = vorbis_analysis_buffer(&dsp, static_cast<int>(nCount));
        for (long c = 0; c < nChannels; ++c)
            std::memcpy(ppBuffer[c], channels[c].data() + nAt, nCount * sizeof(float));
        vorbis_analysis_wrote(&dsp, static_cast<int>(nCount));
        drain();
    }
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page) != 0)
        AppendPage(bytes, page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

// One page of an Ogg file as libogg reads it.
struct PageInfo
{
    int nSerial = 0;
    bool bFirst = false;
    bool bLast = false;
    bool bContinued = false;
    std::int64_t nGranule = 0;
    int nPacketsEnding = 0;
};

// Every page of the file, in order; empty when libogg finds none.
inline std::vector<PageInfo> ReadPages(const Bytes &bytes)
{
    std::vector<PageInfo> pages;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char *pBuffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
    std::memcpy(pBuffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    ogg_page page;
    for (;;) {
        const int nResult = ogg_sync_pageout(&sync, &page);
        if (nResult == 0)
            break;
        if (nResult < 0)
            continue;
        pages.push_back(PageInfo { ogg_page_serialno(&page), ogg_page_bos(&page) != 0,
            ogg_page_eos(&page) != 0, ogg_page_continued(&page) != 0, ogg_page_granulepos(&page),
            ogg_page_packets(&page) });
    }
    ogg_sync_clear(&sync);
    return pages;
}

} // namespace OggWavTestTools
