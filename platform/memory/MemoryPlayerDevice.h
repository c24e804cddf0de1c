#pragma once

#include "platform/audio/PlayerDevice.h"

#include <cstdint>
#include <string>

class MemoryPlayer;

// One file open in a MemoryPlayer; it plays only as far as MemoryPlayer::Advance moves it.
class MemoryPlayerDevice final : public PlayerDevice
{
public:
    MemoryPlayerDevice(MemoryPlayer &player, std::string strAlias, int64_t nLength);
    ~MemoryPlayerDevice() override;

    [[nodiscard]] uint32_t Play(int64_t nFrom, int64_t nTo) override;
    [[nodiscard]] uint32_t Stop() override;
    [[nodiscard]] PlayerMode Mode() const override { return m_mode; }
    [[nodiscard]] int64_t Position() const override { return m_nPosition; }
    [[nodiscard]] int64_t Length() const override { return m_nLength; }

    void Advance(int64_t nFrames);

private:
    MemoryPlayer &m_player;
    const std::string m_strAlias;
    const int64_t m_nLength;
    PlayerMode m_mode = PlayerMode::Stopped;
    int64_t m_nPosition = 0;
    int64_t m_nLast = 0; // last frame of the range being played
};
