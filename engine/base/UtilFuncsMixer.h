#pragma once

#include <string>
#include <vector>

// The recording devices, their source lines and their mixers, named as the user sees them and
// looked up again on every call. A failed step ends a function quietly and leaves the mixer as it
// was up to that step. User-interface thread only.
namespace UtilFuncs {

// "Default Recording Device", then every recording device that has source lines; empty when
// there are more than 100 devices, or none and the default device does not open either.
void GetAudioDeviceNames(std::vector<std::wstring> &vNames);
// The source lines of the device's recording destination; empty beyond 100 lines.
void GetDeviceSourceNames(int nWaveInId, std::vector<std::wstring> &vNames);
// -1 is the wave-in mapper (the default recording device), also when no device is counted.
[[nodiscard]] int GetWaveInDeviceId(const std::wstring &strDeviceName);
[[nodiscard]] int GetMixerIdOfDevice(const std::wstring &strDeviceName);
// For -1, the mapper's mixer id: looked up (opening the recording device) on the first request
// only, and kept, 0 when the look-up failed.
int GetMixerIdOfWaveIn(int nWaveInId);

void UnMuteInput(const std::wstring &strDeviceName, const std::wstring &strSourceName);
void SelectInput(const std::wstring &strDeviceName, const std::wstring &strSourceName);
// nLevel in percent, clamped to 0..100.
void SetInputLevel(
    const std::wstring &strDeviceName, const std::wstring &strSourceName, int nLevel);

// Forgets the mapper's mixer id, so that the next request looks it up again. For tests.
void ResetMapperMixerId();

} // namespace UtilFuncs
