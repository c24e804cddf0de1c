#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The files of the image recorder's discs: "discN.bin" (raw 2,352-byte sectors) and its cue
// sheet "discN.cue", N the first number free in the folder.
namespace ImageDiscFiles {

// Owns a descriptor.
class UniqueFd
{
public:
    explicit UniqueFd(int fd = -1)
        : m_fd(fd)
    { }
    ~UniqueFd();
    UniqueFd(UniqueFd &&other) noexcept;
    UniqueFd &operator=(UniqueFd &&other) noexcept;

    [[nodiscard]] int get() const { return m_fd; }

private:
    int m_fd;
};

[[nodiscard]] std::string ImageName(int nNumber);
[[nodiscard]] std::string CueName(int nNumber);

// Creates the first free image exclusively, never through a link; N goes to nNumber. A
// descriptor of -1 (errno set) when it cannot be made.
[[nodiscard]] UniqueFd CreateImage(const std::filesystem::path &folder, int &nNumber);

// False (errno set) when the bytes could not all be written.
[[nodiscard]] bool WriteAll(int fd, const std::uint8_t *pData, std::size_t nBytes);

// Writes the cue sheet of image N; 0, or the errno of the failure (nothing is left then).
[[nodiscard]] int WriteCueSheet(const std::filesystem::path &folder, int nNumber,
    const std::vector<std::int32_t> &vTrackBlocks);

} // namespace ImageDiscFiles
