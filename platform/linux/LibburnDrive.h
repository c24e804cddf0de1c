#pragma once

#include <memory>
#include <string>

// libburn declares its C interface inside this namespace when compiled as C++.
namespace burn {
struct burn_drive;
struct burn_drive_info;
} // namespace burn

// A drive obtained with libburn's scan-and-grab, released (the disc ejected when asked) when it
// goes out of scope or on Release. The library must stay initialised meanwhile. One thread.
class LibburnDrive
{
public:
    // Whether grabbing pulls the tray in: only a burn may move it, never a query.
    enum class Tray
    {
        Keep,
        Load,
    };

    LibburnDrive(const std::string &strAddress, bool bEject, Tray tray);
    ~LibburnDrive();

    LibburnDrive(const LibburnDrive &) = delete;
    LibburnDrive &operator=(const LibburnDrive &) = delete;

    // 1 grabbed, 0 not found, below 0 not obtainable.
    [[nodiscard]] int Result() const { return m_nResult; }
    [[nodiscard]] burn::burn_drive *Drive() const;
    [[nodiscard]] const burn::burn_drive_info *Info() const { return m_pInfo; }
    // Releases the drive now; later calls do nothing.
    void Release(bool bEject);

    // The disc status once the drive has told what it holds (waits up to ten seconds).
    [[nodiscard]] int WaitForDiscStatus() const;
    // The MMC profile number of the disc; 0 when unknown.
    [[nodiscard]] int Profile() const;

private:
    burn::burn_drive_info *m_pInfo = nullptr;
    int m_nResult = 0;
    bool m_bEject;
};
