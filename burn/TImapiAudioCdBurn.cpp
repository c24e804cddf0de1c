/*
 * Runs a burn through the disc master. It opens the master, registers a progress sink that shares
 * the status object, picks the format, finds the recorder whose path matches the device id, stages
 * each track file, then records and closes. Every early exit after a successful Open closes the
 * master, and failures after the format step go through Fail, which also queues the failure line.
 * The recording's own outcome is not read here; the sink reports it when the disc master signals
 * completion.
 */
#include "burn/TImapiAudioCdBurn.h"

#include "burn/TAudioTrackAdder.h"
#include "burn/TDiscMasterProgressEvents.h"
#include "engine/base/FileStream.h"
#include "engine/wave/WaveFileUtils.h"
#include "platform/burn/DiscMaster.h"
#include "platform/burn/DiscMasterFactory.h"

#include <utility>

namespace {

// States written to the status object while staging tracks and while recording.
constexpr std::uint8_t StateAddingTracks = 3;
constexpr std::uint8_t StateBurning = 4;

} // namespace

TImapiAudioCdBurn::TImapiAudioCdBurn(
    TOperationStatusPtr pStatus, std::string strDeviceId, std::int32_t nSpeed)
    : m_pStatus(std::move(pStatus))
    , m_strDeviceId(std::move(strDeviceId))
    , m_nSpeed(nSpeed)
{ }

void TImapiAudioCdBurn::Fail(DiscMaster &master, const std::string &strText) const
{
    // The text is queued first, so the failure line is always the last message of the job.
    m_pStatus->AddMessage(strText);
    (void)master.Close();
    m_pStatus->AddMessage("Exiting with failure.");
}

void TImapiAudioCdBurn::Run(const std::vector<std::string> &vTracks)
{
    const std::unique_ptr<DiscMaster> pMaster = CreateDiscMaster();
    if (!pMaster) {
        // Without a disc master nothing was opened, so nothing is closed; the two texts are queued
        // in this order.
        m_pStatus->AddMessage("Try using MMC.");
        m_pStatus->AddMessage("IMAPI is not available on this system.");
        return;
    }
    // A failed Open returns without any message and without calling Close.
    if (pMaster->Open() != DiscMasterResult::Ok)
        return;
    // The sink reports the recording's progress and its one outcome.
    (void)pMaster->ProgressAdvise(std::make_shared<TDiscMasterProgressEvents>(m_pStatus));
    if (pMaster->SetActiveDiscMasterFormat() != DiscMasterResult::Ok) {
        (void)pMaster->Close();
        return;
    }
    const std::int32_t nBlockSize = pMaster->GetAudioBlockSize();
    // A block size of 0 means the master gave none; staging tracks needs it, so the job stops
    // here.
    if (nBlockSize == 0) {
        Fail(*pMaster, "Unable to get CDR device Block Size.");
        return;
    }
    const std::shared_ptr<DiscRecorder> pRecorder = FindRecorder(*pMaster);
    if (!pRecorder) {
        Fail(*pMaster, "Unable to select the active CDR device.");
        return;
    }
    (void)pMaster->ClearFormatContent();
    (void)pMaster->SetActiveDiscRecorder(pRecorder);
    (void)pMaster->ClearFormatContent();

    // Stays false unless at least one Add succeeded; with no track staged, the disc is not
    // recorded and the master is only closed.
    bool bAdded = false;
    // On false, Fail has already closed the master, so returning here avoids a second Close.
    if (!AddTracks(*pMaster, nBlockSize, vTracks, bAdded))
        return;
    if (bAdded) {
        // When the recorder gives no properties, the write speed is left as the recorder has it.
        if (std::optional<DiscRecorderProperties> properties = pRecorder->GetRecorderProperties())
            ApplyWriteSpeed(*pRecorder, *properties);
        // Set before RecordDisc, so the dialog shows the burning state during the recording call.
        m_pStatus->SetState(StateBurning);
        // The outcome reaches the user through the sink's completion report.
        (void)pMaster->RecordDisc(false, true);
    }
    (void)pMaster->Close();
}

std::shared_ptr<DiscRecorder> TImapiAudioCdBurn::FindRecorder(DiscMaster &master) const
{
    std::optional<std::vector<std::shared_ptr<DiscRecorder>>> recorders =
        master.EnumDiscRecorders();
    if (!recorders)
        return nullptr;
    for (const std::shared_ptr<DiscRecorder> &pRecorder : *recorders) {
        // The matching recorder is returned still open; each recorder checked before it is closed,
        // and those after it are not touched.
        if (pRecorder->GetPath() == m_strDeviceId)
            return pRecorder;
        pRecorder->Close();
    }
    return nullptr;
}

bool TImapiAudioCdBurn::AddTracks(DiscMaster &master, std::int32_t nBlockSize,
    const std::vector<std::string> &vTracks, bool &bAdded) const
{
    TAudioTrackAdder adder(master, nBlockSize);
    // Set once before the first file is opened, even when there are no tracks.
    m_pStatus->SetState(StateAddingTracks);
    const auto nTracks = static_cast<std::int32_t>(vTracks.size());
    for (std::int32_t nTrack = 0; nTrack < nTracks; ++nTrack) {
        const std::string &strPath = vTracks[static_cast<std::size_t>(nTrack)];
        // Tracks are numbered from 0 here; with three files the dialog sees 0/3, then 1/3, then
        // 2/3.
        m_pStatus->SetTrack(nTrack, nTracks);
        try {
            // Only the three exception types below become a reported failure; any other leaves the
            // master open and reaches the caller.
            adder.Open(strPath);
        } catch (const WaveFileUtils::BadFileFormat &) {
            Fail(master, "Invalid file format: '" + strPath + "'");
            return false;
        } catch (const WaveFileUtils::FileOperation &) {
            Fail(master, "Error opening file: '" + strPath + "'");
            return false;
        } catch (const FileStreamError &) {
            // A missing or unreadable track is a failure the user must see, not a silent end.
            Fail(master, "Error opening file: '" + strPath + "'");
            return false;
        }
        // A track that opens but is not added does not stop the loop; the later tracks are still
        // tried.
        if (adder.Add())
            bAdded = true;
    }
    return true;
}

void TImapiAudioCdBurn::ApplyWriteSpeed(
    DiscRecorder &recorder, DiscRecorderProperties &properties) const
{
    // A maximum the recorder does not report counts as 0.
    const std::int32_t nMaximum =
        properties.ReadInt(DiscRecorderProperties::MaxWriteSpeed).value_or(0);
    // With a maximum of 16, a request of 0 or 24 becomes 16, a request of 8 stays 8, and a request
    // of -1 becomes 16.
    std::int32_t nSpeed = m_nSpeed;
    // Compared unsigned: a negative request counts as above any maximum.
    if (nSpeed == 0 || static_cast<std::uint32_t>(nMaximum) < static_cast<std::uint32_t>(nSpeed))
        nSpeed = nMaximum;
    // The chosen speed is shown first; if it cannot be written into the properties, they are not
    // sent to the recorder.
    m_pStatus->SetWriteSpeed(nSpeed);
    if (properties.WriteInt(DiscRecorderProperties::WriteSpeed, nSpeed) == DiscMasterResult::Ok)
        (void)recorder.SetRecorderProperties(properties);
    // The value read back replaces the shown one, so the dialog ends with the speed the properties
    // hold after the write.
    if (const std::optional<std::int32_t> nSet =
            properties.ReadInt(DiscRecorderProperties::WriteSpeed))
        m_pStatus->SetWriteSpeed(*nSet);
}
