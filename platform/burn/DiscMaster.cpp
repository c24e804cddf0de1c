/*
 * Keeps the state of an audio disc burn in front of the backend's open, enumerate, block-size and
 * record calls: the open flag, the chosen format and recorder, the track being staged, the closed
 * tracks and the first content error. Callers open, set the format and the recorder, then create
 * each track, add its blocks and close it, and finally record. Most calls answer NotOpened until
 * Open succeeds. Content calls keep their first failure, which blocks recording until
 * ClearFormatContent or Close resets it.
 */
#include "platform/burn/DiscMaster.h"

#include <exception>
#include <utility>

namespace {

// Bytes of one 16-bit stereo frame.
constexpr std::int32_t FrameBytes = 4;

} // namespace

DiscResult DiscMaster::Open()
{
    // A second Open does not reach the backend; the flag is set only when the backend reports
    // success.
    if (m_bOpen)
        return DiscMasterResult::AlreadyOpen;
    const DiscResult nResult = DoOpen();
    m_bOpen = nResult == DiscMasterResult::Ok;
    return nResult;
}

DiscResult DiscMaster::Close()
{
    if (!m_bOpen)
        return DiscMasterResult::NotOpened;
    // The reset below lets a later Open start with no format, sink, recorder, tracks or stored
    // error.
    DoClose();
    m_bOpen = false;
    m_bRedbookActive = false;
    m_pEvents.reset();
    m_pActiveRecorder.reset();
    m_vTracks.clear();
    m_pOpenTrack.reset();
    m_nContentError = DiscMasterResult::Ok;
    return DiscMasterResult::Ok;
}

DiscResult DiscMaster::ProgressAdvise(std::shared_ptr<DiscMasterProgressEvents> pEvents)
{
    if (!m_bOpen)
        return DiscMasterResult::NotOpened;
    if (!pEvents)
        return DiscMasterResult::InvalidArgument;
    // Replaces any sink registered before; a null sink is refused rather than taken as
    // unregistering.
    m_pEvents = std::move(pEvents);
    return DiscMasterResult::Ok;
}

DiscResult DiscMaster::ProgressUnadvise()
{
    if (!m_bOpen)
        return DiscMasterResult::NotOpened;
    m_pEvents.reset();
    return DiscMasterResult::Ok;
}

DiscResult DiscMaster::SetActiveDiscMasterFormat()
{
    if (!m_bOpen)
        return DiscMasterResult::NotOpened;
    m_bRedbookActive = true;
    return DiscMasterResult::Ok;
}

std::optional<std::vector<std::shared_ptr<DiscRecorder>>> DiscMaster::EnumDiscRecorders()
{
    if (!m_bOpen)
        return std::nullopt;
    return DoEnumDiscRecorders();
}

DiscResult DiscMaster::SetActiveDiscRecorder(std::shared_ptr<DiscRecorder> pRecorder)
{
    if (!m_bOpen)
        return DiscMasterResult::NotOpened;
    if (!pRecorder)
        return DiscMasterResult::InvalidArgument;
    m_pActiveRecorder = std::move(pRecorder);
    return DiscMasterResult::Ok;
}

DiscResult DiscMaster::ClearFormatContent()
{
    if (!m_bOpen)
        return DiscMasterResult::NotOpened;
    m_vTracks.clear();
    m_pOpenTrack.reset();
    m_nContentError = DiscMasterResult::Ok;
    return DiscMasterResult::Ok;
}

std::int32_t DiscMaster::GetAudioBlockSize() const
{
    if (!m_bOpen || !m_bRedbookActive)
        return 0;
    const std::int32_t nBlockSize = RecorderAudioBlockSize();
    // 0 marks the size unusable. A recorder block smaller than one 16-bit stereo frame, such as 2
    // bytes, gives 0, which CreateAudioTrack refuses.
    return nBlockSize < FrameBytes ? 0 : nBlockSize;
}

DiscResult DiscMaster::ContentFailed(DiscResult nResult)
{
    // Only the first error is stored. After TrackStillOpen and then InvalidArgument,
    // CheckRecordable still reports TrackStillOpen; each call still returns its own code.
    if (m_nContentError == DiscMasterResult::Ok)
        m_nContentError = nResult;
    return nResult;
}

