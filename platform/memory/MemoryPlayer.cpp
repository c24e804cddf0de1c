/*
 * Keeps the files a test declares and the devices open on them, by alias. Open hands out a device
 * that reports back to this player, and Advance moves all of them on.
 */
#include "platform/memory/MemoryPlayer.h"

#include "platform/audio/PlayerError.h"
#include "platform/memory/MemoryPlayerDevice.h"

#include <cassert>

MemoryPlayer::~MemoryPlayer()
{
    // Each device keeps a reference to this player and removes itself from m_devices when
    // destroyed, so an entry still here is a device that would outlive its player.
    assert(m_devices.empty() && "a MemoryPlayer must outlive its devices");
}

void MemoryPlayer::AddFile(const std::string &strPath, int64_t nLength)
{
    m_files[strPath] = nLength;
}

void MemoryPlayer::Advance(int64_t nFrames)
{
    for (const auto &[strAlias, pDevice] : m_devices)
        pDevice->Advance(nFrames);
}

std::vector<std::string> MemoryPlayer::OpenAliases() const
{
    std::vector<std::string> vAliases;
    for (const auto &entry : m_devices)
        vAliases.push_back(entry.first);
    return vAliases;
}

Player::OpenResult MemoryPlayer::Open(const std::string &strPath, const std::string &strAlias)
{
    // Logged before any check, so a refused open still appears in Calls.
    Log({ Call::Kind::Open, strAlias, strPath, 0, 0 });
    if (m_devices.count(strAlias) != 0)
        return { nullptr, PlayerError::AliasInUse };
    const auto file = m_files.find(strPath);
    if (file == m_files.end())
        return { nullptr, PlayerError::FileNotOpened };
    auto pDevice = std::make_unique<MemoryPlayerDevice>(*this, strAlias, file->second);
    m_devices[strAlias] = pDevice.get();
    return { std::move(pDevice), 0 };
}

std::optional<PlayerVolume> MemoryPlayer::GetVolume() const
{
    if (!m_bVolumeReadable)
        return std::nullopt;
    return PlayerVolume { m_dwVolume, m_nChannels };
}
