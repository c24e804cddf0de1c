#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

// A memory-backed file for a whole fuzzing run, refilled for every input and opened by path as
// the code under test opens files.
class MemoryFile
{
public:
    explicit MemoryFile(const char *pszName)
        : m_nDescriptor(::memfd_create(pszName, MFD_CLOEXEC))
    {
        if (m_nDescriptor < 0)
            std::abort();
    }
    ~MemoryFile() { ::close(m_nDescriptor); }

    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    void Fill(const std::uint8_t *pData, std::size_t nSize)
    {
        if (::ftruncate(m_nDescriptor, 0) != 0
            || ::pwrite(m_nDescriptor, pData, nSize, 0) != static_cast<ssize_t>(nSize))
            std::abort();
    }
    [[nodiscard]] std::string Path() const
    {
        return "/proc/self/fd/" + std::to_string(m_nDescriptor);
    }

private:
    int m_nDescriptor = -1;
};

// A private folder in memory (/dev/shm when there is one) for the destinations of the import
// targets, which write a file beside the destination and rename it: a real folder, not a
// descriptor's /proc path. Before each input the destination holds known bytes; a failed run
// must leave them and nothing else in the folder.
class ScratchDestination
{
public:
    // pszTarget names the folder: libFuzzer ends a run without destructors, so a fixed name per
    // target, emptied when the next run starts, keeps old folders from piling up.
    ScratchDestination(const char *pszTarget, const char *pszName)
    {
        const char *pszBase = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
        m_folder = std::filesystem::path(pszBase)
            / ("korvantel-fuzz-" + std::string(pszTarget) + "-" + std::to_string(::getuid()));
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
        if (!std::filesystem::create_directory(m_folder, error))
            std::abort();
        m_strPath = (m_folder / pszName).string();
    }
    ~ScratchDestination()
    {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }

    ScratchDestination(const ScratchDestination &) = delete;
    ScratchDestination &operator=(const ScratchDestination &) = delete;

    [[nodiscard]] const std::string &Path() const { return m_strPath; }

    void Reset() const
    {
        std::ofstream(m_strPath, std::ios::binary | std::ios::trunc) << s_pszBefore;
    }
    [[nodiscard]] std::vector<std::uint8_t> Contents() const
    {
        std::ifstream file(m_strPath, std::ios::binary);
        return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
    }
    // After a failure: the destination as Reset left it, and no other file in the folder.
    [[nodiscard]] bool Untouched() const
    {
        const std::vector<std::uint8_t> bytes = Contents();
        std::size_t nEntries = 0;
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(m_folder))
            ++nEntries;
        return nEntries == 1 && std::string(bytes.begin(), bytes.end()) == s_pszBefore;
    }
    // After a success: a header whose data size counts every byte behind it, and no other file.
    [[nodiscard]] bool HoldsConsistentWav() const
    {
        const std::vector<std::uint8_t> bytes = Contents();
        std::size_t nEntries = 0;
        for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(m_folder))
            ++nEntries;
        if (nEntries != 1 || bytes.size() < 44)
            return false;
        const std::uint32_t nField =
            bytes[40] | bytes[41] << 8 | bytes[42] << 16 | std::uint32_t(bytes[43]) << 24;
        return nField == bytes.size() - 44;
    }

private:
    static constexpr const char *s_pszBefore = "bytes before the import";
    std::filesystem::path m_folder;
    std::string m_strPath;
};
