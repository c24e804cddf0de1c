/*
 * Tests the ALSA mixer backend against the test control plugin, which is named through a user
 * configuration that the fixture rewrites for each model. The fixture opens two handles on the
 * same control device: the backend under test, and a raw ALSA control handle through which Raw
 * reads the plugin's element values directly. The helpers walk the backend's wave-in destination
 * line, find a source line by name, fetch one of its controls and read control values, so each
 * test sets values through the backend and then checks which plugin element changed and how.
 */
#include "platform/linux/AlsaMixerDevice.h"

#include "tests/platform/audio/AlsaTestConfig.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include <alsa/asoundlib.h>

namespace {

using AlsaTestConfig::kTestCtl;

// Deleter for std::unique_ptr so the fixture's raw control handle is closed with snd_ctl_close
// when reset or destroyed.
struct CtlCloser
{
    void operator()(snd_ctl_t *pCtl) const { snd_ctl_close(pCtl); }
};

// The ALSA mixer backend on the test plugin's mixer, by default a card whose capture elements
// are its inputs. The fixture keeps a control handle of its own open, through which it sets and
// checks the plugin's values independently of the backend.
class AlsaMixerDeviceTest : public ::testing::Test
{
protected:
    // Each test starts on the "elements" model; a test that needs the HDA model calls Open("hda")
    // again.
    void SetUp() override { Open("elements"); }

    void Open(const std::string &strModel)
    {
        // Both open handles are released before the configuration is rewritten and the device
        // reopened, so neither stays on the previous definition.
        m_pMixer.reset();
        m_pCtl.reset();
        AlsaTestConfig::WriteUserConfig(
            AlsaTestConfig::TestCtlDefinition(KORVANTEL_TEST_CTL_PLUGIN, strModel));
        snd_ctl_t *pCtl = nullptr;
        ASSERT_EQ(snd_ctl_open(&pCtl, kTestCtl, 0), 0);
        m_pCtl.reset(pCtl);
        ASSERT_EQ(OpenAlsaMixerDevice(kTestCtl, m_pMixer), 0);
        ASSERT_TRUE(m_pMixer);
    }

    // Lists the source lines of the wave-in destination by connection index, checking that each
    // one is a source component rather than a destination.
    [[nodiscard]] std::vector<std::wstring> SourceNames()
    {
        MixerLine destination;
        EXPECT_EQ(m_pMixer->GetLineByComponentType(MixerComponentType::DstWaveIn, destination), 0);
        std::vector<std::wstring> vNames;
        for (uint32_t i = 0; i < destination.nConnections; ++i) {
            MixerLine line;
            EXPECT_EQ(m_pMixer->GetSourceLine(destination.nDestination, i, line), 0);
            EXPECT_GE(line.dwComponentType, MixerComponentType::SrcFirst);
            vNames.push_back(line.strName);
        }
        return vNames;
    }

    // Reads an element by name through the fixture's own handle, bypassing the backend; "Input
    // Source" is the one enumerated element, and the integer getter also serves the boolean
    // switches.
    std::vector<long> Raw(const char *pszName, unsigned nCount)
    {
        snd_ctl_elem_value_t *pValue = nullptr;
        snd_ctl_elem_value_alloca(&pValue);
        snd_ctl_elem_value_set_interface(pValue, SND_CTL_ELEM_IFACE_MIXER);
        snd_ctl_elem_value_set_name(pValue, pszName);
        EXPECT_EQ(snd_ctl_elem_read(m_pCtl.get(), pValue), 0) << pszName;
        std::vector<long> vValues;
        for (unsigned i = 0; i < nCount; ++i) {
            vValues.push_back(std::string(pszName) == "Input Source"
                    ? snd_ctl_elem_value_get_enumerated(pValue, i)
                    : snd_ctl_elem_value_get_integer(pValue, i));
        }
        return vValues;
    }

    // A linear search by name; when no line matches, the test is marked failed but goes on with an
    // empty line.
    MixerLine Source(const std::wstring &strName)
    {
        MixerLine destination;
        EXPECT_EQ(m_pMixer->GetLineByComponentType(MixerComponentType::DstWaveIn, destination), 0);
        for (uint32_t i = 0; i < destination.nConnections; ++i) {
            MixerLine line;
            EXPECT_EQ(m_pMixer->GetSourceLine(destination.nDestination, i, line), 0);
            if (line.strName == strName)
                return line;
        }
        ADD_FAILURE() << "no source line named so";
        return {};
    }

