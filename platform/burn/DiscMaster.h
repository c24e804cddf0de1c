#pragma once

#include "platform/burn/DiscMasterProgressEvents.h"
#include "platform/burn/DiscMasterResults.h"
#include "platform/burn/DiscRecorder.h"
#include "platform/burn/StagedAudioTrack.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// A disc master in the terms of the disc-mastering interface: open it, register a progress
// sink, choose the Red Book audio format and a recorder, add audio tracks block by block and
// record the disc. This class keeps the rules every backend shares (call order, staged tracks,
// one completion report per recording); a backend lists recorders and writes the disc.
//
// Not thread-safe: create and use an instance on one thread (the burn thread, or the user
// interface thread for recorder look-ups). Progress callbacks run on that thread.
class DiscMaster
{
public:
    // The Red Book limit of tracks on one disc.
    static constexpr std::int32_t MaxTracks = 99;

    DiscMaster() = default;
    virtual ~DiscMaster() = default;

    DiscMaster(const DiscMaster &) = delete;
    DiscMaster &operator=(const DiscMaster &) = delete;

    [[nodiscard]] DiscResult Open();
    // Drops the format, the recorder, the staged tracks and the progress sink.
    DiscResult Close();

    // The disc master keeps a reference to the sink until Close or ProgressUnadvise.
    DiscResult ProgressAdvise(std::shared_ptr<DiscMasterProgressEvents> pEvents);
    DiscResult ProgressUnadvise();

    // Red Book audio is the only format.
    [[nodiscard]] virtual DiscResult SetActiveDiscMasterFormat();
    // Empty when the recorders cannot be listed.
    [[nodiscard]] std::optional<std::vector<std::shared_ptr<DiscRecorder>>> EnumDiscRecorders();
    DiscResult SetActiveDiscRecorder(std::shared_ptr<DiscRecorder> pRecorder);
    DiscResult ClearFormatContent();

    // Bytes per audio block; 0 when no Red Book format is active or the recorder gives no size
    // that holds a whole 4-byte frame.
    [[nodiscard]] std::int32_t GetAudioBlockSize() const;
    virtual DiscResult CreateAudioTrack(std::int32_t nBlocks);
    // Any length; a last short block is padded with silence when the track is closed.
    virtual DiscResult AddAudioTrackBlocks(std::span<const std::uint8_t> data);
    virtual DiscResult CloseAudioTrack();

    // Records the staged tracks on the active recorder in one session and closes the disc.
    // Every call, whatever its outcome, ends with exactly one NotifyBurnComplete to the sink,
    // carrying the same result that the call returns.
    DiscResult RecordDisc(bool bSimulate, bool bEjectAfterBurn);

protected:
    [[nodiscard]] virtual DiscResult DoOpen() = 0;
    virtual void DoClose() = 0;
    [[nodiscard]] virtual std::optional<std::vector<std::shared_ptr<DiscRecorder>>>
    DoEnumDiscRecorders() = 0;
    [[nodiscard]] virtual std::int32_t RecorderAudioBlockSize() const = 0;
    // Called with at least one closed track, a recorder and no open track. Progress goes
    // through the Report* calls; the completion is reported by RecordDisc.
    [[nodiscard]] virtual DiscResult DoRecordDisc(bool bSimulate, bool bEjectAfterBurn) = 0;

    [[nodiscard]] const std::vector<std::unique_ptr<StagedAudioTrack>> &Tracks() const
    {
        return m_vTracks;
    }
    [[nodiscard]] DiscRecorder &ActiveRecorder() const { return *m_pActiveRecorder; }
    // The sink for the current recording; null when none is registered.
    [[nodiscard]] const std::shared_ptr<DiscMasterProgressEvents> &Events() const
    {
        return m_pEvents;
    }
    [[nodiscard]] bool QueryCancel() const;
    // A failed staging call means audio meant for the disc is missing: no recording may go
    // ahead until the content is cleared. Returns the result it was given.
    DiscResult ContentFailed(DiscResult nResult);

private:
    DiscResult CheckRecordable() const;

    bool m_bOpen = false;
    bool m_bRedbookActive = false;
    std::shared_ptr<DiscMasterProgressEvents> m_pEvents;
    std::shared_ptr<DiscRecorder> m_pActiveRecorder;
    std::vector<std::unique_ptr<StagedAudioTrack>> m_vTracks;
    std::unique_ptr<StagedAudioTrack> m_pOpenTrack;
    DiscResult m_nContentError = DiscMasterResult::Ok;
};
