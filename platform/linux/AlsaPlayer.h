#pragma once

#include "platform/audio/Player.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>

// Playback through an ALSA PCM. Each Play opens the PCM afresh and closes it when playback ends,
// so several devices can play at once where the PCM allows it (dmix, a sound server). The volume
// is applied in software to every device of this Player.
class AlsaPlayer final : public Player
{
public:
    explicit AlsaPlayer(std::string strPcmName);
    ~AlsaPlayer() override;

    [[nodiscard]] OpenResult Open(const std::string &strPath, const std::string &strAlias) override;
    void SetVolume(uint32_t dwVolume) override { m_dwVolume = dwVolume; }
    // Always readable, for the two channels of the track format.
    [[nodiscard]] std::optional<PlayerVolume> GetVolume() const override;

private:
    friend class AlsaPlayerDevice;

    void Release(const std::string &strAlias) { m_aliases.erase(strAlias); }

    const std::string m_strPcmName;
    std::set<std::string> m_aliases;
    std::atomic<uint32_t> m_dwVolume = 0xFFFFFFFF; // read by the playback threads
};
