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

// ALSA definitions of the test's own. They go into the per-user ALSA file of the test's own
// config folder, which ALSA reads after every system file.
namespace AlsaTestConfig {

inline std::string ConfigHome()
{
    const char *pszConfigHome = std::getenv("XDG_CONFIG_HOME");
    EXPECT_NE(pszConfigHome, nullptr) << "the test main gives every test its own config folder";
    return pszConfigHome ? pszConfigHome : "";
}

// Replaces the per-user ALSA file with the text, and makes ALSA read its configuration anew.
inline void WriteUserConfig(const std::string &strText)
{
    const std::filesystem::path folder = std::filesystem::path(ConfigHome()) / "alsa";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "asoundrc", std::ios::trunc) << strText;
    snd_config_update_free_global();
}

inline void DefineDefaultPcm(const std::string &strDefinition)
{
    WriteUserConfig("pcm.!default " + strDefinition + "\n");
}

// The control device kTestCtl is the test plugin (library strPlugin) playing a card of that
// model ("elements" or "hda"), with values of this test's own.
inline constexpr char kTestCtl[] = "korvantel_test";
inline std::string TestCtlDefinition(const std::string &strPlugin, const std::string &strModel)
{
    return "ctl_type.korvantel_test { lib \"" + strPlugin + "\" }\nctl.korvantel_test { type "
        + "korvantel_test model \"" + strModel + "\" key \"" + ConfigHome() + "\" }\n";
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
