#pragma once

#include "burn/TRunBurnAudioCdFromTracks.h"
#include "platform/ui/AppMessageIds.h"
#include "tests/burn/BurnMessageReceiver.h"
#include "tests/burn/BurnTestFiles.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace BurnJobs {

using BurnTestFiles::Bytes;
using Lines = std::vector<std::string>;
using Messages = std::vector<std::uint32_t>;
using Texts = std::vector<std::string>;

constexpr std::size_t BlockSize = 2352;
constexpr std::int64_t FramesPerBlock = 588;
// Only a guard against a hanging job; nothing is measured.
constexpr auto JobTimeout = std::chrono::seconds(60);

constexpr std::uint8_t StateBurning = 4;
// The image recorder's SCSI address unless the plan gives another.
constexpr const char *MmcDeviceId = "9,0,0,0";

inline const char *const ImageVariables[] = { "KORVANTEL_IMAGE_RECORDER",
    "KORVANTEL_IMAGE_RECORDER_NAME", "KORVANTEL_IMAGE_RECORDER_MAX_SPEED",
    "KORVANTEL_IMAGE_RECORDER_PLAN" };

// Sound-like bytes that differ from block to block and from track to track.
inline Bytes Audio(std::int64_t nFrames, std::uint8_t bySeed)
{
    Bytes vBytes(static_cast<std::size_t>(nFrames * 4));
    for (std::size_t n = 0; n < vBytes.size(); ++n)
        vBytes[n] = static_cast<std::uint8_t>(n * 7 + n / BlockSize + bySeed);
    return vBytes;
}

// The audio as a disc holds it: followed by silence up to a whole block.
inline Bytes Padded(Bytes vAudio)
{
    vAudio.resize((vAudio.size() + BlockSize - 1) / BlockSize * BlockSize, 0);
    return vAudio;
}

inline bool Contains(const Lines &vLines, const std::string &strLine)
{
    return std::find(vLines.begin(), vLines.end(), strLine) != vLines.end();
}

// Burn jobs on their own threads, recorded by the image recorder that the environment selects.
// The jobs use the IMAPI method unless m_bUseImapi is cleared.
class BurnJobFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearVariables();
        UseFolder("discs");
    }
    void TearDown() override { ClearVariables(); }

    static void ClearVariables()
    {
        for (const char *pName : ImageVariables)
            ::unsetenv(pName);
    }

    // A fresh recorder folder for the next job.
    void UseFolder(const std::string &strName)
    {
        m_folder = m_temp.path() / strName;
        ::setenv("KORVANTEL_IMAGE_RECORDER", m_folder.c_str(), 1);
    }
    static void Plan(const std::string &strPlan)
    {
        ::setenv("KORVANTEL_IMAGE_RECORDER_PLAN", strPlan.c_str(), 1);
    }
    // The image recorder's device id for the method in use.
    [[nodiscard]] std::string DeviceId() const
    {
        return m_bUseImapi ? "image:" + m_folder.string() : std::string(MmcDeviceId);
    }

    // A track file of the given frames; returns its path.
    std::string Track(const std::string &strName, const Bytes &vAudio) const
    {
        const std::string strPath = m_temp.file(strName);
        BurnTestFiles::WriteTrack(strPath, vAudio);
        return strPath;
    }

    void Start(const std::vector<std::string> &vTracks, std::int32_t nSpeed = 0)
    {
        Start(vTracks, nSpeed, DeviceId());
    }
    void Start(const std::vector<std::string> &vTracks, std::int32_t nSpeed,
        const std::string &strDeviceId)
    {
        TRunBurnAudioCdFromTracks::Start(vTracks, nSpeed, m_bUseImapi, strDeviceId, m_pStatus);
    }

    // Delivers the messages posted so far, keeping them in m_vMessages.
    void Deliver()
    {
        const Messages vNew = m_window.Take();
        m_vMessages.insert(m_vMessages.end(), vNew.begin(), vNew.end());
    }

    // Waits until the job's thread has let go of the status object, so it is over and freed.
    void WaitUntilThreadGone()
    {
        const auto deadline = std::chrono::steady_clock::now() + JobTimeout;
        while (m_pStatus->RefCount() > 1 && std::chrono::steady_clock::now() < deadline) {
            Deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(m_pStatus->RefCount(), 1) << "the burn thread did not end";
        Deliver();
    }

    void Burn(const std::vector<std::string> &vTracks, std::int32_t nSpeed = 0)
    {
        Start(vTracks, nSpeed);
        WaitUntilThreadGone();
    }

    [[nodiscard]] bool WaitForState(std::uint8_t byState)
    {
        const auto deadline = std::chrono::steady_clock::now() + JobTimeout;
        while (m_pStatus->GetState() != byState && std::chrono::steady_clock::now() < deadline) {
            Deliver();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return m_pStatus->GetState() == byState;
    }

    Texts PopAll()
    {
        Texts vTexts;
        for (std::string strText = m_pStatus->PopMessage(); !strText.empty();
             strText = m_pStatus->PopMessage())
            vTexts.push_back(strText);
        return vTexts;
    }
    // Every queued text, empty ones included (the queue itself cannot tell its end from those).
    Texts PopCount(std::size_t nCount)
    {
        Texts vTexts;
        for (std::size_t n = 0; n < nCount; ++n)
            vTexts.push_back(m_pStatus->PopMessage());
        return vTexts;
    }
    // How often the state changed during the job (the status object posts only on a change).
    [[nodiscard]] std::ptrdiff_t StateChanges() const
    {
        return std::count(m_vMessages.begin(), m_vMessages.end(), WM_BURN_STATE);
    }

    // The job ended once, last of all, at state 0.
    void ExpectJobEnded()
    {
        EXPECT_EQ(std::count(m_vMessages.begin(), m_vMessages.end(), WM_BURN_JOB_ENDED), 1);
        EXPECT_TRUE(!m_vMessages.empty() && m_vMessages.back() == WM_BURN_JOB_ENDED);
        EXPECT_EQ(m_pStatus->GetState(), 0);
    }

    [[nodiscard]] Lines Log() const { return BurnTestFiles::ReadLines(m_folder / "recorder.log"); }
    [[nodiscard]] Bytes Image() const { return BurnTestFiles::Read(m_folder / "disc1.bin"); }
    [[nodiscard]] bool Recorded() const { return std::filesystem::exists(m_folder / "disc1.bin"); }

    TempDir m_temp;
    bool m_bUseImapi = true;
    std::filesystem::path m_folder;
    BurnMessageReceiver m_window;
    TOperationStatusPtr m_pStatus = new TOperationStatus(m_window.handle());
    Messages m_vMessages;
};

} // namespace BurnJobs
