#pragma once

#include "platform/burn/BurnDevice.h"
#include "platform/burn/BurnJobTrack.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A recorder's SCSI address, each number kept whole.
struct BurnDeviceAddress
{
    std::int64_t nPort = 0;
    std::int64_t nBus = 0;
    std::int64_t nTarget = 0;
    std::int64_t nLun = 0;

    [[nodiscard]] bool operator==(const BurnDeviceAddress &other) const = default;
};

// Progress of a device's work: reason, bytes in all and bytes done. May be called on a thread
// of the library's own while a command runs.
using BurnProgressCallback =
    std::function<void(std::uint8_t byReason, std::int64_t nTotal, std::int64_t nDone)>;

// The burning library behind the device commands: started before any other call and shut down
// after the last, on every path (BurnLibraryUse). Used by one thread at a time.
class BurnDeviceLibrary
{
public:
    // The enumeration's reason for "a device was found".
    static constexpr std::uint8_t DeviceFound = 10;
    // The progress reason of a track being written.
    static constexpr std::uint8_t WriteProgress = 12;

    BurnDeviceLibrary() = default;
    virtual ~BurnDeviceLibrary() = default;

    BurnDeviceLibrary(const BurnDeviceLibrary &) = delete;
    BurnDeviceLibrary &operator=(const BurnDeviceLibrary &) = delete;

    [[nodiscard]] virtual std::uint8_t Start() = 0;
    virtual void Shutdown() = 0;

    // Calls fnDevice for every device the system has.
    virtual std::uint8_t EnumerateDevices(BurnCommandReport &report,
        const std::function<void(std::uint8_t byReason, const BurnDeviceAddress &address)>
            &fnDevice) = 0;
    // The system's name of the device node at the address; 0 when there is one.
    [[nodiscard]] virtual std::uint8_t GetDeviceName(
        const BurnDeviceAddress &address, std::string &strName) = 0;
    // Opens the recorder at the address. vJobTracks: the WAV files a burn will write, in order,
    // with their audio (empty for a query, which leaves the tray as it is); a track call writes
    // the audio of its job track.
    // A result of 0 may still leave pDevice empty; callers treat that as a failure.
    [[nodiscard]] virtual std::uint8_t CreateDevice(std::unique_ptr<BurnDevice> &pDevice,
        BurnCommandReport &report, BurnProgressCallback fnProgress,
        const BurnDeviceAddress &address, const std::vector<BurnJobTrack> &vJobTracks) = 0;
};

// Keeps the library started for its own lifetime when the start succeeded.
class BurnLibraryUse
{
public:
    explicit BurnLibraryUse(BurnDeviceLibrary &library)
        : m_library(library)
        , m_bStarted(library.Start() == 0)
    { }
    ~BurnLibraryUse()
    {
        if (m_bStarted)
            m_library.Shutdown();
    }
    BurnLibraryUse(const BurnLibraryUse &) = delete;
    BurnLibraryUse &operator=(const BurnLibraryUse &) = delete;

    [[nodiscard]] bool IsStarted() const { return m_bStarted; }

private:
    BurnDeviceLibrary &m_library;
    bool m_bStarted;
};
