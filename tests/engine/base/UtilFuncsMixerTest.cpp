/*
 * Tests the mixer helpers against an in-memory mixer system. The fixture installs
 * MemoryMixerSystem through MixerSystemOverride, so every helper call here reads and writes the
 * MemoryMixerModel. The tests fill that model with wave-in devices, mixers, lines and control
 * values, then inspect its values and counters. Builder functions make controls, stereo source
 * lines and recording mixers, and each device added names a mixer id. The cases cover listing
 * devices and sources within the 1 to 100 limits, mapping names to ids, the single mapper lookup,
 * and the values written by UnMuteInput, SetInputLevel and SelectInput.
 */
#include "engine/base/UtilFuncsMixer.h"

#include "platform/audio/MixerSystemOverride.h"
#include "platform/memory/MemoryMixerSystem.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Listed first and mapped to device id -1.
const std::wstring kDefaultDevice = L"Default Recording Device";
constexpr uint32_t kMicrophone = 0x1003; // a source line's component type
constexpr uint32_t kNotASource = 8; // a component type below the sources

// A 0-to-1 mute switch; vValues holds one value per channel, or one value when fdwControl has
// Uniform.
MemoryMixerControl Mute(std::vector<uint32_t> vValues, uint32_t fdwControl = 0)
{
    MemoryMixerControl control;
    control.dwControlType = MixerControlType::Mute;
    control.fdwControl = fdwControl;
    control.dwMaximum = 1;
    control.vValues = std::move(vValues);
    return control;
}

// A fader over dwMinimum..dwMaximum with one starting value per channel, or one value when the
// control is uniform.
MemoryMixerControl Volume(
    uint32_t dwMinimum, uint32_t dwMaximum, std::vector<uint32_t> vValues, uint32_t fdwControl = 0)
{
    MemoryMixerControl control;
    control.dwControlType = MixerControlType::Volume;
    control.fdwControl = fdwControl;
    control.dwMinimum = dwMinimum;
    control.dwMaximum = dwMaximum;
    control.vValues = std::move(vValues);
    return control;
}

// A uniform list control with one entry per item.
MemoryMixerControl List(
    uint32_t dwControlType, std::vector<std::wstring> vTexts, std::vector<uint32_t> vValues)
{
    MemoryMixerControl control;
    control.dwControlType = dwControlType;
    control.fdwControl = MixerControlFlag::Uniform | MixerControlFlag::Multiple;
    // The item count follows the texts; every caller passes one value per text.
    control.nMultipleItems = static_cast<uint32_t>(vTexts.size());
    control.dwMaximum = 1;
    control.vTexts = std::move(vTexts);
    control.vValues = std::move(vValues);
    return control;
}

// A stereo source line with a mute switch and a volume fader per channel.
MemoryMixerLine Source(const std::wstring &strName, uint32_t dwComponentType = kMicrophone)
{
    MemoryMixerLine line;
    line.strName = strName;
    line.dwComponentType = dwComponentType;
    line.nChannels = 2;
    // Muted (1) and at volume 0 on both channels, so any unmute or level write shows up as a
    // change.
    line.vControls = { Mute({ 1, 1 }), Volume(0, 65535, { 0, 0 }) };
    return line;
}

// A stereo wave-in destination with no controls of its own, holding the given source lines.
MemoryMixer Mixer(std::vector<MemoryMixerLine> vSources)
{
    MemoryMixer mixer;
    mixer.destination.strName = L"Recording Control";
    mixer.destination.dwComponentType = MixerComponentType::DstWaveIn;
    mixer.destination.nChannels = 2;
    mixer.vSources = std::move(vSources);
    return mixer;
}

MemoryMixer MixerWithLines(int nLines)
{
    std::vector<MemoryMixerLine> vSources;
    for (int i = 0; i < nLines; ++i)
        vSources.push_back(Source(L"Line " + std::to_wstring(i)));
    return Mixer(std::move(vSources));
}

