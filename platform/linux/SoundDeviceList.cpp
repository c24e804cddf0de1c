/*
 * Lists the ALSA sound cards that have a capture PCM and names devices by their index in that
 * list. Each card's control interface is opened as "hw:N" and its info read. Its PCM devices are
 * then walked until one answers for capture, and a card failing any step is left out. The name
 * functions rebuild the list on every call, so an index is a position among the cards present now,
 * and -1 selects "default".
 */
#include "platform/audio/SoundDeviceList.h"

#include <memory>

#include <alsa/asoundlib.h>

namespace {

// These deleters let each early continue in the card loop still close the control and free the
// info.
struct CtlCloser
{
    void operator()(snd_ctl_t *pCtl) const { snd_ctl_close(pCtl); }
};
using CtlHandle = std::unique_ptr<snd_ctl_t, CtlCloser>;

struct CardInfoFree
{
    void operator()(snd_ctl_card_info_t *pInfo) const { snd_ctl_card_info_free(pInfo); }
};
struct PcmInfoFree
{
    void operator()(snd_pcm_info_t *pInfo) const { snd_pcm_info_free(pInfo); }
};

int FirstCapturePcm(snd_ctl_t *pCtl)
{
    snd_pcm_info_t *pRaw = nullptr;
    if (snd_pcm_info_malloc(&pRaw) < 0)
        return -1;
    std::unique_ptr<snd_pcm_info_t, PcmInfoFree> pInfo(pRaw);
    int nDevice = -1;
    // The walk starts at -1, and ALSA answers -1 after the last device.
    while (snd_ctl_pcm_next_device(pCtl, &nDevice) >= 0 && nDevice >= 0) {
        snd_pcm_info_set_device(pInfo.get(), static_cast<unsigned>(nDevice));
        snd_pcm_info_set_subdevice(pInfo.get(), 0);
        snd_pcm_info_set_stream(pInfo.get(), SND_PCM_STREAM_CAPTURE);
        // The query fails for a device without a capture stream, so the first device that has one
        // wins.
        if (snd_ctl_pcm_info(pCtl, pInfo.get()) >= 0)
            return nDevice;
    }
    return -1;
}

} // namespace

std::vector<SoundDevice> ListCaptureSoundDevices()
{
    std::vector<SoundDevice> devices;
    int nCard = -1;
    // Starting at -1 yields the first card, and ALSA gives -1 after the last one.
    while (snd_card_next(&nCard) >= 0 && nCard >= 0) {
        snd_ctl_t *pRawCtl = nullptr;
        const std::string strCtl = "hw:" + std::to_string(nCard);
        if (snd_ctl_open(&pRawCtl, strCtl.c_str(), 0) < 0)
            continue;
        CtlHandle pCtl(pRawCtl);
        snd_ctl_card_info_t *pRawInfo = nullptr;
        if (snd_ctl_card_info_malloc(&pRawInfo) < 0)
            continue;
        std::unique_ptr<snd_ctl_card_info_t, CardInfoFree> pInfo(pRawInfo);
        if (snd_ctl_card_info(pCtl.get(), pInfo.get()) < 0)
            continue;
        const int nPcm = FirstCapturePcm(pCtl.get());
        if (nPcm < 0)
            continue;
        // Stores the card number, its first capture PCM, the card's short id and its long name.
        devices.push_back({ nCard, nPcm, snd_ctl_card_info_get_id(pInfo.get()),
            snd_ctl_card_info_get_name(pInfo.get()) });
    }
    return devices;
}

std::string CapturePcmName(int nDevice)
{
    if (nDevice == -1)
        return "default";
    const std::vector<SoundDevice> devices = ListCaptureSoundDevices();
    // Any other negative index, or one past the list, gives an empty name.
    if (nDevice < 0 || static_cast<size_t>(nDevice) >= devices.size())
        return {};
    const SoundDevice &device = devices[static_cast<size_t>(nDevice)];
    // Example: card id Mic with PCM 2 gives plughw:CARD=Mic,DEV=2. The plug layer converts the
    // format and rate as needed.
    return "plughw:CARD=" + device.strCardId + ",DEV=" + std::to_string(device.nCapturePcm);
}

std::string MixerName(int nDevice)
{
    if (nDevice == -1)
        return "default";
    const std::vector<SoundDevice> devices = ListCaptureSoundDevices();
    if (nDevice < 0 || static_cast<size_t>(nDevice) >= devices.size())
        return {};
    // The mixer is the card's whole control interface, so no PCM device is named.
    return "hw:CARD=" + devices[static_cast<size_t>(nDevice)].strCardId;
}
