/*
 * Creates playback devices for wave files and keeps the set of aliases in use. Open refuses a
 * taken alias and checks the file before recording the alias. The new AlsaPlayerDevice hands the
 * alias back through Release when it is destroyed.
 */
#include "platform/linux/AlsaPlayer.h"

#include "platform/audio/PlayerError.h"
#include "platform/linux/AlsaPlayerDevice.h"
#include "platform/linux/AlsaPlayerWaveFile.h"

#include <cassert>

AlsaPlayer::AlsaPlayer(std::string strPcmName)
    : m_strPcmName(std::move(strPcmName))
{ }

AlsaPlayer::~AlsaPlayer()
{
    assert(m_aliases.empty() && "an AlsaPlayer must outlive its devices");
}

Player::OpenResult AlsaPlayer::Open(const std::string &strPath, const std::string &strAlias)
{
    if (m_aliases.count(strAlias) != 0)
        return { nullptr, PlayerError::AliasInUse };
    auto pFile = std::make_unique<AlsaPlayerWaveFile>();
    if (const uint32_t dwError = pFile->Open(strPath); dwError != 0)
        return { nullptr, dwError };
    m_aliases.insert(strAlias);
    return { std::make_unique<AlsaPlayerDevice>(*this, strAlias, std::move(pFile)), 0 };
}

std::optional<PlayerVolume> AlsaPlayer::GetVolume() const
{
    // The volume is kept in software, so it can always be read, for two channels.
    return PlayerVolume { m_dwVolume, 2 };
}

Player &WaveOutPlayer()
{
    // One player on the "default" PCM serves the whole program, built on first use.
    static AlsaPlayer s_player("default");
    return s_player;
}
