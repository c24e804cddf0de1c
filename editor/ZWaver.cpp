/*
 * Plays one wave file through a Player device on the user-interface thread. OpenDevice opens the
 * file under a fresh alias. Play, Stop, Pause and SetWavePosition send commands to the device, and
 * each of them, as well as a 200 ms timer, then calls UpdateStatus. UpdateStatus polls the
 * device's mode, the position while playing, and the volume, and it emits OnPosition, OnMode or
 * OnVolume only for values that changed. Pause stops the device and sets m_bPaused, which makes
 * UpdateStatus report the stopped device as paused.
 */
#include "editor/ZWaver.h"

#include "editor/TrackEditPaths.h"
#include "platform/audio/Player.h"
#include "platform/audio/PlayerError.h"

#include <QThread>

#include <algorithm>
#include <cmath>

ZWaver::ZWaver(QObject *pOwner)
    : ZWaver(WaveOutPlayer(), pOwner)
{ }

ZWaver::ZWaver(Player &player, QObject *pOwner)
    : QObject(pOwner)
    , m_player(player)
{
    // This is the polling interval; SetUpdateInterval changes it.
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &ZWaver::OnTimer);
}

ZWaver::~ZWaver()
{
    CloseDevice();
}

void ZWaver::SetWaveFile(const QString &strPath)
{
    OpenDevice(strPath);
    UpdateStatus();
}

void ZWaver::OpenDevice(const QString &strPath)
{
    AssertUserInterfaceThread();
    // Linux has no short names: the path itself stands for the file.
    if (strPath.isEmpty()) {
        CloseDevice();
    } else if (!IsDeviceOpen() || strPath != m_strFileName) {
        CloseDevice();
        const std::string strFile = TrackEditPaths::EncodedPath(strPath);
        std::string strAlias;
        Player::OpenResult result;
        // The counter rises on every attempt, so each retry tries a new alias until the player
        // stops reporting AliasInUse.
        do {
            ++s_nDeviceCount;
            strAlias = "ZWaver" + std::to_string(s_nDeviceCount);
            result = m_player.Open(strFile, strAlias);
        } while (result.dwError == PlayerError::AliasInUse);
        // On failure the device stays closed and m_strFileName is left unchanged.
        if (result.dwError != 0) {
            SendError(result.dwError);
        } else {
            m_strFileName = strPath;
            m_strAlias = strAlias;
            m_pDevice = std::move(result.pDevice);
            // The length is read only once, at open.
            m_nLength = m_pDevice->Length();
            m_timer.start();
        }
    }
    UpdateStatus();
}

void ZWaver::CloseDevice()
{
    AssertUserInterfaceThread();
    if (!IsDeviceOpen())
        return;
    m_timer.stop();
    m_pDevice.reset();
    m_strAlias.clear();
    // With the device closed, UpdateStatus resets the position and length and reports zmNotReady.
    UpdateStatus();
}

void ZWaver::Play(int64_t nFrom, int64_t nTo)
{
    AssertUserInterfaceThread();
    if (!IsDeviceOpen())
        return;
    // Only the start is clamped. The end is kept so that Pause can resume towards it.
    nFrom = std::max<int64_t>(nFrom, 0);
    m_bPaused = false;
    m_nPlayEnd = nTo;
    if (const uint32_t dwError = m_pDevice->Play(nFrom, nTo); dwError != 0)
        SendError(dwError);
    UpdateStatus();
}

void ZWaver::Stop()
{
    AssertUserInterfaceThread();
    if (!IsDeviceOpen())
        return;
    m_bPaused = false;
    if (const uint32_t dwError = m_pDevice->Stop(); dwError != 0)
        SendError(dwError);
    UpdateStatus();
}

void ZWaver::Pause()
{
    AssertUserInterfaceThread();
    // Pause toggles, and only while playing or paused.
    if (!IsDeviceOpen() || (m_Mode != zmPaused && m_Mode != zmPlaying))
        return;
    uint32_t dwError = 0;
    if (!m_bPaused) {
        // The device stops; the position polled last is where a resume starts.
        m_bPaused = true;
        dwError = m_pDevice->Stop();
    } else {
        m_bPaused = false;
        // Play resumes from the last polled position. An end of 0 or less is passed as -1.
        dwError = m_pDevice->Play(m_nPosition, m_nPlayEnd > 0 ? m_nPlayEnd : -1);
    }
    if (dwError != 0)
        SendError(dwError);
    UpdateStatus();
}

int64_t ZWaver::GetWavePosition() const
{
    // Reports -1 when the device is not ready, otherwise the last polled position.
    return m_Mode == zmNotReady ? -1 : m_nPosition;
}

