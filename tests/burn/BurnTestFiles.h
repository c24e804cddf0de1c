/*
 * Writes and reads the files that the burn tests compare: raw bytes, text lines, and track files
 * built as canonical PCM WAV. WriteTrack builds the whole file in memory and hands it to Write.
 * Read and ReadLines return whatever the file holds, and an empty result when it cannot be opened.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Files that burn tests make and read back: track files of the track format, images and logs.
namespace BurnTestFiles {

using Bytes = std::vector<std::uint8_t>;

inline void Write(const std::filesystem::path &path, const Bytes &vBytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(
        reinterpret_cast<const char *>(vBytes.data()), static_cast<std::streamsize>(vBytes.size()));
}

inline Bytes Read(const std::filesystem::path &path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> ReadLines(const std::filesystem::path &path)
{
    std::ifstream file(path);
    std::vector<std::string> vLines;
    for (std::string strLine; std::getline(file, strLine);)
        vLines.push_back(strLine);
    return vLines;
}

// A 44,100 Hz, 2-channel, 16-bit PCM file: the canonical 44-byte header, then the audio bytes.
inline void WriteTrack(const std::filesystem::path &path, const Bytes &vAudio)
{
    const auto nData = static_cast<std::uint32_t>(vAudio.size());
    Bytes vFile;
    auto fnPut = [&](std::uint32_t nValue, int nBytes) {
        // Little-endian: the lowest byte goes first, as the WAV fields require.
        for (int n = 0; n < nBytes; ++n)
            vFile.push_back(static_cast<std::uint8_t>(nValue >> (8 * n)));
    };
    auto fnId = [&](const char *pId) { vFile.insert(vFile.end(), pId, pId + 4); };
    fnId("RIFF");
    // The RIFF size counts everything after this field: the 36 header bytes still to come plus the
    // data, so 40 audio bytes give 76.
    fnPut(36 + nData, 4);
    fnId("WAVE");
    fnId("fmt ");
    fnPut(16, 4);
    fnPut(1, 2);
    fnPut(2, 2);
    fnPut(44100, 4);
    // Byte rate 44100 × 2 channels × 2 bytes = 176400; the block align below is 2 × 2 = 4 bytes
    // per frame.
    fnPut(176400, 4);
    fnPut(4, 2);
    fnPut(16, 2);
    fnId("data");
    fnPut(nData, 4);
    vFile.insert(vFile.end(), vAudio.begin(), vAudio.end());
    Write(path, vFile);
}

} // namespace BurnTestFiles
