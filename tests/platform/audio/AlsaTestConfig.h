#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include <alsa/asoundlib.h>

// Points ALSA's "default" PCM at a definition the test chooses. It goes into the per-user ALSA
// file of the test process's own config folder, which ALSA reads after every system file.
namespace AlsaTestConfig {

inline void DefineDefaultPcm(const std::string &strDefinition)
{
    const char *pszConfigHome = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(pszConfigHome, nullptr) << "the test main gives every process its own config folder";
    const std::filesystem::path folder = std::filesystem::path(pszConfigHome) / "alsa";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "asoundrc", std::ios::trunc) << "pcm.!default " << strDefinition << "\n";
    // ALSA keeps the configuration it read first; an earlier test of this process may have
    // made it read another.
    snd_config_update_free_global();
}

// A capture PCM that delivers the bytes of a raw file and keeps no time. Past the file's end
// it delivers stale data, so a test gives it more than it reads.
inline std::string FileCapturePcm(const std::filesystem::path &infile)
{
    return "{ type file slave.pcm null file \"/dev/null\" infile \"" + infile.string()
        + "\" format \"raw\" }";
}

// Bytes without repeating patterns, so that a lost, doubled or swapped buffer shows.
inline std::vector<std::uint8_t> KnownBytes(std::size_t nBytes)
{
    std::mt19937 generator(20051103);
    std::vector<std::uint8_t> bytes(nBytes);
    for (std::uint8_t &byte : bytes)
        byte = static_cast<std::uint8_t>(generator() >> 24);
    return bytes;
}

inline void WriteFile(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(
        reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(file.good()) << path;
}

} // namespace AlsaTestConfig