std::vector<std::wstring> ItemTexts(int nItems)
{
    std::vector<std::wstring> vTexts;
    for (int i = 0; i < nItems; ++i)
        vTexts.push_back(L"Item " + std::to_wstring(i));
    return vTexts;
}

// Names a parameterised case after its row.
struct RowName
{
    template <class TRow> std::string operator()(const ::testing::TestParamInfo<TRow> &row) const
    {
        return row.param.pszName;
    }
};

class UtilFuncsMixerTest : public ::testing::Test
{
protected:
    // The mapper mixer id is kept after its first lookup, so it is reset here to stop one test's
    // lookup leaking into another.
    void SetUp() override { UtilFuncs::ResetMapperMixerId(); }
    void TearDown() override
    {
        // A helper that opens a mixer and does not close it fails whichever test called it.
        EXPECT_EQ(Model().nOpenMixers, 0) << "a mixer was left open";
        UtilFuncs::ResetMapperMixerId();
    }

    MemoryMixerModel &Model() { return m_system.Model(); }
    // Devices get ids in the order they are added, the first being 0. bCapsFail makes reading that
    // device's capabilities fail, and nMixerId -1 gives a device with no mixer.
    void AddDevice(const std::wstring &strName, int nMixerId, bool bCapsFail = false)
    {
        Model().vWaveInDevices.push_back({ strName, bCapsFail, nMixerId });
    }
    // The values of a control of mixer 0: source nLine's, or the destination's for -1.
    std::vector<uint32_t> Values(int nLine, size_t nControl)
    {
        // Only mixer 0 is read, so tests that check values build their lines there.
        MemoryMixer &mixer = Model().mapMixers.at(0);
        const MemoryMixerLine &line =
            nLine < 0 ? mixer.destination : mixer.vSources.at(static_cast<size_t>(nLine));
        return line.vControls.at(nControl).vValues;
    }

    MemoryMixerSystem m_system;
    MixerSystemOverride m_override { m_system };
};

struct DeviceCountCase
{
    const char *pszName;
    int nDevices;
    size_t nListed; // names listed, "Default Recording Device" included
    int nIdOfLastCard; // what the last card's name maps to
    // What the default device's name maps to.
    int nIdOfDefault;
    bool bDefaultOpensAlone = false; // the default device opens without any device counted
};

