#pragma once

#include "platform/burn/DiscMaster.h"
#include "platform/image/ImageOperationLog.h"
#include "platform/image/ImageRecorderConfig.h"

#include <filesystem>
#include <memory>

class ImageRecorderFaults;

// A disc master whose one recorder writes each disc into its folder as a raw image of
// 2,352-byte sectors ("discN.bin", little-endian audio, every track padded to whole blocks)
// with its cue sheet ("discN.cue"), N the first number free, and logs every operation. It
// follows the fault plan and pacing of its config. For tests and machines without a recorder;
// chosen only when asked for.
class ImageDiscMaster final : public DiscMaster
{
public:
    explicit ImageDiscMaster(ImageRecorderConfig config);
    ~ImageDiscMaster() override;

    [[nodiscard]] DiscResult SetActiveDiscMasterFormat() override;
    DiscResult CreateAudioTrack(std::int32_t nBlocks) override;
    DiscResult AddAudioTrackBlocks(std::span<const std::uint8_t> data) override;
    DiscResult CloseAudioTrack() override;

protected:
    [[nodiscard]] DiscResult DoOpen() override;
    void DoClose() override;
    [[nodiscard]] std::optional<std::vector<std::shared_ptr<DiscRecorder>>>
    DoEnumDiscRecorders() override;
    [[nodiscard]] std::int32_t RecorderAudioBlockSize() const override;
    [[nodiscard]] DiscResult DoRecordDisc(bool bSimulate, bool bEjectAfterBurn) override;

private:
    [[nodiscard]] DiscResult WriteDisc(bool bSimulate);
    [[nodiscard]] DiscResult WaitWhileHeld() const;

    ImageRecorderConfig m_config;
    std::shared_ptr<ImageRecorderFaults> m_pFaults;
    ImageOperationLog m_log;
};
