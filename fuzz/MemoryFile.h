#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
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
