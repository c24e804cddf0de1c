/*
 * Simulates one open file as a frame range. Play sets the range and mode, Advance moves the
 * position toward the range's end, and each call and the destruction are logged with the player.
 */
#include "platform/memory/MemoryPlayerDevice.h"

#include "platform/audio/PlayerError.h"
#include "platform/memory/MemoryPlayer.h"

#include <algorithm>

MemoryPlayerDevice::MemoryPlayerDevice(MemoryPlayer &player, std::string strAlias, int64_t nLength)
    : m_player(player)
    , m_strAlias(std::move(strAlias))
    , m_nLength(nLength)
{ }

MemoryPlayerDevice::~MemoryPlayerDevice()
{
    m_player.Log({ MemoryPlayer::Call::Kind::Close, m_strAlias, {}, 0, 0 });
    m_player.Release(m_strAlias);
}

uint32_t MemoryPlayerDevice::Play(int64_t nFrom, int64_t nTo)
{
    m_player.Log({ MemoryPlayer::Call::Kind::Play, m_strAlias, {}, nFrom, nTo });
    if (m_player.m_dwPlayError != 0)
        return m_player.m_dwPlayError;
    if (nFrom < 0)
        return PlayerError::OutOfRange;
    // An nTo of -1 or past the end stops at the last frame: with 100 frames, Play(10, -1) and
    // Play(10, 500) both play frames 10 to 99.
    const int64_t nLast = (nTo == -1 || nTo >= m_nLength) ? m_nLength - 1 : nTo;
    if (nFrom > nLast) {
        m_mode = PlayerMode::Stopped;
        m_nPosition = std::min(nFrom, m_nLength);
        return 0;
    }
    m_mode = PlayerMode::Playing;
    m_nPosition = nFrom;
    m_nLast = nLast;
    return 0;
}

uint32_t MemoryPlayerDevice::Stop()
{
    m_player.Log({ MemoryPlayer::Call::Kind::Stop, m_strAlias, {}, 0, 0 });
    m_mode = PlayerMode::Stopped;
    return 0;
}

void MemoryPlayerDevice::Advance(int64_t nFrames)
{
    if (m_mode != PlayerMode::Playing)
        return;
    // The position stops one past the last frame: at 90 with last 99, Advance(20) leaves 100 and
    // stops.
    m_nPosition = std::min(m_nPosition + nFrames, m_nLast + 1);
    if (m_nPosition > m_nLast)
        m_mode = PlayerMode::Stopped;
}
