/*
 * Maps ALSA capture devices, and the "default" capture PCM, to mixer ids and opens the matching
 * simple mixer. Every call re-reads ListCaptureSoundDevices, and a device's index in that list
 * serves as both its wave-in id and its mixer id. The mapper's id is found by opening the
 * "default" PCM with the requested format and asking which card lies behind it. The reserved
 * s_nDefaultControlMixerId stands for the "default" control device when no card is involved.
 */
#include "platform/linux/AlsaMixerSystem.h"

#include "platform/audio/SoundDeviceList.h"
#include "platform/linux/AlsaMixerDevice.h"

#include <QString>

#include <cerrno>
#include <memory>
#include <vector>

#include <alsa/asoundlib.h>

namespace {

// These deleters let unique_ptr release the PCM handle, the hardware-parameter block and the info
// block on every early return.
struct PcmCloser
{
    void operator()(snd_pcm_t *pPcm) const { snd_pcm_close(pPcm); }
};
struct HwParamsFree
{
    void operator()(snd_pcm_hw_params_t *pParams) const { snd_pcm_hw_params_free(pParams); }
};
struct PcmInfoFree
{
    void operator()(snd_pcm_info_t *pInfo) const { snd_pcm_info_free(pInfo); }
};

// Each step narrows the PCM's hardware parameters, and the first negative result is returned. A
// result of 0 therefore means the device accepts exactly this format, rate and channel count. Any
// width other than 8 or 16 bits gives -EINVAL before the PCM is touched.
int SetProbeFormat(
    snd_pcm_t *pPcm, unsigned nSamplesPerSec, unsigned nChannels, unsigned nBitsPerSample)
{
    snd_pcm_format_t format = SND_PCM_FORMAT_UNKNOWN;
    if (nBitsPerSample == 16)
        format = SND_PCM_FORMAT_S16_LE;
    else if (nBitsPerSample == 8)
        format = SND_PCM_FORMAT_U8;
    else
        return -EINVAL;
    snd_pcm_hw_params_t *pRaw = nullptr;
    int nResult = snd_pcm_hw_params_malloc(&pRaw);
    if (nResult < 0)
        return nResult;
    std::unique_ptr<snd_pcm_hw_params_t, HwParamsFree> pParams(pRaw);
    if ((nResult = snd_pcm_hw_params_any(pPcm, pParams.get())) < 0
        || (nResult =
                   snd_pcm_hw_params_set_access(pPcm, pParams.get(), SND_PCM_ACCESS_RW_INTERLEAVED))
            < 0
        || (nResult = snd_pcm_hw_params_set_format(pPcm, pParams.get(), format)) < 0
        || (nResult = snd_pcm_hw_params_set_channels(pPcm, pParams.get(), nChannels)) < 0
        || (nResult = snd_pcm_hw_params_set_rate(pPcm, pParams.get(), nSamplesPerSec, 0)) < 0)
        return nResult;
    return snd_pcm_hw_params(pPcm, pParams.get());
}

constexpr char s_szDefaultControl[] = "default";

// A sound server's control device offers its default source's volume and switch as "Capture".
bool DefaultControlHasCapture()
{
    std::unique_ptr<MixerDevice> pMixer;
    MixerLine destination;
    // Any failure, including a recording destination with no source lines, makes this false.
    return OpenAlsaMixerDevice(s_szDefaultControl, pMixer) == 0
        && pMixer->GetLineByComponentType(MixerComponentType::DstWaveIn, destination) == 0
        && destination.nConnections > 0;
}

} // namespace

unsigned AlsaMixerSystem::GetWaveInDeviceCount()
{
    return static_cast<unsigned>(ListCaptureSoundDevices().size());
}

bool AlsaMixerSystem::DefaultDeviceOpensWithoutDevices()
{
    // If any card can capture, this returns false without probing. Only with no capture card is
    // the "default" PCM opened, non-blocking, to see whether something else answers it.
    if (!ListCaptureSoundDevices().empty())
        return false;
    snd_pcm_t *pRawPcm = nullptr;
    if (snd_pcm_open(&pRawPcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
        return false;
    snd_pcm_close(pRawPcm);
    return true;
}

int AlsaMixerSystem::GetWaveInProductName(int nWaveInId, std::wstring &strName)
{
    const std::vector<SoundDevice> devices = ListCaptureSoundDevices();
    if (nWaveInId < 0 || static_cast<size_t>(nWaveInId) >= devices.size())
        return -ENODEV;
    strName = QString::fromUtf8(devices[static_cast<size_t>(nWaveInId)].strName).toStdWString();
    return 0;
}

int AlsaMixerSystem::GetMixerIdOfWaveIn(int nWaveInId, int &nMixerId)
{
    if (nWaveInId < 0 || static_cast<size_t>(nWaveInId) >= ListCaptureSoundDevices().size())
        return -ENODEV;
    // The wave-in id and the mixer id coincide; for example, wave-in 2 has mixer 2.
    nMixerId = nWaveInId;
    return 0;
}

int AlsaMixerSystem::GetMixerIdOfWaveInMapper(
    unsigned nSamplesPerSec, unsigned nChannels, unsigned nBitsPerSample, int &nMixerId)
{
    snd_pcm_t *pRawPcm = nullptr;
    int nResult = snd_pcm_open(&pRawPcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (nResult < 0)
        return nResult;
    std::unique_ptr<snd_pcm_t, PcmCloser> pPcm(pRawPcm);
    nResult = SetProbeFormat(pPcm.get(), nSamplesPerSec, nChannels, nBitsPerSample);
    if (nResult < 0)
        return nResult;
    snd_pcm_info_t *pRawInfo = nullptr;
    if ((nResult = snd_pcm_info_malloc(&pRawInfo)) < 0)
        return nResult;
    std::unique_ptr<snd_pcm_info_t, PcmInfoFree> pInfo(pRawInfo);
    if ((nResult = snd_pcm_info(pPcm.get(), pInfo.get())) < 0)
        return nResult;
    // A negative card means the default PCM is tied to no card.
    const int nCard = snd_pcm_info_get_card(pInfo.get());
    const std::vector<SoundDevice> devices = ListCaptureSoundDevices();
    // The reserved id applies only when the default PCM has no card and no card can capture. If
    // the default PCM has no card (say -1) but one capture card is listed, the loop matches
    // nothing and -ENODEV results.
    if (nCard < 0 && devices.empty()) {
        if (!DefaultControlHasCapture())
            return -ENODEV;
        nMixerId = s_nDefaultControlMixerId;
        return 0;
    }
    // Takes the first listed device on the default PCM's card. With devices on cards 0 and 1 and
    // nCard 1, the mixer id is 1.
    for (size_t i = 0; i < devices.size(); ++i) {
        if (nCard >= 0 && devices[i].nCard == nCard) {
            nMixerId = static_cast<int>(i);
            return 0;
        }
    }
    return -ENODEV;
}

int AlsaMixerSystem::OpenMixer(int nMixerId, std::unique_ptr<MixerDevice> &pMixer)
{
    // The reserved id is checked first because it indexes no listed device.
    if (nMixerId == s_nDefaultControlMixerId)
        return OpenAlsaMixerDevice(s_szDefaultControl, pMixer);
    if (nMixerId < 0)
        return -ENODEV;
    const std::string strName = MixerName(nMixerId);
    // An empty name from MixerName means the id matches no device.
    if (strName.empty())
        return -ENODEV;
    return OpenAlsaMixerDevice(strName, pMixer);
}
