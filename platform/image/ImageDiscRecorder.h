#pragma once

#include "platform/burn/DiscRecorder.h"
#include "platform/image/ImageOperationLog.h"
#include "platform/image/ImageRecorderConfig.h"

#include <memory>

class ImageRecorderFaults;

// The image recorder's one recorder: named by the configured name (split at its first blank
// into vendor and product, so that "vendor product" gives the name back), with the configured
// maximum speed. Logs every write speed it is given.
class ImageDiscRecorder final : public DiscRecorder
{
public:
    ImageDiscRecorder(const ImageRecorderConfig &config,
        std::shared_ptr<ImageRecorderFaults> pFaults, ImageOperationLog log);

    [[nodiscard]] static std::string PathFor(const ImageRecorderConfig &config);

    [[nodiscard]] std::optional<DiscRecorderProperties> GetRecorderProperties() const override;
    DiscResult SetRecorderProperties(const DiscRecorderProperties &properties) override;

private:
    std::shared_ptr<ImageRecorderFaults> m_pFaults;
    ImageOperationLog m_log;
};
