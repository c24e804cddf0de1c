/*
 * Presents an ALSA simple mixer as one capture destination line with source lines and numbered
 * controls. The constructor walks the active elements once. It turns the first capture-source
 * enumeration's items, or else each capture element, into source lines, and every enumeration into
 * a list control on the destination. Line and control ids are vector positions fixed at
 * construction. Each get and set looks up the element through its ControlRecord and converts
 * between ALSA's switch and volume values and the 0-based mute and volume values callers use.
 * OpenAlsaMixerDevice loads the mixer and builds the device.
 */
#include "platform/linux/AlsaMixerDevice.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <alsa/asoundlib.h>

namespace {

// The destination line's id, kept apart from source ids, which count up from 0; AddControl uses it
// to tell which line a control belongs to.
constexpr uint32_t kDestinationLineId = 0xFFFF0000;

struct MixerCloser
{
    void operator()(snd_mixer_t *pMixer) const { snd_mixer_close(pMixer); }
};
using MixerHandle = std::unique_ptr<snd_mixer_t, MixerCloser>;

// ALSA names are UTF-8; Qt converts them to the wide strings the mixer lines carry.
std::wstring Wide(const std::string &str)
{
    return QString::fromUtf8(str).toStdWString();
}

// Elements with the same name are told apart by their index, as mixer programs show them.
std::wstring ElementName(snd_mixer_elem_t *pElem)
{
    // For example, a "Mic" element with index 1 is shown as "Mic 1", while index 0 keeps the bare
    // name.
    std::string strName = snd_mixer_selem_get_name(pElem);
    if (const unsigned nIndex = snd_mixer_selem_get_index(pElem); nIndex != 0) {
        strName += ' ';
        strName += std::to_string(nIndex);
    }
    return Wide(strName);
}

// The enumerated element that picks what is recorded. ALSA counts "Input Source" as neither
// playback nor capture, so its name decides.
bool IsCaptureSelector(snd_mixer_elem_t *pElem)
{
    // Only enumerated elements can pick a source; the name match catches selectors that ALSA does
    // not flag as capture enumerations.
    if (!snd_mixer_selem_is_enumerated(pElem))
        return false;
    const std::string strName = snd_mixer_selem_get_name(pElem);
    return snd_mixer_selem_is_enum_capture(pElem)
        || strName.find("Input Source") != std::string::npos
        || strName.find("Capture Source") != std::string::npos;
}

// A failing lookup gives an empty name, and the source line then has none.
std::wstring EnumItemName(snd_mixer_elem_t *pElem, unsigned nItem)
{
    char szName[128] = {};
    if (snd_mixer_selem_get_enum_item_name(pElem, nItem, sizeof szName, szName) < 0)
        return {};
    return Wide(szName);
}

// The element whose capture volume sets the level of every input an enumeration chooses: the
// one named "Capture", else the first capture volume that is no boost stage, else none.
snd_mixer_elem_t *LevelElement(const std::vector<snd_mixer_elem_t *> &vCaptureElements)
{
    // An index-0 "Capture" element wins at once wherever it sits; otherwise the first non-boost
    // capture volume is kept. With no capture volume at all the result is null, and the sources
    // get no controls.
    snd_mixer_elem_t *pFirst = nullptr;
    for (snd_mixer_elem_t *pElem : vCaptureElements) {
        if (!snd_mixer_selem_has_capture_volume(pElem))
            continue;
        const std::string strName = snd_mixer_selem_get_name(pElem);
        if (strName == "Capture" && snd_mixer_selem_get_index(pElem) == 0)
            return pElem;
        if (!pFirst && strName.find("Boost") == std::string::npos)
            pFirst = pElem;
    }
    return pFirst;
}

// Gives the channels this element captures, used for a line's channel count and for per-channel
// get and set. A mono element, or one that reports no capture channel, yields just the mono
// channel.
std::vector<snd_mixer_selem_channel_id_t> CaptureChannels(snd_mixer_elem_t *pElem)
{
    std::vector<snd_mixer_selem_channel_id_t> vChannels;
    if (!snd_mixer_selem_is_capture_mono(pElem)) {
        for (int nChannel = 0; nChannel <= SND_MIXER_SCHN_LAST; ++nChannel) {
            const auto channel = static_cast<snd_mixer_selem_channel_id_t>(nChannel);
            if (snd_mixer_selem_has_capture_channel(pElem, channel))
                vChannels.push_back(channel);
        }
    }
    if (vChannels.empty())
        vChannels.push_back(SND_MIXER_SCHN_MONO);
    return vChannels;
}

// Mute and Volume read and write a capture switch or volume per channel; List chooses an item of
// an enumeration.
enum class ControlKind
{
    Mute,
    Volume,
    List
};

// Everything a control id needs: the element, how to use it, the owning line, the MixerControl
// handed to callers, and the channels in the order callers give values.
struct ControlRecord
{
    snd_mixer_elem_t *pElem = nullptr;
    ControlKind kind = ControlKind::Mute;
    uint32_t dwLineId = 0;
    MixerControl control;
    long nRawMinimum = 0; // the volume's ALSA value for our 0
    // Entry i of a caller's per-channel values maps to vChannels[i]; list controls leave this
    // empty.
    std::vector<snd_mixer_selem_channel_id_t> vChannels;
};

// One open simple mixer. Control ids are positions in m_vControls; source line ids are positions
// in m_vSources.
class AlsaMixerDevice : public MixerDevice
{
public:
    explicit AlsaMixerDevice(MixerHandle pMixer);

