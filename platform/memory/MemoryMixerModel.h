#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The state of the in-memory mixer system: plain data that tests build and inspect.

struct MemoryMixerControl
{
    uint32_t dwControlType = 0;
    uint32_t fdwControl = 0;
    uint32_t nMultipleItems = 0;
    uint32_t dwMinimum = 0;
    uint32_t dwMaximum = 0;
    // channels × items entries (items counted as 1 for a control without items); a read or write
    // of any other number of entries fails.
    std::vector<uint32_t> vValues;
    std::vector<std::wstring> vTexts; // list item texts, as many as vValues
};

struct MemoryMixerLine
{
    std::wstring strName;
    uint32_t dwComponentType = 0;
    uint32_t nChannels = 1;
    std::vector<MemoryMixerControl> vControls;
    bool bQueryFails = false; // asking for this source line fails
};

struct MemoryMixer
{
    bool bHasRecordingDestination = true;
    MemoryMixerLine destination;
    std::vector<MemoryMixerLine> vSources;
};

struct MemoryWaveInDevice
{
    std::wstring strProductName;
    bool bCapsFail = false; // reading the device's name fails
    int nMixerId = -1; // its mixer; below 0 the look-up fails
};

struct MemoryMixerModel
{
    std::vector<MemoryWaveInDevice> vWaveInDevices;
    std::map<int, MemoryMixer> mapMixers; // by mixer id; opening any other id fails
    int nMapperMixerId = -1; // behind the wave-in mapper; below 0 the probe fails
    bool bDefaultDeviceWithoutDevices = false; // the default device opens with no device counted

    // What the program did.
    int nMapperProbes = 0; // times the default recording device was opened
    unsigned nProbeSamplesPerSec = 0;
    unsigned nProbeChannels = 0;
    unsigned nProbeBitsPerSample = 0;
    int nMixerOpens = 0; // mixers opened in all
    int nOpenMixers = 0; // mixers open now
    int nValueWrites = 0; // successful writes of control values
};
