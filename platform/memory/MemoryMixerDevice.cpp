/*
 * Serves mixer queries from a MemoryMixerModel and looks the mixer up by id on every call, so a
 * test may change or erase it while the device is open. The recording destination has a fixed line
 * id, and a source's line id is its index. A control id packs its line's slot and the control's
 * index, and ControlOfId decodes it back. Each query returns 0 on success and 1 on failure,
 * writing its output only on success. Construction and destruction keep the model's open counts.
 */
#include "platform/memory/MemoryMixerDevice.h"

namespace {

constexpr int kError = 1;
constexpr uint32_t kDestinationLineId = 0xFFFF0000;

// A control's id holds its line's slot (0 for the destination, source k + 1) and its index.
uint32_t ControlId(uint32_t nLineSlot, size_t nIndex)
{
    // Example: index 1 of source 2 is in slot 3, so its id is 0x00030001. A destination control
    // uses slot 0.
    return (nLineSlot << 16) | static_cast<uint32_t>(nIndex);
}

uint32_t LineSlot(uint32_t dwLineId)
{
    // Slot 0 is kept for the destination, so source k takes slot k + 1.
    return dwLineId == kDestinationLineId ? 0 : dwLineId + 1;
}

MixerLine Describe(const MemoryMixer &mixer, const MemoryMixerLine &line, uint32_t dwLineId)
{
    MixerLine result;
    result.nDestination = 0;
    result.dwLineId = dwLineId;
    result.dwComponentType = line.dwComponentType;
    result.nChannels = line.nChannels;
    // Only the destination reports connections, one for each source.
    result.nConnections =
        dwLineId == kDestinationLineId ? static_cast<uint32_t>(mixer.vSources.size()) : 0;
    result.nControls = static_cast<uint32_t>(line.vControls.size());
    result.strName = line.strName;
    return result;
}

MixerControl Describe(const MemoryMixerControl &control, uint32_t dwControlId)
{
    MixerControl result;
    result.dwControlId = dwControlId;
    result.dwControlType = control.dwControlType;
    result.fdwControl = control.fdwControl;
    result.nMultipleItems = control.nMultipleItems;
    result.dwMinimum = control.dwMinimum;
    result.dwMaximum = control.dwMaximum;
    return result;
}

} // namespace

MemoryMixerDevice::MemoryMixerDevice(MemoryMixerModel &model, int nMixerId)
    : m_model(model)
    , m_nMixerId(nMixerId)
{
    ++m_model.nMixerOpens;
    ++m_model.nOpenMixers;
}

MemoryMixerDevice::~MemoryMixerDevice()
{
    --m_model.nOpenMixers;
}

MemoryMixer *MemoryMixerDevice::Mixer() const
{
    const auto it = m_model.mapMixers.find(m_nMixerId);
    // A missing id gives null, so every query fails once a test erases the mixer.
    return it == m_model.mapMixers.end() ? nullptr : &it->second;
}

MemoryMixerLine *MemoryMixerDevice::LineOfId(uint32_t dwLineId) const
{
    MemoryMixer *pMixer = Mixer();
    if (!pMixer)
        return nullptr;
    if (dwLineId == kDestinationLineId)
        return pMixer->bHasRecordingDestination ? &pMixer->destination : nullptr;
    if (dwLineId >= pMixer->vSources.size())
        return nullptr;
    return &pMixer->vSources[dwLineId];
}

MemoryMixerControl *MemoryMixerDevice::ControlOfId(
    uint32_t dwControlId, uint32_t nChannels, uint32_t nItems) const
{
    const uint32_t nSlot = dwControlId >> 16;
    // Undoes ControlId: slot 0 is the destination and slot k is source k - 1.
    MemoryMixerLine *pLine = LineOfId(nSlot == 0 ? kDestinationLineId : nSlot - 1);
    const size_t nIndex = dwControlId & 0xFFFF;
    if (!pLine || nIndex >= pLine->vControls.size())
        return nullptr;
    MemoryMixerControl &control = pLine->vControls[nIndex];
    // Example: a stereo control without items needs 2 entries, and 2 channels with 3 items need 6.
    // Any other count fails, as the model requires.
    const size_t nEntries = size_t { nChannels } * (nItems == 0 ? 1 : nItems);
    if (nEntries != control.vValues.size())
        return nullptr;
    return &control;
}