    [[nodiscard]] int GetLineByComponentType(uint32_t dwComponentType, MixerLine &line) override;
    [[nodiscard]] int GetSourceLine(
        uint32_t nDestination, uint32_t nSource, MixerLine &line) override;
    [[nodiscard]] int GetLineControlByType(
        uint32_t dwLineId, uint32_t dwControlType, MixerControl &control) override;
    [[nodiscard]] int GetLineControls(
        uint32_t dwLineId, std::vector<MixerControl> &controls) override;
    [[nodiscard]] int GetControlValues(uint32_t dwControlId, uint32_t nChannels, uint32_t nItems,
        std::vector<uint32_t> &values) override;
    [[nodiscard]] int GetControlListTexts(uint32_t dwControlId, uint32_t nChannels, uint32_t nItems,
        std::vector<std::wstring> &texts) override;
    [[nodiscard]] int SetControlValues(uint32_t dwControlId, uint32_t nChannels, uint32_t nItems,
        const std::vector<uint32_t> &values) override;

private:
    // A source line of that name whose mute and volume are the capture switch and volume of
    // the element (none when it is null).
    void AddSource(const std::wstring &strName, snd_mixer_elem_t *pElem);
    void AddSelector(snd_mixer_elem_t *pElem);
    void AddControl(ControlRecord record);
    // The control of that id when the caller's shape fits it, else null.
    [[nodiscard]] const ControlRecord *Control(
        uint32_t dwControlId, uint32_t nChannels, uint32_t nItems) const;