    MixerControl ControlOf(const MixerLine &line, uint32_t dwControlType)
    {
        MixerControl control;
        EXPECT_EQ(m_pMixer->GetLineControlByType(line.dwLineId, dwControlType, control), 0);
        return control;
    }

    // The wave-in destination line's first control, or an empty control when the line has none.
    MixerControl Selector()
    {
        MixerLine destination;
        std::vector<MixerControl> vControls;
        EXPECT_EQ(m_pMixer->GetLineByComponentType(MixerComponentType::DstWaveIn, destination), 0);
        EXPECT_EQ(m_pMixer->GetLineControls(destination.dwLineId, vControls), 0);
        return vControls.empty() ? MixerControl {} : vControls.front();
    }

    // nItems stays 0 for per-channel controls; a multiple-item control such as the input selector
    // is read with its item count.
    std::vector<uint32_t> Values(
        const MixerControl &control, uint32_t nChannels, uint32_t nItems = 0)
    {
        std::vector<uint32_t> values;
        EXPECT_EQ(m_pMixer->GetControlValues(control.dwControlId, nChannels, nItems, values), 0);
        return values;
    }

    std::unique_ptr<snd_ctl_t, CtlCloser> m_pCtl;
    std::unique_ptr<MixerDevice> m_pMixer;
};

TEST_F(AlsaMixerDeviceTest, WithoutAnInputEnumerationTheCaptureElementsAreTheSourceLines)
{
    // On the "elements" card only the capture elements are sources, so the playback element gives
    // no line; channel counts follow the elements, 2 for Capture and 1 for Mic.
    EXPECT_EQ(SourceNames(), (std::vector<std::wstring> { L"Mic", L"Capture" }));
    EXPECT_EQ(Source(L"Capture").nChannels, 2u);
    EXPECT_EQ(Source(L"Mic").nChannels, 1u);
}

TEST_F(AlsaMixerDeviceTest, MuteIsTheCaptureSwitchInverted)
{
    const MixerLine capture = Source(L"Capture");
    const MixerControl mute = ControlOf(capture, MixerControlType::Mute);
    EXPECT_EQ(mute.fdwControl & MixerControlFlag::Uniform, 0u);
    // The plugin's Capture Switch starts at {0, 0}, so mute reads {1, 1}; a two-channel control is
    // not uniform.
    EXPECT_EQ(Values(mute, 2), (std::vector<uint32_t> { 1, 1 }));

    // Mute {0, 1} is written as switch {1, 0}: each channel's switch value is the inverse of its
    // mute.
    ASSERT_EQ(m_pMixer->SetControlValues(mute.dwControlId, 2, 0, { 0, 1 }), 0);
    EXPECT_EQ(Raw("Capture Switch", 2), (std::vector<long> { 1, 0 }));

    const MixerControl micMute = ControlOf(Source(L"Mic"), MixerControlType::Mute);
    // A one-channel element gives a uniform mute; mute 1 writes the Mic switch, initially 1, to 0.
    EXPECT_EQ(micMute.fdwControl & MixerControlFlag::Uniform, MixerControlFlag::Uniform);
    ASSERT_EQ(m_pMixer->SetControlValues(micMute.dwControlId, 1, 0, { 1 }), 0);
    EXPECT_EQ(Raw("Mic Capture Switch", 1), (std::vector<long> { 0 }));
}

TEST_F(AlsaMixerDeviceTest, VolumeIsTheCaptureVolume)
{
    const MixerControl volume = ControlOf(Source(L"Capture"), MixerControlType::Volume);
    // The volume range is the element's range, 0 to 63, and values pass through unscaled in both
    // directions.
    EXPECT_EQ(volume.dwMinimum, 0u);
    EXPECT_EQ(volume.dwMaximum, 63u);
    EXPECT_EQ(Values(volume, 2), (std::vector<uint32_t> { 10, 20 }));

    ASSERT_EQ(m_pMixer->SetControlValues(volume.dwControlId, 2, 0, { 31, 63 }), 0);
    EXPECT_EQ(Raw("Capture Volume", 2), (std::vector<long> { 31, 63 }));

    const MixerControl micVolume = ControlOf(Source(L"Mic"), MixerControlType::Volume);
    EXPECT_EQ(micVolume.dwMaximum, 31u);
    ASSERT_EQ(m_pMixer->SetControlValues(micVolume.dwControlId, 1, 0, { 16 }), 0);
    EXPECT_EQ(Raw("Mic Capture Volume", 1), (std::vector<long> { 16 }));
}

// A typical HDA codec: the enumeration's items are the inputs, each with the one capture level
// and switch; the boost stages are no inputs.
TEST_F(AlsaMixerDeviceTest, TheItemsOfAnInputEnumerationAreTheSourceLines)
{
    // On the HDA model every input shares the one two-channel Capture Volume and Capture Switch,
    // so each line shows 2 channels and the same ranges.
    Open("hda");
    const std::vector<std::wstring> vItems { L"Mic", L"Internal Mic", L"Line" };
    ASSERT_EQ(SourceNames(), vItems);
    for (const std::wstring &strItem : vItems) {
        const MixerLine line = Source(strItem);
        EXPECT_EQ(line.nChannels, 2u);
        EXPECT_EQ(ControlOf(line, MixerControlType::Volume).dwMaximum, 63u);
        EXPECT_EQ(ControlOf(line, MixerControlType::Mute).dwMaximum, 1u);
    }
    const MixerControl volume = ControlOf(Source(L"Line"), MixerControlType::Volume);
    EXPECT_EQ(Values(volume, 2), (std::vector<uint32_t> { 10, 20 }));
    ASSERT_EQ(m_pMixer->SetControlValues(volume.dwControlId, 2, 0, { 31, 31 }), 0);
    // Setting the Line volume writes the shared Capture Volume element.
    EXPECT_EQ(Raw("Capture Volume", 2), (std::vector<long> { 31, 31 }));
    const MixerControl mute = ControlOf(Source(L"Mic"), MixerControlType::Mute);
    ASSERT_EQ(m_pMixer->SetControlValues(mute.dwControlId, 2, 0, { 0, 0 }), 0);
    // Unmuting Mic sets both channels of the shared switch to 1 and leaves the boost stage
    // unchanged.
    EXPECT_EQ(Raw("Capture Switch", 2), (std::vector<long> { 1, 1 }));
    EXPECT_EQ(Raw("Mic Boost Volume", 2), (std::vector<long> { 0, 0 }));

    const MixerControl selector = Selector();
    EXPECT_EQ(selector.dwControlType, MixerControlType::Mux);
    ASSERT_EQ(selector.nMultipleItems, 3u);
    std::vector<std::wstring> vTexts;
    ASSERT_EQ(m_pMixer->GetControlListTexts(selector.dwControlId, 1, 3, vTexts), 0);
    EXPECT_EQ(vTexts, vItems);
    // The selector reads one value per item, 1 for the chosen item: the plugin starts at item 0,
    // so {1, 0, 0}.
    EXPECT_EQ(Values(selector, 1, 3), (std::vector<uint32_t> { 1, 0, 0 }));

    ASSERT_EQ(m_pMixer->SetControlValues(selector.dwControlId, 1, 3, { 0, 0, 1 }), 0);
    // Choosing the third item, index 2, writes 2 to the enumeration.
    EXPECT_EQ(Raw("Input Source", 1), (std::vector<long> { 2 }));
    // An enumeration cannot choose nothing: it keeps its item.
    ASSERT_EQ(m_pMixer->SetControlValues(selector.dwControlId, 1, 3, { 0, 0, 0 }), 0);
    EXPECT_EQ(Raw("Input Source", 1), (std::vector<long> { 2 }));
}

TEST_F(AlsaMixerDeviceTest, ValuesOfAnotherShapeAreRefused)
{
    const MixerControl volume = ControlOf(Source(L"Capture"), MixerControlType::Volume);
    std::vector<uint32_t> values;
    // A volume with 2 channels read as 1, a write with fewer values than channels, and an unknown
    // control id are all refused.
    EXPECT_NE(m_pMixer->GetControlValues(volume.dwControlId, 1, 0, values), 0);
    EXPECT_NE(m_pMixer->SetControlValues(volume.dwControlId, 2, 0, { 1 }), 0);
    EXPECT_NE(m_pMixer->GetControlValues(99, 1, 0, values), 0);
    EXPECT_TRUE(values.empty());
    // The refused calls leave the output vector empty and the element at its initial values.
    EXPECT_EQ(Raw("Capture Volume", 2), (std::vector<long> { 10, 20 }));
}

TEST_F(AlsaMixerDeviceTest, UnknownControlDeviceFailsToOpen)
{
    std::unique_ptr<MixerDevice> pMixer;
    // An unknown control device gives a negative result and leaves the output pointer empty.
    EXPECT_LT(OpenAlsaMixerDevice("korvantel_no_such_device", pMixer), 0);
    EXPECT_FALSE(pMixer);
}

} // namespace
