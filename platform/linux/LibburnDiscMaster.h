#pragma once

#include "platform/burn/DiscMaster.h"

#include <memory>

class LibburnSession;

// The disc master on a real CD recorder through libburn. Recorders are the MMC drives of
// libburn's scan that can write CD-R or CD-RW, each named by its device address. A recording
// grabs the drive, checks for a blank writable CD with room for the tracks, writes them as one
// closed session of audio tracks (session at once unless libburn's own choice of write type
// falls back), with buffer-underrun protection, polls the drive's status on the calling thread
// for progress, and releases the drive, ejecting the disc when asked.
class LibburnDiscMaster final : public DiscMaster
{
public:
    LibburnDiscMaster();
    ~LibburnDiscMaster() override;

protected:
    [[nodiscard]] DiscResult DoOpen() override;
    void DoClose() override;
    [[nodiscard]] std::optional<std::vector<std::shared_ptr<DiscRecorder>>>
    DoEnumDiscRecorders() override;
    [[nodiscard]] std::int32_t RecorderAudioBlockSize() const override;
    [[nodiscard]] DiscResult DoRecordDisc(bool bSimulate, bool bEjectAfterBurn) override;

private:
    std::unique_ptr<LibburnSession> m_pSession;
};
