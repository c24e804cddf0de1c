#pragma once

#include "platform/audio/PlayerDevice.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// The volume of the output device as a wave-out volume word: left channel in the low 16 bits,
// right in the high 16 bits, each 0 (silent) to 0xFFFF (full). A mono device uses the low word.
struct PlayerVolume
{
    uint32_t dwVolume = 0;
    int nChannels = 0;
};

// The process's sound output: opens files for playback under aliases unique in this Player, and
// holds the output volume that every device of the Player plays with. A Player must outlive the
// devices it opened. Called from the user-interface thread.
class Player
{
public:
    struct OpenResult
    {
        std::unique_ptr<PlayerDevice> pDevice; // null on failure
        uint32_t dwError = 0; // 0 or a PlayerError code
    };

    Player() = default;
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;
    virtual ~Player() = default;

    // Opens the file at strPath, taken as it is, under strAlias. PlayerError::AliasInUse when a
    // device of this Player holds that alias.
    [[nodiscard]] virtual OpenResult Open(
        const std::string &strPath, const std::string &strAlias) = 0;

    virtual void SetVolume(uint32_t dwVolume) = 0;
    // Empty when the output device cannot be asked.
    [[nodiscard]] virtual std::optional<PlayerVolume> GetVolume() const = 0;
};

// The sound output of this process on the system's default device (ALSA "default").
[[nodiscard]] Player &WaveOutPlayer();
