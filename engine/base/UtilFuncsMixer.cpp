/*
 * Maps the recording device and source names the user sees onto mixer ids and lines through the
 * platform's MixerSystem, and writes a source's mute, input-select and volume controls. Each
 * setter resolves the device name to a wave-in id and then to a mixer id. It then opens that
 * mixer's recording destination, finds the line, and reads a control's values, changes them and
 * writes them back. The mapper's mixer id is cached in s_nMapperMixerId until ResetMapperMixerId
 * clears it. A mixer stays open only while the RecordingDestination holding it lives.
 */
#include "engine/base/UtilFuncsMixer.h"

#include "engine/base/ZLog.h"
#include "platform/audio/MixerSystem.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// The name listed for the mapper. GetWaveInDeviceId maps exactly this text back to -1.
constexpr wchar_t kDefaultRecordingDevice[] = L"Default Recording Device";
// Counts above these limits make a function give up rather than walk the lines or items.
constexpr unsigned kMaxWaveInDevices = 100;
constexpr uint32_t kMaxSourceLines = 100;
constexpr uint32_t kMaxListItems = 100;

// The mapper's probe format: the track format.
constexpr unsigned kProbeSamplesPerSec = 44100;
constexpr unsigned kProbeChannels = 2;
constexpr unsigned kProbeBitsPerSample = 16;

constexpr char kSetInputLevel[] = "UtilFuncs::SetInputLevel";

// Holds one open mixer and closes it when destroyed.
using TAutoMixerHandle = std::unique_ptr<MixerDevice>;

// -1 means not looked up yet. Any other value is returned as is, including a 0 stored after a
// failed look-up.
int s_nMapperMixerId = -1;

bool DeviceCountUsable(unsigned nDevices)
{
    // Zero devices, or more than 100, counts as unusable.
    return nDevices != 0 && nDevices <= kMaxWaveInDevices;
}

struct RecordingDestination
{
    // Owns the open mixer, which closes when the destination goes out of scope.
    TAutoMixerHandle pMixer;
    MixerLine line;
};

// Opens the mixer and finds its recording destination line; bTrace passes failures to the trace.
int OpenRecordingDestination(int nMixerId, RecordingDestination &destination, bool bTrace = false)
{
    int nResult = CurrentMixerSystem().OpenMixer(nMixerId, destination.pMixer);
    if (nResult != 0) {
        if (bTrace)
            ZLog(2, kSetInputLevel, "mixerOpen error %d", nResult);
        return nResult;
    }
    nResult =
        destination.pMixer->GetLineByComponentType(MixerComponentType::DstWaveIn, destination.line);
    if (nResult != 0 && bTrace)
        ZLog(2, kSetInputLevel, "mixerGetLineInfoAWF 1 error %d", nResult);
    return nResult;
}

// The first of the first nLines source lines named exactly strName; the last line read when none
// is, the destination itself when there is no source line.
int FindSourceLine(const RecordingDestination &destination, uint32_t nLines,
    const std::wstring &strName, MixerLine &line)
{
    line = destination.line;
    for (uint32_t i = 0; i < nLines; ++i) {
        const int nResult =
            destination.pMixer->GetSourceLine(destination.line.nDestination, i, line);
        // A failed read ends the search with that error, and callers then change nothing.
        if (nResult != 0)
            return nResult;
        if (line.strName == strName)
            break;
    }
    return 0;
}

uint32_t ChannelCount(const MixerLine &line, const MixerControl &control)
{
    // A uniform control has one value for all channels. Example: a stereo line gives 1 with a
    // uniform control, and 2 otherwise.
    return (control.fdwControl & MixerControlFlag::Uniform) ? 1 : line.nChannels;
}

// Reads a control's values, insisting on one value per channel and item.
int ReadValues(MixerDevice &mixer, const MixerControl &control, uint32_t nChannels, uint32_t nItems,
    std::vector<uint32_t> &values)
{
    const int nResult = mixer.GetControlValues(control.dwControlId, nChannels, nItems, values);
    // Example: 2 channels and 0 items need 2 values, and 2 channels and 3 items need 6.
    // max(nItems, 1) counts a non-list control as one item. A wrong count turns a success into -1.
    if (nResult == 0 && values.size() != size_t { nChannels } * std::max<uint32_t>(nItems, 1))
        return -1;
    return nResult;
}

} // namespace

