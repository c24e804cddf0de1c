/*
 * Names, creates and writes the files of one image disc. CreateImage picks N and opens discN.bin,
 * WriteAll fills it, and WriteCueSheet adds discN.cue beside it once the track lengths are known.
 * UniqueFd is move-only and closes its descriptor on destruction or on move-assignment over it.
 */
#include "platform/image/ImageDiscFiles.h"

#include "platform/image/ImageCueSheet.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace ImageDiscFiles {

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

UniqueFd::UniqueFd(UniqueFd &&other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
{ }

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

std::string ImageName(int nNumber)
{
    return "disc" + std::to_string(nNumber) + ".bin";
}

std::string CueName(int nNumber)
{
    return "disc" + std::to_string(nNumber) + ".cue";
}

UniqueFd CreateImage(const std::filesystem::path &folder, int &nNumber)
{
    // N is skipped when discN.cue exists or when discN.bin already exists (EEXIST). For example,
    // with disc1.cue and disc2.bin present, N ends at 3. Any other open error ends the loop with a
    // descriptor of -1 and errno set.
    for (nNumber = 1;; ++nNumber) {
        if (std::filesystem::exists(folder / CueName(nNumber)))
            continue;
        const int fd = ::open((folder / ImageName(nNumber)).c_str(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST)
            return UniqueFd(fd);
    }
}

bool WriteAll(int fd, const std::uint8_t *pData, std::size_t nBytes)
{
    while (nBytes > 0) {
        const ssize_t nWritten = ::write(fd, pData, nBytes);
        // An interrupted write is retried. A write of zero bytes is given errno EIO, so every
        // false return leaves an errno for the caller.
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0) {
            if (nWritten == 0)
                errno = EIO;
            return false;
        }
        pData += nWritten;
        nBytes -= static_cast<std::size_t>(nWritten);
    }
    return true;
}

int WriteCueSheet(
    const std::filesystem::path &folder, int nNumber, const std::vector<std::int32_t> &vTrackBlocks)
{
    const std::string strCue = ImageCueSheet::Text(ImageName(nNumber), vTrackBlocks);
    const std::filesystem::path cuePath = folder / CueName(nNumber);
    const UniqueFd cue(
        ::open(cuePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (cue.get() < 0)
        return errno;
    if (!WriteAll(
            cue.get(), reinterpret_cast<const std::uint8_t *>(strCue.data()), strCue.size())) {
        // errno is saved before unlink, which may change it. The partial cue sheet is removed so
        // that no discN.cue marks the number as taken for CreateImage.
        const int nError = errno;
        ::unlink(cuePath.c_str());
        return nError;
    }
    return 0;
}

} // namespace ImageDiscFiles
