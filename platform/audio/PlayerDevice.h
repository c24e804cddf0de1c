#pragma once

#include <cstdint>

// What a playback device reports of itself. The backends here report only Playing and Stopped;
// NotReady and Paused belong to the vocabulary the player component understands.
enum class PlayerMode
{
    NotReady,
    Paused,
    Playing,
    Stopped,
};

// One sound file opened for playback under an alias. Destroying it stops playback, closes the
// file and frees the alias. Positions are frames of the file. Called from one thread only (the
// user-interface thread); playback itself runs in the background.
class PlayerDevice
{
public:
    PlayerDevice() = default;
    PlayerDevice(const PlayerDevice &) = delete;
    PlayerDevice &operator=(const PlayerDevice &) = delete;
    virtual ~PlayerDevice() = default;

    // Plays frames nFrom to nTo, both included, or to the last frame when nTo is -1; returns at
    // once with 0 or a PlayerError code. A start at or past the end, or an nTo below nFrom, plays
    // nothing and leaves the device stopped; a negative nFrom is PlayerError::OutOfRange. A
    // playback already running is stopped first.
    [[nodiscard]] virtual uint32_t Play(int64_t nFrom, int64_t nTo) = 0;
    // Stops playback; the position stays where it was reached.
    [[nodiscard]] virtual uint32_t Stop() = 0;

    [[nodiscard]] virtual PlayerMode Mode() const = 0;
    // The frame being heard while playing; the frame reached when stopped; 0 after opening.
    [[nodiscard]] virtual int64_t Position() const = 0;
    [[nodiscard]] virtual int64_t Length() const = 0;
};