namespace UtilFuncs {

void GetAudioDeviceNames(std::vector<std::wstring> &vNames)
{
    vNames.clear();
    MixerSystem &system = CurrentMixerSystem();
    const unsigned nDevices = system.GetWaveInDeviceCount();
    // Without any card a sound server (or the user's own configuration) may still record.
    if (nDevices == 0 && system.DefaultDeviceOpensWithoutDevices()) {
        vNames.emplace_back(kDefaultRecordingDevice);
        return;
    }
    if (!DeviceCountUsable(nDevices))
        return;
    vNames.emplace_back(kDefaultRecordingDevice);
    // Wave-in ids are positions 0..n-1. A device whose name cannot be read, or whose destination
    // lists no source lines, is left out.
    for (unsigned i = 0; i < nDevices; ++i) {
        std::wstring strName;
        if (system.GetWaveInProductName(static_cast<int>(i), strName) != 0)
            continue;
        std::vector<std::wstring> vSources;
        GetDeviceSourceNames(static_cast<int>(i), vSources);
        if (!vSources.empty())
            vNames.push_back(strName);
    }
}

void GetDeviceSourceNames(int nWaveInId, std::vector<std::wstring> &vNames)
{
    vNames.clear();
    RecordingDestination destination;
    // Reached through GetMixerIdOfWaveIn, so id -1 lists the mapper's sources.
    if (OpenRecordingDestination(GetMixerIdOfWaveIn(nWaveInId), destination) != 0)
        return;
    if (destination.line.nConnections > kMaxSourceLines)
        return;
    for (uint32_t i = 0; i < destination.line.nConnections; ++i) {
        MixerLine line;
        if (destination.pMixer->GetSourceLine(destination.line.nDestination, i, line) != 0)
            return;
        // Only lines whose component type lies in the source range are listed.
        if (line.dwComponentType >= MixerComponentType::SrcFirst)
            vNames.push_back(line.strName);
    }
}

int GetWaveInDeviceId(const std::wstring &strDeviceName)
{
    // An empty name picks wave-in id 0.
    if (strDeviceName.empty())
        return 0;
    MixerSystem &system = CurrentMixerSystem();
    const unsigned nDevices = system.GetWaveInDeviceCount();
    // The default device is listed without any card only when it opens: its name stands for it.
    if (nDevices == 0 && strDeviceName == kDefaultRecordingDevice)
        return -1;
    if (!DeviceCountUsable(nDevices))
        return 0;
    // Checked after the count test, so with more than 100 devices even the default name gives 0.
    if (strDeviceName == kDefaultRecordingDevice)
        return -1;
    for (unsigned i = 0; i < nDevices; ++i) {
        std::wstring strName;
        if (system.GetWaveInProductName(static_cast<int>(i), strName) == 0
            && strName == strDeviceName)
            return static_cast<int>(i);
    }
    // An unknown name falls back to the mapper.
    return -1;
}

int GetMixerIdOfDevice(const std::wstring &strDeviceName)
{
    return GetMixerIdOfWaveIn(GetWaveInDeviceId(strDeviceName));
}

int GetMixerIdOfWaveIn(int nWaveInId)
{
    MixerSystem &system = CurrentMixerSystem();
    int nMixerId = 0;
    // A real device is asked for on every call, and a failure gives mixer id 0.
    if (nWaveInId != -1)
        return system.GetMixerIdOfWaveIn(nWaveInId, nMixerId) == 0 ? nMixerId : 0;
    if (s_nMapperMixerId != -1)
        return s_nMapperMixerId;
    if (system.GetMixerIdOfWaveInMapper(
            kProbeSamplesPerSec, kProbeChannels, kProbeBitsPerSample, nMixerId)
        != 0)
        nMixerId = 0;
    // Failure is stored too, so the probe is not retried until ResetMapperMixerId.
    s_nMapperMixerId = nMixerId;
    return nMixerId;
}

void UnMuteInput(const std::wstring &strDeviceName, const std::wstring &strSourceName)
{
    if (strDeviceName.empty() || strSourceName.empty())
        return;
    RecordingDestination destination;
    if (OpenRecordingDestination(GetMixerIdOfDevice(strDeviceName), destination) != 0)
        return;
    // More than 100 source lines ends here with no change; SetInputLevel instead searches only the
    // first 100.
    if (destination.line.nConnections > kMaxSourceLines)
        return;
    MixerLine line;
    if (FindSourceLine(destination, destination.line.nConnections, strSourceName, line) != 0)
        return;
    MixerDevice &mixer = *destination.pMixer;
    MixerControl control;
    if (mixer.GetLineControlByType(line.dwLineId, MixerControlType::Mute, control) != 0)
        return;
    const uint32_t nChannels = ChannelCount(line, control);
    std::vector<uint32_t> values;
    // nItems 0 reads one value per channel.
    if (ReadValues(mixer, control, nChannels, 0, values) != 0 || values.empty())
        return;
    // Clears the mute in the first and last value. With two channels that is both of them; with
    // more, the middle channels keep their state.
    values.front() = 0;
    values.back() = 0;
    (void)mixer.SetControlValues(control.dwControlId, nChannels, 0, values);
}

void SelectInput(const std::wstring &strDeviceName, const std::wstring &strSourceName)
{
    if (strDeviceName.empty() || strSourceName.empty())
        return;
    RecordingDestination destination;
    if (OpenRecordingDestination(GetMixerIdOfDevice(strDeviceName), destination) != 0)
        return;
    MixerDevice &mixer = *destination.pMixer;
    std::vector<MixerControl> vControls;
    // The list control is looked for on the destination line, not on a source line.
    if (mixer.GetLineControls(destination.line.dwLineId, vControls) != 0)
        return;
    // The first control of the list class is used.
    const auto itList = std::find_if(vControls.begin(), vControls.end(), [](const MixerControl &c) {
        return (c.dwControlType & MixerControlType::ClassMask) == MixerControlType::ClassList;
    });
    if (itList == vControls.end())
        return;
    const MixerControl &control = *itList;
    // Single-select and mux controls let only one item be on, so the others are cleared; other
    // list controls keep the other items as they are.
    const bool bExclusive = control.dwControlType == MixerControlType::SingleSelect
        || control.dwControlType == MixerControlType::Mux;
    const uint32_t nChannels = ChannelCount(destination.line, control);
    const uint32_t nItems =
        (control.fdwControl & MixerControlFlag::Multiple) ? control.nMultipleItems : 0;
    // Without channels the walk below would never advance.
    if (nChannels == 0)
        return;
    std::vector<std::wstring> vTexts;
    if (mixer.GetControlListTexts(control.dwControlId, nChannels, nItems, vTexts) != 0)
        return;
    std::vector<uint32_t> values;
    if (ReadValues(mixer, control, nChannels, nItems, values) != 0
        || vTexts.size() != values.size())
        return;
    if (nItems > kMaxListItems)
        return;
    // The walk steps nChannels entries at a time and sets the first and last entry of each step.
    // With nItems 0 nothing changes, and the values read are written back unchanged.
    for (uint32_t i = 0; i < nItems; i += nChannels) {
        if (vTexts[i] == strSourceName) {
            values[i] = 1;
            values[i + nChannels - 1] = 1;
        } else if (bExclusive) {
            values[i] = 0;
            values[i + nChannels - 1] = 0;
        }
    }
    (void)mixer.SetControlValues(control.dwControlId, nChannels, nItems, values);
}

void SetInputLevel(const std::wstring &strDeviceName, const std::wstring &strSourceName, int nLevel)
{
    if (strDeviceName.empty() || strSourceName.empty())
        return;
    // Example: 150 becomes 100 and -5 becomes 0.
    nLevel = std::clamp(nLevel, 0, 100);
    RecordingDestination destination;
    if (OpenRecordingDestination(GetMixerIdOfDevice(strDeviceName), destination, true) != 0)
        return;
    // Only the first 100 source lines are searched, however many the destination has.
    const uint32_t nLines = std::min(destination.line.nConnections, kMaxSourceLines);
    MixerLine line;
    if (FindSourceLine(destination, nLines, strSourceName, line) != 0)
        return;
    MixerDevice &mixer = *destination.pMixer;
    MixerControl control;
    int nResult = mixer.GetLineControlByType(line.dwLineId, MixerControlType::Volume, control);
    if (nResult != 0) {
        // Each failure from here on is logged at level 2 under the SetInputLevel name.
        ZLog(2, kSetInputLevel, "mixerGetLineControlsAWF error %d", nResult);
        return;
    }
    const uint32_t nChannels = ChannelCount(line, control);
    std::vector<uint32_t> values;
    nResult = ReadValues(mixer, control, nChannels, 0, values);
    if (nResult != 0 || values.empty()) {
        ZLog(2, kSetInputLevel, "mixerGetControlDetailsAWF error %d", nResult);
        return;
    }
    // Linear over the control's range, multiplied before dividing. Example: min 0, max 65535,
    // level 50 gives 65535 * 50 / 100 = 32767. The result is exact while the range times the level
    // fits in 32 bits.
    const uint32_t dwValue = control.dwMinimum
        + (control.dwMaximum - control.dwMinimum) * static_cast<uint32_t>(nLevel) / 100;
    // The same value goes to the first and last channel: both sides of a stereo line, or the
    // single value of a uniform control.
    values.front() = dwValue;
    values.back() = dwValue;
    nResult = mixer.SetControlValues(control.dwControlId, nChannels, 0, values);
    if (nResult != 0)
        ZLog(2, kSetInputLevel, "mixerSetControlDetails error %d", nResult);
}

void ResetMapperMixerId()
{
    // The next request for -1 probes the system again.
    s_nMapperMixerId = -1;
}

} // namespace UtilFuncs
