#pragma once

#include "platform/audio/Player.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class MemoryPlayerDevice;

// A player without sound for tests: files are names with a length, time moves only when the test
// calls Advance, and every call that reaches a device is logged.
class MemoryPlayer final : public Player
{
public:
    struct Call
    {
        enum class Kind
        {
            Open,
            Play,
            Stop,
            Close,
        };
        Kind kind = Kind::Open;
        std::string strAlias;
        std::string strPath; // Open only
        int64_t nFrom = 0; // Play only
        int64_t nTo = 0; // Play only
    };

    MemoryPlayer() = default;
    ~MemoryPlayer() override;

    // A file that Open accepts, nLength frames long.
    void AddFile(const std::string &strPath, int64_t nLength);
    // Every Play answers dwError (0: plays), as a missing sound card would.
    void SetPlayError(uint32_t dwError) { m_dwPlayError = dwError; }
    // The output device: its channel count, and whether its volume can be asked at all.
    void SetChannels(int nChannels) { m_nChannels = nChannels; }
    void SetVolumeReadable(bool bReadable) { m_bVolumeReadable = bReadable; }

    // Moves every playing device on by nFrames; a device that passes its last frame stops.
    void Advance(int64_t nFrames);

    [[nodiscard]] const std::vector<Call> &Calls() const { return m_vCalls; }
    void ClearCalls() { m_vCalls.clear(); }
    [[nodiscard]] std::vector<std::string> OpenAliases() const;

    [[nodiscard]] OpenResult Open(const std::string &strPath, const std::string &strAlias) override;
    void SetVolume(uint32_t dwVolume) override { m_dwVolume = dwVolume; }
    [[nodiscard]] std::optional<PlayerVolume> GetVolume() const override;

private:
    friend class MemoryPlayerDevice;

    void Log(Call call) { m_vCalls.push_back(std::move(call)); }
    void Release(const std::string &strAlias) { m_devices.erase(strAlias); }

    std::map<std::string, int64_t> m_files;
    std::map<std::string, MemoryPlayerDevice *> m_devices; // by alias, not owned
    std::vector<Call> m_vCalls;
    uint32_t m_dwPlayError = 0;
    uint32_t m_dwVolume = 0xFFFFFFFF;
    int m_nChannels = 2;
    bool m_bVolumeReadable = true;
};