void ZWaver::SetWavePosition(int64_t nPosition)
{
    AssertUserInterfaceThread();
    if (!IsDeviceOpen())
        return;
    if (m_Mode == zmPaused || m_Mode == zmStopped) {
        // The device is not told; the next resume or play starts here.
        if (nPosition != m_nPosition) {
            m_nPosition = nPosition;
            emit OnPosition(this);
        }
    } else if (m_Mode == zmPlaying) {
        m_nPosition = nPosition;
        // The old end is kept only if it still lies after the new position; otherwise -1 is
        // passed.
        const int64_t nTo = nPosition < m_nPlayEnd ? m_nPlayEnd : -1;
        if (const uint32_t dwError = m_pDevice->Play(nPosition, nTo); dwError != 0)
            SendError(dwError);
    }
    UpdateStatus();
}

int64_t ZWaver::GetWaveLength() const
{
    return IsDeviceOpen() ? m_nLength : 0;
}

bool ZWaver::GetReadyToPlay() const
{
    return IsDeviceOpen() && m_Mode != zmNotReady;
}

void ZWaver::SetVolume(int32_t nPercent)
{
    AssertUserInterfaceThread();
    m_nVolume = nPercent;
    // A percent outside 0..100 would wrap around in a 16-bit word: it is held at the limits.
    const double dWord = std::clamp(std::trunc(nPercent * 0.01 * 65535), 0.0, 65535.0);
    const auto dwWord = static_cast<uint32_t>(dWord);
    // The same level goes into the low and the high 16 bits.
    m_player.SetVolume(dwWord | dwWord << 16);
    UpdateStatus();
}

void ZWaver::UpdateStatus()
{
    AssertUserInterfaceThread();
    // These old values let the signals below fire only for changes.
    const int64_t nOldPosition = m_nPosition;
    const TMode oldMode = m_Mode;
    const int32_t nOldVolume = m_nVolume;

    if (!IsDeviceOpen()) {
        m_timer.stop();
        m_nPosition = 0;
        m_nLength = 0;
        m_Mode = zmNotReady;
    } else {
        // The position is asked only while playing.
        if (m_Mode == zmPlaying)
            m_nPosition = m_pDevice->Position();
        switch (m_pDevice->Mode()) {
        case PlayerMode::NotReady:
            m_Mode = zmNotReady;
            m_bPaused = false;
            break;
        case PlayerMode::Paused:
            m_Mode = zmPaused;
            m_bPaused = true;
            break;
        case PlayerMode::Playing:
            m_Mode = zmPlaying;
            m_bPaused = false;
            break;
        case PlayerMode::Stopped:
            // After Pause's Stop, the device reports Stopped, and m_bPaused keeps the mode
            // zmPaused.
            if (m_bPaused) {
                m_Mode = zmPaused;
            } else {
                m_Mode = zmStopped;
                // The position is set to -1 only on entering Stopped, so a position set while
                // stopped survives later polls.
                if (oldMode != zmStopped)
                    m_nPosition = -1; // playback ended or was stopped
            }
            break;
        }
    }

    if (const std::optional<PlayerVolume> volume = m_player.GetVolume()) {
        // A low word of 32768 gives 50.0008, which rounds to 50.
        const double dLeft = (volume->dwVolume & 0xFFFF) / 65535.0 * 100;
        if (volume->nChannels == 1) {
            m_nVolume = static_cast<int32_t>(std::trunc(dLeft + 0.5));
        } else {
            const double dRight = (volume->dwVolume >> 16) / 65535.0 * 100;
            m_nVolume = static_cast<int32_t>(std::trunc((dRight + dLeft) * 0.5 + 0.5));
        }
    }

    // The signals are sent only after all the state has been updated.
    if (m_nPosition != nOldPosition)
        emit OnPosition(this);
    if (m_Mode != oldMode)
        emit OnMode(this);
    if (m_nVolume != nOldVolume)
        emit OnVolume(this);
}

quint32 ZWaver::GetUpdateInterval() const
{
    return static_cast<quint32>(m_timer.interval());
}

void ZWaver::SetUpdateInterval(quint32 nMilliseconds)
{
    m_timer.setInterval(static_cast<int>(nMilliseconds));
}

void ZWaver::SendError(uint32_t dwError)
{
    const std::string strText = PlayerError::Text(dwError);
    // Errors without text are not signalled.
    if (!strText.empty())
        emit OnError(this, dwError, QString::fromStdString(strText));
}

void ZWaver::OnTimer()
{
    UpdateStatus();
}

void ZWaver::AssertUserInterfaceThread() const
{
    // Q_ASSERT checks this only in debug builds.
    Q_ASSERT(QThread::currentThread() == thread());
}