void PrintTo(const DeviceCountCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class DeviceCount : public UtilFuncsMixerTest, public ::testing::WithParamInterface<DeviceCountCase>
{ };

TEST_P(DeviceCount, ListsDevicesOnlyForOneToHundred)
{
    const DeviceCountCase &row = GetParam();
    // Every card points at mixer 0, which has one source, so the device count alone decides what
    // is listed.
    Model().mapMixers[0] = Mixer({ Source(L"Mic") });
    Model().bDefaultDeviceWithoutDevices = row.bDefaultOpensAlone;
    for (int i = 0; i < row.nDevices; ++i)
        AddDevice(L"Card " + std::to_wstring(i), 0);

    // The stale entry must be replaced, whatever the call lists.
    std::vector<std::wstring> vNames { L"stale" };
    UtilFuncs::GetAudioDeviceNames(vNames);

    ASSERT_EQ(vNames.size(), row.nListed);
    if (!vNames.empty()) {
        EXPECT_EQ(vNames.front(), kDefaultDevice);
    }
    if (vNames.size() > 1) {
        EXPECT_EQ(vNames.back(), L"Card " + std::to_wstring(row.nDevices - 1));
    }
    const std::wstring strLastCard = L"Card " + std::to_wstring(std::max(row.nDevices - 1, 0));
    // With no devices the name is "Card 0", which names no device.
    EXPECT_EQ(UtilFuncs::GetWaveInDeviceId(strLastCard), row.nIdOfLastCard);
    EXPECT_EQ(UtilFuncs::GetWaveInDeviceId(kDefaultDevice), row.nIdOfDefault);
}

// With 101 devices nothing is listed, and both the last card's name and the default's map to 0
// rather than to an id or to -1.
INSTANTIATE_TEST_SUITE_P(UtilFuncsMixer, DeviceCount,
    // The default device's name stands for it even without devices; it is listed then only when
    // it opens (a sound server).
    ::testing::Values(DeviceCountCase { "None", 0, 0, 0, -1 },
        DeviceCountCase { "NoneButTheDefaultOpens", 0, 1, 0, -1, true },
        DeviceCountCase { "One", 1, 2, 0, -1 }, DeviceCountCase { "Hundred", 100, 101, 99, -1 },
        DeviceCountCase { "HundredAndOne", 101, 0, 0, 0, true }),
    RowName {});

TEST_F(UtilFuncsMixerTest, ListsOnlyDevicesWithReadableNamesAndOneToHundredSourceLines)
{
    Model().mapMixers[1] = Mixer({ Source(L"Mic"), Source(L"Line In") });
    Model().mapMixers[2] = Mixer({});
    Model().mapMixers[3] = MixerWithLines(101);
    Model().mapMixers[4] = MixerWithLines(100);
    Model().mapMixers[5] = Mixer({ Source(L"Mic") });
    Model().mapMixers[5].bHasRecordingDestination = false;
    Model().mapMixers[6] = Mixer({ Source(L"Aux", kNotASource) });
    AddDevice(L"Two Lines", 1);
    AddDevice(L"No Lines", 2);
    AddDevice(L"Too Many Lines", 3);
    AddDevice(L"Hundred Lines", 4);
    AddDevice(L"Unreadable", 1, true);
    AddDevice(L"No Recording Destination", 5);
    AddDevice(L"No Mixer", -1); // falls back to mixer 0, which does not exist
    AddDevice(L"No Source Type", 6);

    // Only Two Lines and Hundred Lines are kept. Mixer 2 has no sources, mixer 3 has 101, mixer 5
    // has no recording destination, the missing mixer 0 backs No Mixer, mixer 6's only line is not
    // a source type, and Unreadable fails its capabilities.
    std::vector<std::wstring> vNames;
    UtilFuncs::GetAudioDeviceNames(vNames);

    EXPECT_EQ(
        vNames, (std::vector<std::wstring> { kDefaultDevice, L"Two Lines", L"Hundred Lines" }));
}

TEST_F(UtilFuncsMixerTest, SourceNamesSkipNonSourcesAndEndAtAFailedLine)
{
    MemoryMixerLine broken = Source(L"Broken");
    // Reading this line fails, so listing stops here and CD is never reached, while the non-source
    // Aux is skipped and listing goes on.
    broken.bQueryFails = true;
    Model().mapMixers[7] = Mixer(
        { Source(L"Mic"), Source(L"Aux", kNotASource), Source(L"Line In"), broken, Source(L"CD") });
    AddDevice(L"Card", 7);

    std::vector<std::wstring> vNames { L"stale" };
    // Device 0 is the first added, whose mixer is 7.
    UtilFuncs::GetDeviceSourceNames(0, vNames);

    EXPECT_EQ(vNames, (std::vector<std::wstring> { L"Mic", L"Line In" }));
}

TEST_F(UtilFuncsMixerTest, SourceNamesStopBeyondHundredLines)
{
    Model().mapMixers[0] = MixerWithLines(100);
    Model().mapMixers[1] = MixerWithLines(101);
    AddDevice(L"Hundred", 0);
    AddDevice(L"Hundred and one", 1);

    std::vector<std::wstring> vNames;
    UtilFuncs::GetDeviceSourceNames(0, vNames);
    EXPECT_EQ(vNames.size(), 100u);
    // With 101 lines the list comes back empty rather than cut to 100.
    UtilFuncs::GetDeviceSourceNames(1, vNames);
    EXPECT_TRUE(vNames.empty());
}

TEST_F(UtilFuncsMixerTest, DeviceNamesMapToTheFirstReadableExactMatch)
{
    AddDevice(L"Card A", 0, true);
    AddDevice(L"Card A", 0);
    AddDevice(L"USB Mic", 0);
    AddDevice(L"USB Mic", 0);

    // The first "Card A" fails its capabilities, so the name maps to the second, id 1. Of the two
    // "USB Mic" devices the first, id 2, wins. Matching is exact, so a different case or a
    // trailing space gives -1, and an empty name gives 0.
    const struct
    {
        std::wstring strName;
        int nId;
    } rows[] = {
        { L"", 0 },
        { kDefaultDevice, -1 },
        { L"Card A", 1 },
        { L"USB Mic", 2 },
        { L"usb mic", -1 },
        { L"USB Mic ", -1 },
        { L"Unknown", -1 },
    };
    for (const auto &row : rows)
        EXPECT_EQ(UtilFuncs::GetWaveInDeviceId(row.strName), row.nId) << '"' << row.strName << '"';
}

TEST_F(UtilFuncsMixerTest, MixerIdOfAWaveInDeviceIsZeroWhenUnknown)
{
    AddDevice(L"Card A", 5);
    AddDevice(L"Card B", -1);

    // A device whose mixer is -1 and an index past the end both give 0, and neither lookup probes
    // the mapper.
    EXPECT_EQ(UtilFuncs::GetMixerIdOfWaveIn(0), 5);
    EXPECT_EQ(UtilFuncs::GetMixerIdOfWaveIn(1), 0);
    EXPECT_EQ(UtilFuncs::GetMixerIdOfWaveIn(2), 0);
    EXPECT_EQ(UtilFuncs::GetMixerIdOfDevice(L"Card A"), 5);
    EXPECT_EQ(Model().nMapperProbes, 0);
}

TEST_F(UtilFuncsMixerTest, MapperMixerIdIsLookedUpOnceInTheTrackFormat)
{
    AddDevice(L"Card", 5);
    Model().nMapperMixerId = 3;

    // Index -1 asks for the mapper's mixer through one probe in 44100 Hz, 2-channel, 16-bit
    // format. The first answer, 3, is kept, so the later change to 4 is never seen, and both the
    // default name and unknown names use 3 too.
    EXPECT_EQ(UtilFuncs::GetMixerIdOfWaveIn(-1), 3);
    Model().nMapperMixerId = 4;
    EXPECT_EQ(UtilFuncs::GetMixerIdOfWaveIn(-1), 3);
    EXPECT_EQ(UtilFuncs::GetMixerIdOfDevice(kDefaultDevice), 3);
    EXPECT_EQ(UtilFuncs::GetMixerIdOfDevice(L"Unknown"), 3);

    EXPECT_EQ(Model().nMapperProbes, 1);
    EXPECT_EQ(Model().nProbeSamplesPerSec, 44100u);
    EXPECT_EQ(Model().nProbeChannels, 2u);
    EXPECT_EQ(Model().nProbeBitsPerSample, 16u);
}

TEST_F(UtilFuncsMixerTest, FailedMapperLookUpKeepsZero)
{
    Model().nMapperMixerId = -1;
    // A failed probe leaves the kept id at 0 and is not repeated, even once the model would answer
    // 3.
    EXPECT_EQ(UtilFuncs::GetMixerIdOfWaveIn(-1), 0);
    Model().nMapperMixerId = 3;
    EXPECT_EQ(UtilFuncs::GetMixerIdOfWaveIn(-1), 0);
    EXPECT_EQ(Model().nMapperProbes, 1);
}

struct LevelCase
{
    const char *pszName;
    int nLevel;
    uint32_t dwMinimum;
    uint32_t dwMaximum;
    uint32_t dwExpected;
};

void PrintTo(const LevelCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class InputLevel : public UtilFuncsMixerTest, public ::testing::WithParamInterface<LevelCase>
{ };

TEST_P(InputLevel, SetsFirstAndLastChannel)
{
    const LevelCase &row = GetParam();
    MemoryMixerLine line = Source(L"Line In");
    // Only Line In's fader gets the row's range and a starting value of 9; Mic stays at 0 to show
    // that other lines are left alone.
    line.vControls[1] = Volume(row.dwMinimum, row.dwMaximum, { 9, 9 });
    Model().mapMixers[0] = Mixer({ Source(L"Mic"), line });
    AddDevice(L"Card", 0);

    UtilFuncs::SetInputLevel(L"Card", L"Line In", row.nLevel);

    EXPECT_EQ(Values(1, 1), (std::vector<uint32_t> { row.dwExpected, row.dwExpected }));
    EXPECT_EQ(Values(0, 1), (std::vector<uint32_t> { 0, 0 }));
}

// The rows fit min + (max - min) * level / 100, truncated, with the level clamped to 0..100. So 50
// of 0..65535 gives 32767, 25 of 1000..2000 gives 1250, 50 of 0..63 gives 31, 150 gives the
// maximum and -5 gives the minimum.
INSTANTIATE_TEST_SUITE_P(UtilFuncsMixer, InputLevel,
    ::testing::Values(LevelCase { "HalfOfFullRangeTruncates", 50, 0, 65535, 32767 },
        LevelCase { "FullLevel", 100, 0, 65535, 65535 },
        LevelCase { "AboveHundredGivesUpperBound", 150, 0, 65535, 65535 },
        LevelCase { "BelowZeroGivesLowerBound", -5, 100, 200, 100 },
        LevelCase { "QuarterOfOffsetRange", 25, 1000, 2000, 1250 },
        LevelCase { "HalfOfSmallRangeTruncates", 50, 0, 63, 31 }),
    RowName {});

TEST_F(UtilFuncsMixerTest, OnlyFirstAndLastChannelChangeAndUniformControlsHaveOne)
{
    MemoryMixerLine surround = Source(L"Surround");
    surround.nChannels = 3;
    surround.vControls = { Mute({ 1, 1, 1 }), Volume(0, 10, { 5, 5, 5 }) };
    MemoryMixerLine joined = Source(L"Joined");
    joined.vControls = { Mute({ 1 }, MixerControlFlag::Uniform),
        Volume(0, 10, { 5 }, MixerControlFlag::Uniform) };
    Model().mapMixers[0] = Mixer({ surround, joined });
    AddDevice(L"Card", 0);

    UtilFuncs::UnMuteInput(L"Card", L"Surround");
    UtilFuncs::SetInputLevel(L"Card", L"Surround", 100);
    UtilFuncs::UnMuteInput(L"Card", L"Joined");
    UtilFuncs::SetInputLevel(L"Card", L"Joined", 0);

    // On the three-channel line only the first and last values change, so the middle channel keeps
    // mute 1 and volume 5. The uniform controls hold a single value, and that value is written.
    EXPECT_EQ(Values(0, 0), (std::vector<uint32_t> { 0, 1, 0 }));
    EXPECT_EQ(Values(0, 1), (std::vector<uint32_t> { 10, 5, 10 }));
    EXPECT_EQ(Values(1, 0), (std::vector<uint32_t> { 0 }));
    EXPECT_EQ(Values(1, 1), (std::vector<uint32_t> { 0 }));
}

TEST_F(UtilFuncsMixerTest, UnMuteFindsTheExactNameElseTheLastLine)
{
    Model().mapMixers[0] = Mixer({ Source(L"Mic"), Source(L"Line In"), Source(L"CD") });
    AddDevice(L"Card", 0);

    // Only the matching line's mute changes; CD, the last line, stays muted.
    UtilFuncs::UnMuteInput(L"Card", L"Line In");
    EXPECT_EQ(Values(1, 0), (std::vector<uint32_t> { 0, 0 }));
    EXPECT_EQ(Values(2, 0), (std::vector<uint32_t> { 1, 1 }));

    // A name that differs only in case matches nothing, so the last line read is used.
    UtilFuncs::UnMuteInput(L"Card", L"mic");
    EXPECT_EQ(Values(0, 0), (std::vector<uint32_t> { 1, 1 }));
    EXPECT_EQ(Values(2, 0), (std::vector<uint32_t> { 0, 0 }));
}

TEST_F(UtilFuncsMixerTest, WithoutSourceLinesTheDestinationItselfIsUsed)
{
    Model().mapMixers[0] = Mixer({});
    Model().mapMixers[0].destination.vControls = { Mute({ 1, 1 }), Volume(0, 65535, { 0, 0 }) };
    AddDevice(L"Card", 0);

    // With no source lines the names are not matched, and the destination's own mute and fader
    // take the writes; level 50 gives 32767.
    UtilFuncs::UnMuteInput(L"Card", L"Mic");
    UtilFuncs::SetInputLevel(L"Card", L"Mic", 50);

    EXPECT_EQ(Values(-1, 0), (std::vector<uint32_t> { 0, 0 }));
    EXPECT_EQ(Values(-1, 1), (std::vector<uint32_t> { 32767, 32767 }));
}

TEST_F(UtilFuncsMixerTest, FailedLineQueryBeforeTheNameChangesNothing)
{
    MemoryMixerLine broken = Source(L"Broken");
    broken.bQueryFails = true;
    Model().mapMixers[0] = Mixer({ Source(L"Mic"), broken, Source(L"Line In") });
    AddDevice(L"Card", 0);

    // The failed query on the line before Line In stops the search, so neither call writes
    // anything.
    UtilFuncs::UnMuteInput(L"Card", L"Line In");
    UtilFuncs::SetInputLevel(L"Card", L"Line In", 50);

    EXPECT_EQ(Model().nValueWrites, 0);
    EXPECT_EQ(Values(2, 0), (std::vector<uint32_t> { 1, 1 }));
}

TEST_F(UtilFuncsMixerTest, EmptyNamesOpenNoMixer)
{
    Model().mapMixers[0] = Mixer({ Source(L"Mic") });
    AddDevice(L"Card", 0);

    // An empty device or source name makes all three helpers return before any mixer is opened.
    for (const auto &[strDevice, strSource] :
        { std::pair<std::wstring, std::wstring> { L"", L"Mic" },
            std::pair<std::wstring, std::wstring> { L"Card", L"" } }) {
        UtilFuncs::UnMuteInput(strDevice, strSource);
        UtilFuncs::SelectInput(strDevice, strSource);
        UtilFuncs::SetInputLevel(strDevice, strSource, 50);
    }
    EXPECT_EQ(Model().nMixerOpens, 0);
}

TEST_F(UtilFuncsMixerTest, BeyondHundredLinesUnMuteDoesNothingAndLevelSeesTheFirstHundred)
{
    Model().mapMixers[0] = MixerWithLines(101);
    AddDevice(L"Card", 0);

    UtilFuncs::UnMuteInput(L"Card", L"Line 0");
    EXPECT_EQ(Model().nValueWrites, 0);

    UtilFuncs::SetInputLevel(L"Card", L"Line 100", 100);
    EXPECT_EQ(Values(99, 1), (std::vector<uint32_t> { 65535, 65535 }));
    EXPECT_EQ(Values(100, 1), (std::vector<uint32_t> { 0, 0 }));
}

struct SelectCase
{
    const char *pszName;
    uint32_t dwControlType;
    std::wstring strSource;
    std::vector<uint32_t> vBefore;
    std::vector<uint32_t> vAfter;
};

void PrintTo(const SelectCase &row, std::ostream *pStream)
{
    *pStream << row.pszName;
}

class SelectInputList : public UtilFuncsMixerTest, public ::testing::WithParamInterface<SelectCase>
{ };

TEST_P(SelectInputList, SetsTheNamedItem)
{
    const SelectCase &row = GetParam();
    Model().mapMixers[0] = Mixer({ Source(L"Mic") });
    Model().mapMixers[0].destination.vControls = { List(
        row.dwControlType, { L"Mic", L"Line In", L"Stereo Mix" }, row.vBefore) };
    AddDevice(L"Card", 0);

    UtilFuncs::SelectInput(L"Card", row.strSource);

    EXPECT_EQ(Values(-1, 0), row.vAfter);
}

// Mux and single-select set the named item to 1 and every other item to 0, while multiple-select
// sets only the named item and keeps the rest. A name in a different case matches no item, so Mux
// clears all items and multiple-select changes nothing.
INSTANTIATE_TEST_SUITE_P(UtilFuncsMixer, SelectInputList,
    ::testing::Values(SelectCase { "MuxSelectsOnlyTheNamedItem", MixerControlType::Mux,
                          L"Stereo Mix", { 1, 1, 0 }, { 0, 0, 1 } },
        SelectCase { "SingleSelectSelectsOnlyTheNamedItem", MixerControlType::SingleSelect,
            L"Line In", { 1, 0, 0 }, { 0, 1, 0 } },
        SelectCase { "MultipleSelectKeepsTheOthers", MixerControlType::MultipleSelect,
            L"Stereo Mix", { 1, 0, 0 }, { 1, 0, 1 } },
        SelectCase { "MuxWithNameInOtherCaseClearsAll", MixerControlType::Mux, L"stereo mix",
            { 0, 0, 1 }, { 0, 0, 0 } },
        SelectCase { "MultipleSelectWithNameInOtherCaseKeepsAll", MixerControlType::MultipleSelect,
            L"stereo mix", { 1, 0, 1 }, { 1, 0, 1 } }),
    RowName {});

TEST_F(UtilFuncsMixerTest, SelectUsesTheFirstListControlOfTheDestination)
{
    Model().mapMixers[0] = Mixer({ Source(L"Mic") });
    Model().mapMixers[0].destination.vControls = { Volume(0, 65535, { 7, 7 }),
        List(MixerControlType::MultipleSelect, { L"Mic", L"CD" }, { 0, 0 }),
        List(MixerControlType::Mux, { L"Mic", L"CD" }, { 0, 1 }) };
    AddDevice(L"Card", 0);

    // The first list control after the fader is the multiple-select one, so Mic is set there, and
    // the later Mux keeps its 0,1.
    UtilFuncs::SelectInput(L"Card", L"Mic");

    EXPECT_EQ(Values(-1, 0), (std::vector<uint32_t> { 7, 7 }));
    EXPECT_EQ(Values(-1, 1), (std::vector<uint32_t> { 1, 0 }));
    EXPECT_EQ(Values(-1, 2), (std::vector<uint32_t> { 0, 1 }));
}

TEST_F(UtilFuncsMixerTest, SelectLeavesListsBeyondHundredItems)
{
    Model().mapMixers[0] = Mixer({ Source(L"Mic") });
    Model().mapMixers[1] = Mixer({ Source(L"Mic") });
    Model().mapMixers[0].destination.vControls = { List(
        MixerControlType::Mux, ItemTexts(100), std::vector<uint32_t>(100, 0)) };
    Model().mapMixers[1].destination.vControls = { List(
        MixerControlType::Mux, ItemTexts(101), std::vector<uint32_t>(101, 0)) };
    AddDevice(L"Hundred", 0);
    AddDevice(L"Hundred and one", 1);

    // The 100-item list gets Item 99 selected, while the 101-item list is left untouched.
    UtilFuncs::SelectInput(L"Hundred", L"Item 99");
    UtilFuncs::SelectInput(L"Hundred and one", L"Item 99");

    EXPECT_EQ(Model().mapMixers[0].destination.vControls[0].vValues[99], 1u);
    EXPECT_EQ(Model().mapMixers[1].destination.vControls[0].vValues, std::vector<uint32_t>(101, 0));
}

TEST_F(UtilFuncsMixerTest, SelectWithoutListControlWritesNothing)
{
    Model().mapMixers[0] = Mixer({ Source(L"Mic") });
    Model().mapMixers[0].destination.vControls = { Volume(0, 65535, { 7, 7 }) };
    AddDevice(L"Card", 0);

    // With no list control on the destination, SelectInput writes no value.
    UtilFuncs::SelectInput(L"Card", L"Mic");

    EXPECT_EQ(Model().nValueWrites, 0);
}

} // namespace
