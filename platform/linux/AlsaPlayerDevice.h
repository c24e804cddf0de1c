#pragma once

#include "platform/audio/PlayerDevice.h"

#include <cstdint>
#include <memory>
#include <string>

class AlsaPlayer;
class AlsaPlayerRun;
class AlsaPlayerWaveFile;

// One track file open in an AlsaPlayer. Each Play starts a new run on a PCM of its own.
class AlsaPlayerDevice final : public PlayerDevice
{
public:
    AlsaPlayerDevice(
        AlsaPlayer &player, std::string strAlias, std::unique_ptr<AlsaPlayerWaveFile> pFile);
    ~AlsaPlayerDevice() override;

    [[nodiscard]] uint32_t Play(int64_t nFrom, int64_t nTo) override;
    [[nodiscard]] uint32_t Stop() override;
    [[nodiscard]] PlayerMode Mode() const override;
    [[nodiscard]] int64_t Position() const override;
    [[nodiscard]] int64_t Length() const override;

private:
    void EndRun();

    AlsaPlayer &m_player;
    const std::string m_strAlias;
    const std::unique_ptr<AlsaPlayerWaveFile> m_pFile;
    std::unique_ptr<AlsaPlayerRun> m_pRun; // reads m_pFile, so declared after it
    int64_t m_nPosition = 0; // while no run exists
};
