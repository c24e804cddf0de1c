/*
 * Answers the mixer system's questions from the model. Wave-in ids index its device list, and a
 * device flagged for failure or with a negative mixer id turns a query into kError. The mapper
 * query records what it was asked, and every success returns 0.
 */
#include "platform/memory/MemoryMixerSystem.h"

#include "platform/memory/MemoryMixerDevice.h"

namespace {

constexpr int kError = 1;

} // namespace

const MemoryWaveInDevice *MemoryMixerSystem::Device(int nWaveInId) const
{
    // Negative ids and ids at or past the end give null, so callers report kError instead of
    // indexing out of range; with three devices, id 3 fails.
    if (nWaveInId < 0 || static_cast<size_t>(nWaveInId) >= m_model.vWaveInDevices.size())
        return nullptr;
    return &m_model.vWaveInDevices[static_cast<size_t>(nWaveInId)];
}

unsigned MemoryMixerSystem::GetWaveInDeviceCount()
{
    return static_cast<unsigned>(m_model.vWaveInDevices.size());
}

bool MemoryMixerSystem::DefaultDeviceOpensWithoutDevices()
{
    return m_model.vWaveInDevices.empty() && m_model.bDefaultDeviceWithoutDevices;
}

int MemoryMixerSystem::GetWaveInProductName(int nWaveInId, std::wstring &strName)
{
    const MemoryWaveInDevice *pDevice = Device(nWaveInId);
    if (!pDevice || pDevice->bCapsFail)
        return kError;
    strName = pDevice->strProductName;
    return 0;
}

int MemoryMixerSystem::GetMixerIdOfWaveIn(int nWaveInId, int &nMixerId)
{
    const MemoryWaveInDevice *pDevice = Device(nWaveInId);
    if (!pDevice || pDevice->nMixerId < 0)
        return kError;
    nMixerId = pDevice->nMixerId;
    return 0;
}

int MemoryMixerSystem::GetMixerIdOfWaveInMapper(
    unsigned nSamplesPerSec, unsigned nChannels, unsigned nBitsPerSample, int &nMixerId)
{
    // Counted and stored even when the answer is an error, so a test can check the format it was
    // probed with.
    ++m_model.nMapperProbes;
    m_model.nProbeSamplesPerSec = nSamplesPerSec;
    m_model.nProbeChannels = nChannels;
    m_model.nProbeBitsPerSample = nBitsPerSample;
    if (m_model.nMapperMixerId < 0)
        return kError;
    nMixerId = m_model.nMapperMixerId;
    return 0;
}

int MemoryMixerSystem::OpenMixer(int nMixerId, std::unique_ptr<MixerDevice> &pMixer)
{
    if (!m_model.mapMixers.contains(nMixerId))
        return kError;
    pMixer = std::make_unique<MemoryMixerDevice>(m_model, nMixerId);
    return 0;
}