int MemoryMixerDevice::GetLineByComponentType(uint32_t dwComponentType, MixerLine &line)
{
    const MemoryMixer *pMixer = Mixer();
    // Only the destination can be found by component type, and only when its type matches exactly.
    if (!pMixer || !pMixer->bHasRecordingDestination
        || pMixer->destination.dwComponentType != dwComponentType)
        return kError;
    line = Describe(*pMixer, pMixer->destination, kDestinationLineId);
    return 0;
}

int MemoryMixerDevice::GetSourceLine(uint32_t nDestination, uint32_t nSource, MixerLine &line)
{
    const MemoryMixer *pMixer = Mixer();
    // Only destination 0 exists, and a source marked bQueryFails fails as if its query had been
    // refused.
    if (!pMixer || !pMixer->bHasRecordingDestination || nDestination != 0
        || nSource >= pMixer->vSources.size() || pMixer->vSources[nSource].bQueryFails)
        return kError;
    line = Describe(*pMixer, pMixer->vSources[nSource], nSource);
    return 0;
}

int MemoryMixerDevice::GetLineControlByType(
    uint32_t dwLineId, uint32_t dwControlType, MixerControl &control)
{
    const MemoryMixerLine *pLine = LineOfId(dwLineId);
    if (!pLine)
        return kError;
    // The first control of the asked type wins.
    for (size_t i = 0; i < pLine->vControls.size(); ++i) {
        if (pLine->vControls[i].dwControlType == dwControlType) {
            control = Describe(pLine->vControls[i], ControlId(LineSlot(dwLineId), i));
            return 0;
        }
    }
    return kError;
}

int MemoryMixerDevice::GetLineControls(uint32_t dwLineId, std::vector<MixerControl> &controls)
{
    const MemoryMixerLine *pLine = LineOfId(dwLineId);
    // A line without controls fails, just as a missing line does.
    if (!pLine || pLine->vControls.empty())
        return kError;
    controls.clear();
    for (size_t i = 0; i < pLine->vControls.size(); ++i)
        controls.push_back(Describe(pLine->vControls[i], ControlId(LineSlot(dwLineId), i)));
    return 0;
}

int MemoryMixerDevice::GetControlValues(
    uint32_t dwControlId, uint32_t nChannels, uint32_t nItems, std::vector<uint32_t> &values)
{
    const MemoryMixerControl *pControl = ControlOfId(dwControlId, nChannels, nItems);
    if (!pControl)
        return kError;
    values = pControl->vValues;
    return 0;
}

int MemoryMixerDevice::GetControlListTexts(
    uint32_t dwControlId, uint32_t nChannels, uint32_t nItems, std::vector<std::wstring> &texts)
{
    const MemoryMixerControl *pControl = ControlOfId(dwControlId, nChannels, nItems);
    // Also fails unless there is one text for each value.
    if (!pControl || pControl->vTexts.size() != pControl->vValues.size())
        return kError;
    texts = pControl->vTexts;
    return 0;
}

int MemoryMixerDevice::SetControlValues(
    uint32_t dwControlId, uint32_t nChannels, uint32_t nItems, const std::vector<uint32_t> &values)
{
    MemoryMixerControl *pControl = ControlOfId(dwControlId, nChannels, nItems);
    // The written count must equal the stored count too, so a write cannot resize a control.
    if (!pControl || values.size() != pControl->vValues.size())
        return kError;
    pControl->vValues = values;
    // Counted only after a successful write, so tests can check that refused writes changed
    // nothing.
    ++m_model.nValueWrites;
    return 0;
}
