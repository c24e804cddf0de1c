#pragma once

#include "app/TMainWindow.h"
#include "engine/base/UtilFuncsMessageBoxes.h"
#include "engine/base/UtilFuncsMixer.h"
#include "platform/audio/MixerControl.h"
#include "platform/audio/MixerLine.h"
#include "platform/audio/MixerSystemOverride.h"
#include "platform/memory/MemoryCaptureDevice.h"
#include "platform/memory/MemoryMixerSystem.h"
#include "platform/settings/ComponentStateStore.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// A main window on the in-memory mixer and recorder, with every message box answered and
// logged. The test main gives each test empty home and settings folders, so the track folder is
// made in the test's own home and no settings reach the next test.
class MainWindowFixture : public ::testing::Test
{
protected:
    static constexpr std::uint32_t kMicrophone = 0x1003; // a source line's component type

    void SetUp() override
    {
        UtilFuncs::ResetMapperMixerId();
        m_previousHook =
            UtilFuncs::SetMessageBoxHook([this](const UtilFuncs::MessageBoxRequest &request) {
                m_vBoxes.push_back(request);
                return m_nBoxAnswer;
            });
    }

    void TearDown() override
    {
        m_pWindow.reset();
        UtilFuncs::SetMessageBoxHook(m_previousHook);
        UtilFuncs::ResetMapperMixerId();
    }

    // The test's own home folder, which the test main made for it.
    [[nodiscard]] static QString Home() { return qEnvironmentVariable("HOME"); }
    // The documents folder, made so that the program uses it.
    QString MakeDocuments()
    {
        const QString strDocuments = QDir(Home()).filePath(QStringLiteral("Documents"));
        QDir().mkpath(strDocuments);
        return strDocuments;
    }

    // A stereo source line with a mute switch (on) and a volume fader at 0.
    static MemoryMixerLine Source(const std::wstring &strName)
    {
        MemoryMixerLine line;
        line.strName = strName;
        line.dwComponentType = kMicrophone;
        line.nChannels = 2;
        MemoryMixerControl mute;
        mute.dwControlType = MixerControlType::Mute;
        mute.dwMaximum = 1;
        mute.vValues = { 1, 1 };
        MemoryMixerControl volume;
        volume.dwControlType = MixerControlType::Volume;
        volume.dwMaximum = 65535;
        volume.vValues = { 0, 0 };
        line.vControls = { mute, volume };
        return line;
    }

    static MemoryMixer Mixer(const std::vector<std::wstring> &vLines)
    {
        MemoryMixer mixer;
        mixer.destination.strName = L"Recording Control";
        mixer.destination.dwComponentType = MixerComponentType::DstWaveIn;
        mixer.destination.nChannels = 2;
        for (const std::wstring &strLine : vLines)
            mixer.vSources.push_back(Source(strLine));
        return mixer;
    }

    // The default recording device sits on mixer 0; card n (from 0) has mixer n.
    void AddCard(const std::wstring &strName, const std::vector<std::wstring> &vLines)
    {
        const int nMixer = static_cast<int>(Model().vWaveInDevices.size());
        Model().vWaveInDevices.push_back({ strName, false, nMixer });
        Model().mapMixers[nMixer] = Mixer(vLines);
        Model().nMapperMixerId = 0;
    }

    [[nodiscard]] MemoryMixerModel &Model() { return m_system.Model(); }
    // The values of a source line's control (0 mute, 1 volume) on a mixer.
    std::vector<uint32_t> Values(int nMixer, int nLine, std::size_t nControl)
    {
        return Model()
            .mapMixers.at(nMixer)
            .vSources.at(static_cast<std::size_t>(nLine))
            .vControls.at(nControl)
            .vValues;
    }

    static void Store(const QString &strSection, const QString &strName, const QString &strValue)
    {
        ASSERT_TRUE(ComponentStateStore(strSection).WriteString(strName, strValue));
    }
    static QString Stored(const QString &strSection, const QString &strName)
    {
        return ComponentStateStore(strSection).ReadString(strName, QStringLiteral("<missing>"));
    }

    TMainWindow &Create()
    {
        m_pWindow = std::make_unique<TMainWindow>([this] { return m_pDevice; });
        return *m_pWindow;
    }

    // The boxes shown, without the notice about missing help (the tests run without it).
    [[nodiscard]] std::vector<UtilFuncs::MessageBoxRequest> Boxes() const
    {
        std::vector<UtilFuncs::MessageBoxRequest> vBoxes;
        for (const UtilFuncs::MessageBoxRequest &request : m_vBoxes)
            if (request.strHtml != QStringLiteral("HtmlHelp is not installed on this computer."))
                vBoxes.push_back(request);
        return vBoxes;
    }

    MemoryMixerSystem m_system;
    // A test that runs on the machine's own mixer system drops it.
    std::unique_ptr<MixerSystemOverride> m_pOverride =
        std::make_unique<MixerSystemOverride>(m_system);
    std::shared_ptr<MemoryCaptureDevice> m_pDevice = std::make_shared<MemoryCaptureDevice>();
    std::vector<UtilFuncs::MessageBoxRequest> m_vBoxes;
    int m_nBoxAnswer = 1;
    UtilFuncs::MessageBoxHook m_previousHook;
    std::unique_ptr<TMainWindow> m_pWindow;
};
