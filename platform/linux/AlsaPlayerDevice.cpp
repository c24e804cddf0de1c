/*
 * Plays one open wave file through successive AlsaPlayerRun objects and keeps the position between
 * them. Play and Stop first end any current run, saving its position into m_nPosition. Position
 * reads the live run while one exists.
 */
#include "platform/linux/AlsaPlayerDevice.h"

#include "platform/audio/PlayerError.h"
#include "platform/linux/AlsaPlayer.h"
#include "platform/linux/AlsaPlayerRun.h"
#include "platform/linux/AlsaPlayerWaveFile.h"

#include <algorithm>

AlsaPlayerDevice::AlsaPlayerDevice(
    AlsaPlayer &player, std::string strAlias, std::unique_ptr<AlsaPlayerWaveFile> pFile)
    : m_player(player)
    , m_strAlias(std::move(strAlias))
    , m_pFile(std::move(pFile))
{ }

AlsaPlayerDevice::~AlsaPlayerDevice()
{
    // The run is joined before the alias is freed, so the alias cannot be reused while this file
    // still plays.
    m_pRun.reset();
    m_player.Release(m_strAlias);
}

uint32_t AlsaPlayerDevice::Play(int64_t nFrom, int64_t nTo)
{
    if (nFrom < 0)
        return PlayerError::OutOfRange;
    EndRun();
    const int64_t nLength = Length();
    // nTo is inclusive and -1 means the end. With 1000 frames, Play(100, 199) gives nEnd 200, and
    // nTo 5000 gives 1000.
    const int64_t nEnd = (nTo == -1 || nTo >= nLength) ? nLength : nTo + 1;
    // An empty range starts no run and only moves the position, clamped to the length. For
    // example, Play(1200, -1) on 1000 frames leaves position 1000.
    if (nFrom >= nEnd) {
        m_nPosition = std::min(nFrom, nLength);
        return 0;
    }
    uint32_t dwError = 0;
    // If Start fails, m_pRun is empty and the position stays where EndRun saved it.
    m_pRun = AlsaPlayerRun::Start(
        m_player.m_strPcmName, *m_pFile, m_player.m_dwVolume, nFrom, nEnd, dwError);
    return dwError;
}

uint32_t AlsaPlayerDevice::Stop()
{
    EndRun();
    return 0;
}

PlayerMode AlsaPlayerDevice::Mode() const
{
    // A finished run is kept until the next Play or Stop, so Position still reports where it
    // ended.
    return m_pRun && !m_pRun->IsFinished() ? PlayerMode::Playing : PlayerMode::Stopped;
}

int64_t AlsaPlayerDevice::Position() const
{
    return m_pRun ? m_pRun->Position() : m_nPosition;
}

int64_t AlsaPlayerDevice::Length() const
{
    return m_pFile->FrameCount();
}

void AlsaPlayerDevice::EndRun()
{
    if (!m_pRun)
        return;
    m_nPosition = m_pRun->Position();
    m_pRun.reset();
}