    // Keeps the mixer open for as long as the records point into its elements.
    MixerHandle m_pMixer;
    // The only destination. Its control count rises in AddControl, and its connection count is set
    // once the sources exist.
    MixerLine m_destination;
    // Indexed by source line id.
    std::vector<MixerLine> m_vSources;
    // Indexed by control id; records are never removed, so ids stay valid.
    std::vector<ControlRecord> m_vControls;
};

// Elements are sorted in one pass, so sources follow ALSA's element order. Only the first
// selector's items become source lines, but every selector with items becomes a list control on
// the destination.
AlsaMixerDevice::AlsaMixerDevice(MixerHandle pMixer)
    : m_pMixer(std::move(pMixer))
{
    m_destination.dwLineId = kDestinationLineId;
    m_destination.dwComponentType = MixerComponentType::DstWaveIn;
    m_destination.nChannels = 2;
    m_destination.strName = L"Capture";
    std::vector<snd_mixer_elem_t *> vSelectors;
    std::vector<snd_mixer_elem_t *> vCaptureElements;
    for (snd_mixer_elem_t *pElem = snd_mixer_first_elem(m_pMixer.get()); pElem;
         pElem = snd_mixer_elem_next(pElem)) {
        // Inactive elements are left out entirely.
        if (!snd_mixer_selem_is_active(pElem))
            continue;
        if (IsCaptureSelector(pElem))
            vSelectors.push_back(pElem);
        else if (snd_mixer_selem_has_capture_volume(pElem)
            || snd_mixer_selem_has_capture_switch(pElem))
            vCaptureElements.push_back(pElem);
    }
    // Where an enumeration picks the input (typical HDA codecs), its items are what the user
    // chooses between, and the one capture level serves them all; elements such as
    // "Mic Boost" are no inputs there.
    const int nItems = vSelectors.empty() ? 0 : snd_mixer_selem_get_enum_items(vSelectors[0]);
    // On the selector route every source line shares the one level element, so all their mute and
    // volume controls act on it; with no level element the sources carry no controls.
    if (nItems > 0) {
        snd_mixer_elem_t *pLevel = LevelElement(vCaptureElements);
        for (int i = 0; i < nItems; ++i)
            AddSource(EnumItemName(vSelectors[0], static_cast<unsigned>(i)), pLevel);
    } else {
        for (snd_mixer_elem_t *pElem : vCaptureElements)
            AddSource(ElementName(pElem), pElem);
    }
    for (snd_mixer_elem_t *pElem : vSelectors)
        AddSelector(pElem);
    // Set last, once every source line exists.
    m_destination.nConnections = static_cast<uint32_t>(m_vSources.size());
}

// A control's id is its position, and it counts toward its line. A source line must already be in
// m_vSources; AddSource ensures this by pushing the line before its controls.
void AlsaMixerDevice::AddControl(ControlRecord record)
{
    record.control.dwControlId = static_cast<uint32_t>(m_vControls.size());
    if (record.dwLineId == kDestinationLineId)
        ++m_destination.nControls;
    else
        ++m_vSources[record.dwLineId].nControls;
    m_vControls.push_back(std::move(record));
}

// The line gets 1 channel without an element, else one per capture channel. The mute control is
// added before the volume, so for an element with both the mute gets the lower id.
void AlsaMixerDevice::AddSource(const std::wstring &strName, snd_mixer_elem_t *pElem)
{
    MixerLine line;
    line.dwLineId = static_cast<uint32_t>(m_vSources.size());
    line.dwComponentType = MixerComponentType::SrcFirst;
    line.strName = strName;
    const std::vector<snd_mixer_selem_channel_id_t> vChannels =
        pElem ? CaptureChannels(pElem) : std::vector { SND_MIXER_SCHN_MONO };
    line.nChannels = static_cast<uint32_t>(vChannels.size());
    m_vSources.push_back(line);
    if (!pElem)
        return;

    // Mute is the capture switch inverted: a switch that is on means capturing, which is mute 0. A
    // joined switch or a single channel makes the control uniform, so callers pass one value.
    if (snd_mixer_selem_has_capture_switch(pElem)) {
        ControlRecord record { pElem, ControlKind::Mute, line.dwLineId, {}, 0, vChannels };
        record.control.dwControlType = MixerControlType::Mute;
        record.control.dwMaximum = 1;
        if (vChannels.size() == 1 || snd_mixer_selem_has_capture_switch_joined(pElem))
            record.control.fdwControl = MixerControlFlag::Uniform;
        AddControl(std::move(record));
    }
    long nMinimum = 0;
    long nMaximum = 0;
    // The volume is shifted to start at 0: a range of -20 to 40 gives dwMaximum 60, and caller
    // value 0 is ALSA value -20. A failing range query leaves the element with no volume control.
    if (snd_mixer_selem_has_capture_volume(pElem)
        && snd_mixer_selem_get_capture_volume_range(pElem, &nMinimum, &nMaximum) >= 0) {
        ControlRecord record { pElem, ControlKind::Volume, line.dwLineId, {}, nMinimum, vChannels };
        record.control.dwControlType = MixerControlType::Volume;
        record.control.dwMaximum = static_cast<uint32_t>(std::max(0L, nMaximum - nMinimum));
        if (vChannels.size() == 1 || snd_mixer_selem_has_capture_volume_joined(pElem))
            record.control.fdwControl = MixerControlFlag::Uniform;
        AddControl(std::move(record));
    }
}

// A list control on the destination for this selector, with one item per enumeration entry; a
// selector that reports no items gets none.
void AlsaMixerDevice::AddSelector(snd_mixer_elem_t *pElem)
{
    const int nItems = snd_mixer_selem_get_enum_items(pElem);
    if (nItems <= 0)
        return;
    ControlRecord record { pElem, ControlKind::List, kDestinationLineId, {}, 0, {} };
    record.control.dwControlType = MixerControlType::Mux;
    record.control.fdwControl = MixerControlFlag::Uniform | MixerControlFlag::Multiple;
    record.control.nMultipleItems = static_cast<uint32_t>(nItems);
    AddControl(std::move(record));
}

// A uniform control takes exactly one channel and any other one per entry of vChannels, and nItems
// must equal the control's nMultipleItems. So a list control with 4 items needs nChannels 1 and
// nItems 4.
const ControlRecord *AlsaMixerDevice::Control(
    uint32_t dwControlId, uint32_t nChannels, uint32_t nItems) const
{
    if (dwControlId >= m_vControls.size())
        return nullptr;
    const ControlRecord &record = m_vControls[dwControlId];
    const uint32_t nOwnChannels = (record.control.fdwControl & MixerControlFlag::Uniform)
        ? 1
        : static_cast<uint32_t>(record.vChannels.size());
    if (nChannels != nOwnChannels || nItems != record.control.nMultipleItems)
        return nullptr;
    return &record;
}

// Only the capture destination exists; any other component type gives -EINVAL.
int AlsaMixerDevice::GetLineByComponentType(uint32_t dwComponentType, MixerLine &line)
{
    if (dwComponentType != MixerComponentType::DstWaveIn)
        return -EINVAL;
    line = m_destination;
    return 0;
}

// Destination 0 is the only destination, and nSource is a position in m_vSources.
int AlsaMixerDevice::GetSourceLine(uint32_t nDestination, uint32_t nSource, MixerLine &line)
{
    if (nDestination != 0 || nSource >= m_vSources.size())
        return -EINVAL;
    line = m_vSources[nSource];
    return 0;
}

// Returns the first control of that type on the line. A source line has at most one mute and one
// volume, while the destination holds one list control per selector.
int AlsaMixerDevice::GetLineControlByType(
    uint32_t dwLineId, uint32_t dwControlType, MixerControl &control)
{
    for (const ControlRecord &record : m_vControls) {
        if (record.dwLineId == dwLineId && record.control.dwControlType == dwControlType) {
            control = record.control;
            return 0;
        }
    }
    return -EINVAL;
}

// A line without controls, or an unknown line id, gives -EINVAL and leaves controls untouched.
int AlsaMixerDevice::GetLineControls(uint32_t dwLineId, std::vector<MixerControl> &controls)
{
    std::vector<MixerControl> vFound;
    for (const ControlRecord &record : m_vControls) {
        if (record.dwLineId == dwLineId)
            vFound.push_back(record.control);
    }
    if (vFound.empty())
        return -EINVAL;
    controls = std::move(vFound);
    return 0;
}

// Values are read into a local vector, so on any ALSA error the caller's values stay as they were.
int AlsaMixerDevice::GetControlValues(
    uint32_t dwControlId, uint32_t nChannels, uint32_t nItems, std::vector<uint32_t> &values)
{
    const ControlRecord *pRecord = Control(dwControlId, nChannels, nItems);
    if (!pRecord)
        return -EINVAL;
    std::vector<uint32_t> vRead;
    // A list reads the item chosen on the mono channel and reports it as a one-hot array: item 2
    // of 4 gives 0,0,1,0. An item index at or past nItems leaves all zeros.
    if (pRecord->kind == ControlKind::List) {
        unsigned nItem = 0;
        const int nResult =
            snd_mixer_selem_get_enum_item(pRecord->pElem, SND_MIXER_SCHN_MONO, &nItem);
        if (nResult < 0)
            return nResult;
        vRead.assign(nItems, 0);
        if (nItem < nItems)
            vRead[nItem] = 1;
    }
    // Mute and volume give one value per requested channel, and a uniform control reads only
    // vChannels[0]. A raw volume below the minimum reads as 0 after the shift.
    for (uint32_t i = 0; pRecord->kind != ControlKind::List && i < nChannels; ++i) {
        const snd_mixer_selem_channel_id_t channel = pRecord->vChannels[i];
        if (pRecord->kind == ControlKind::Mute) {
            int nSwitch = 0;
            const int nResult =
                snd_mixer_selem_get_capture_switch(pRecord->pElem, channel, &nSwitch);
            if (nResult < 0)
                return nResult;
            vRead.push_back(nSwitch ? 0 : 1);
        } else {
            long nVolume = 0;
            const int nResult =
                snd_mixer_selem_get_capture_volume(pRecord->pElem, channel, &nVolume);
            if (nResult < 0)
                return nResult;
            vRead.push_back(static_cast<uint32_t>(std::max(0L, nVolume - pRecord->nRawMinimum)));
        }
    }
    values = std::move(vRead);
    return 0;
}

// Only list controls have texts; each item's name is read afresh from ALSA, in item order.
int AlsaMixerDevice::GetControlListTexts(
    uint32_t dwControlId, uint32_t nChannels, uint32_t nItems, std::vector<std::wstring> &texts)
{
    const ControlRecord *pRecord = Control(dwControlId, nChannels, nItems);
    if (!pRecord || pRecord->kind != ControlKind::List)
        return -EINVAL;
    std::vector<std::wstring> vRead;
    for (uint32_t i = 0; i < nItems; ++i) {
        char szName[128] = {};
        const int nResult =
            snd_mixer_selem_get_enum_item_name(pRecord->pElem, i, sizeof szName, szName);
        if (nResult < 0)
            return nResult;
        vRead.push_back(Wide(szName));
    }
    texts = std::move(vRead);
    return 0;
}

// values must hold nChannels × nItems entries, with nItems counting as 1 for mute and volume; a
// 4-item list needs 4 values and a uniform volume needs 1.
int AlsaMixerDevice::SetControlValues(
    uint32_t dwControlId, uint32_t nChannels, uint32_t nItems, const std::vector<uint32_t> &values)
{
    const ControlRecord *pRecord = Control(dwControlId, nChannels, nItems);
    if (!pRecord || values.size() != size_t { nChannels } * std::max<uint32_t>(nItems, 1))
        return -EINVAL;
    snd_mixer_elem_t *pElem = pRecord->pElem;
    if (pRecord->kind == ControlKind::List) {
        // An enumeration always has one item chosen: with none marked, it stays as it is.
        const auto itChosen =
            std::find_if(values.begin(), values.end(), [](uint32_t v) { return v != 0; });
        if (itChosen == values.end())
            return 0;
        // The first non-zero entry wins: 0,1,1,0 chooses item 1.
        const auto nItem = static_cast<unsigned>(itChosen - values.begin());
        // The mono channel's result decides success. The loop then sets further channels until one
        // is refused, and that refusal is not reported.
        int nResult = snd_mixer_selem_set_enum_item(pElem, SND_MIXER_SCHN_MONO, nItem);
        // The element's further channels, as many as it has.
        for (int nChannel = 1; nResult >= 0 && nChannel <= SND_MIXER_SCHN_LAST; ++nChannel) {
            if (snd_mixer_selem_set_enum_item(
                    pElem, static_cast<snd_mixer_selem_channel_id_t>(nChannel), nItem)
                < 0)
                break;
        }
        return nResult < 0 ? nResult : 0;
    }
    // A uniform control has nChannels 1, so its one value is written to every channel at once.
    const bool bUniform = (pRecord->control.fdwControl & MixerControlFlag::Uniform) != 0;
    const long nRange = static_cast<long>(pRecord->control.dwMaximum);
    for (uint32_t i = 0; i < nChannels; ++i) {
        int nResult = 0;
        if (pRecord->kind == ControlKind::Mute) {
            const int nSwitch = values[i] ? 0 : 1;
            nResult = bUniform
                ? snd_mixer_selem_set_capture_switch_all(pElem, nSwitch)
                : snd_mixer_selem_set_capture_switch(pElem, pRecord->vChannels[i], nSwitch);
        } else {
            // Caller values above the range are clamped: with minimum -20 and dwMaximum 60, a
            // value of 100 writes 40.
            const long nVolume =
                pRecord->nRawMinimum + std::min(static_cast<long>(values[i]), nRange);
            nResult = bUniform
                ? snd_mixer_selem_set_capture_volume_all(pElem, nVolume)
                : snd_mixer_selem_set_capture_volume(pElem, pRecord->vChannels[i], nVolume);
        }
        // An error stops at that channel; channels before it keep their new values.
        if (nResult < 0)
            return nResult;
    }
    return 0;
}

} // namespace

// Opens the simple mixer of the named control device; each ALSA call must succeed in this order. A
// failure returns its negative code, with the handle closing the mixer and pMixer left untouched.
// On success the device builds its lines and controls from the loaded elements.
int OpenAlsaMixerDevice(const std::string &strCtlName, std::unique_ptr<MixerDevice> &pMixer)
{
    snd_mixer_t *pRaw = nullptr;
    int nResult = snd_mixer_open(&pRaw, 0);
    if (nResult < 0)
        return nResult;
    MixerHandle pHandle(pRaw);
    if ((nResult = snd_mixer_attach(pHandle.get(), strCtlName.c_str())) < 0
        || (nResult = snd_mixer_selem_register(pHandle.get(), nullptr, nullptr)) < 0
        || (nResult = snd_mixer_load(pHandle.get())) < 0)
        return nResult;
    pMixer = std::make_unique<AlsaMixerDevice>(std::move(pHandle));
    return 0;
}
