#pragma once

#include "platform/burn/BurnDevice.h"
#include "platform/burn/BurnDeviceLibrary.h"
#include "platform/linux/LibburnDriveSpeeds.h"

#include <memory>
#include <string>
#include <vector>

class LibburnDrive;

// One grabbed drive of LibburnBurnDeviceLibrary. libburn closes the session at the end of every
// write run, so the disc is written in one Track-At-Once run of all the job's tracks when the
// first track is asked for; each later track call, and the session close, report how their part
// of that run went. Calibration and underrun protection are switched on for that run.
class LibburnBurnDevice final : public BurnDevice
{
public:
    LibburnBurnDevice(std::unique_ptr<LibburnDrive> pDrive, BurnProgressCallback fnProgress,
        std::vector<BurnJobTrack> vJobTracks);
    ~LibburnBurnDevice() override;

    [[nodiscard]] std::uint8_t GetIdentity(BurnDeviceIdentity &identity) override;
    [[nodiscard]] std::uint8_t GetCapabilities(std::array<std::uint8_t, 10> &flags) override;
    [[nodiscard]] std::uint8_t TestUnitReady(BurnCommandReport &report) override;
    [[nodiscard]] std::uint8_t GetBufferUnderrunProtection(
        BurnCommandReport &report, std::uint8_t &bySupported, std::uint8_t &byAvailable) override;
    [[nodiscard]] std::uint8_t EnableBufferUnderrunProtection(
        BurnCommandReport &report, std::uint8_t byEnable) override;
    [[nodiscard]] std::uint8_t GetSpeeds(
        BurnCommandReport &report, BurnDeviceSpeeds &speeds) override;
    [[nodiscard]] std::uint8_t SetSpeeds(
        BurnCommandReport &report, std::uint32_t nReadKbps, std::uint32_t nWriteKbps) override;
    [[nodiscard]] std::uint8_t SendOptimumPowerCalibration(BurnCommandReport &report) override;
    [[nodiscard]] std::uint8_t WriteTrackAtOnceFromWavFile(
        BurnCommandReport &report, const std::string &strPath) override;
    [[nodiscard]] std::uint8_t CloseSession(BurnCommandReport &report) override;
    [[nodiscard]] std::uint8_t Eject(BurnCommandReport &report) override;
    [[nodiscard]] std::uint8_t ReadTrackInformation(
        BurnCommandReport &report, std::int32_t nTrack, BurnTrackInformation &information) override;
    [[nodiscard]] std::uint8_t ReadDiscInformation(
        BurnCommandReport &report, BurnDiscInformation &information) override;
    [[nodiscard]] std::uint8_t ProbeWriteModes(
        BurnCommandReport &report, std::array<std::uint8_t, 4> &byModes) override;
    std::uint8_t PrepareForWriting() override;

private:
    // Writes every job track in one run. Sets the index of the first track not written well (0
    // when the run was refused before it wrote anything, the track count when only the closing
    // failed), or leaves -1 when the run went well.
    void WriteRun();
    // Refuses the run before anything is written.
    void RefuseRun(std::string strError);

    std::unique_ptr<LibburnDrive> m_pDrive;
    BurnProgressCallback m_fnProgress;
    std::vector<BurnJobTrack> m_vJobTracks;
    std::size_t m_nNextTrack = 0;
    bool m_bRunDone = false;
    std::int64_t m_nFailedTrack = -1;
    std::string m_strRunError;
    std::uint32_t m_nRunStatus = 0;
    bool m_bUnderrunProof = false;
    bool m_bCalibrate = false;
    int m_nWriteKbps = 0;
    LibburnDriveSpeeds m_speeds;
};