DiscResult DiscMaster::CreateAudioTrack(std::int32_t nBlocks)
{
    // Not being open is returned without being stored as a content error.
    if (!m_bOpen)
        return DiscMasterResult::NotOpened;
    if (!m_bRedbookActive)
        return ContentFailed(DiscMasterResult::NoActiveFormat);
    if (m_pOpenTrack)
        return ContentFailed(DiscMasterResult::TrackStillOpen);
    const std::int32_t nBlockSize = GetAudioBlockSize();
    if (nBlocks <= 0 || nBlockSize == 0)
        return ContentFailed(DiscMasterResult::InvalidArgument);
    // Counts closed tracks only; no track can be open at this point.
    if (static_cast<std::int32_t>(m_vTracks.size()) >= MaxTracks)
        return ContentFailed(DiscMasterResult::DiscFull);
    auto pTrack = std::make_unique<StagedAudioTrack>(nBlocks, nBlockSize);
    // A track that reports an error on construction is dropped and its error stored.
    if (pTrack->Error() != DiscMasterResult::Ok)
        return ContentFailed(pTrack->Error());
    m_pOpenTrack = std::move(pTrack);
    return DiscMasterResult::Ok;
}

DiscResult DiscMaster::AddAudioTrackBlocks(std::span<const std::uint8_t> data)
{
    if (!m_bOpen)
        return DiscMasterResult::NotOpened;
    if (!m_pOpenTrack)
        return ContentFailed(DiscMasterResult::TrackNotOpen);
    const DiscResult nResult = m_pOpenTrack->Append(data);
    if (nResult != DiscMasterResult::Ok)
        return ContentFailed(nResult);
    if (m_pEvents) {
        // A short last block counts as staged: it is complete once padded.
        const std::int64_t nBlockSize = m_pOpenTrack->BlockSize();
        // Rounds up to whole blocks. With 2352-byte blocks and 2353 bytes added, (2353 + 2351) /
        // 2352 gives 2.
        const auto nStaged =
            static_cast<std::int32_t>((m_pOpenTrack->BytesAdded() + nBlockSize - 1) / nBlockSize);
        m_pEvents->NotifyAddProgress(nStaged, m_pOpenTrack->Blocks());
    }
    return DiscMasterResult::Ok;
}

DiscResult DiscMaster::CloseAudioTrack()
{
    if (!m_bOpen)
        return DiscMasterResult::NotOpened;
    if (!m_pOpenTrack)
        return ContentFailed(DiscMasterResult::TrackNotOpen);
    const DiscResult nResult = m_pOpenTrack->Close();
    // A track whose close fails is discarded rather than staged; its stored error keeps the disc
    // from recording until the content is cleared.
    if (nResult != DiscMasterResult::Ok) {
        m_pOpenTrack.reset();
        return ContentFailed(nResult);
    }
    m_vTracks.push_back(std::move(m_pOpenTrack));
    return DiscMasterResult::Ok;
}

DiscResult DiscMaster::CheckRecordable() const
{
    if (!m_bOpen)
        return DiscMasterResult::NotOpened;
    if (!m_bRedbookActive)
        return DiscMasterResult::NoActiveFormat;
    if (!m_pActiveRecorder)
        return DiscMasterResult::NoActiveRecorder;
    if (m_pOpenTrack)
        return DiscMasterResult::TrackStillOpen;
    // Checked before the empty list, so a first track that failed reports its own error rather
    // than EmptyImage.
    if (m_nContentError != DiscMasterResult::Ok)
        return m_nContentError;
    if (m_vTracks.empty())
        return DiscMasterResult::EmptyImage;
    return DiscMasterResult::Ok;
}

DiscResult DiscMaster::RecordDisc(bool bSimulate, bool bEjectAfterBurn)
{
    DiscResult nResult = CheckRecordable();
    if (nResult == DiscMasterResult::Ok) {
        try {
            nResult = DoRecordDisc(bSimulate, bEjectAfterBurn);
        } catch (const std::exception &) {
            // A backend exception becomes RecordingIncomplete, so the sink below is still told.
            nResult = DiscMasterResult::RecordingIncomplete;
        }
    }
    // Held locally: the sink must outlive its own callback even if it unregisters.
    if (const std::shared_ptr<DiscMasterProgressEvents> pEvents = m_pEvents)
        pEvents->NotifyBurnComplete(nResult);
    return nResult;
}

bool DiscMaster::QueryCancel() const
{
    // Without a sink nothing ever cancels.
    return m_pEvents && m_pEvents->QueryCancel();
}
