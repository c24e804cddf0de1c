/*
 * Builds the image recorder's one DiscRecorder from the config: the path is "image:" plus the
 * folder, the names come from splitting the configured name, and the maximum write speed passes
 * straight through. Property reads and writes first ask the shared fault plan, then defer to
 * DiscRecorder.
 */
#include "platform/image/ImageDiscRecorder.h"

#include "platform/image/ImageRecorderFaults.h"

#include <string>
#include <utility>

namespace {

// Splits only at the first blank: "AB CD EF" gives vendor "AB" and product "CD EF". A name without
// a blank becomes the vendor with an empty product, and the third name is always "1.0".
DiscRecorderNames NamesFor(const std::string &strName)
{
    const std::size_t nBlank = strName.find(' ');
    if (nBlank == std::string::npos)
        return { strName, std::string(), "1.0" };
    return { strName.substr(0, nBlank), strName.substr(nBlank + 1), "1.0" };
}

} // namespace

ImageDiscRecorder::ImageDiscRecorder(const ImageRecorderConfig &config,
    std::shared_ptr<ImageRecorderFaults> pFaults, ImageOperationLog log)
    : DiscRecorder(PathFor(config), NamesFor(config.strName), std::string(), config.nMaxWriteSpeed)
    , m_pFaults(std::move(pFaults))
    , m_log(std::move(log))
{ }

std::string ImageDiscRecorder::PathFor(const ImageRecorderConfig &config)
{
    return "image:" + config.folder.string();
}

std::optional<DiscRecorderProperties> ImageDiscRecorder::GetRecorderProperties() const
{
    if (m_pFaults->Fails(ImageRecorderStep::Properties))
        return std::nullopt;
    return DiscRecorder::GetRecorderProperties();
}

DiscResult ImageDiscRecorder::SetRecorderProperties(const DiscRecorderProperties &properties)
{
    if (m_pFaults->Fails(ImageRecorderStep::SetProperties))
        return DiscMasterResult::Failed;
    const DiscResult nResult = DiscRecorder::SetRecorderProperties(properties);
    // The speed is logged when the given properties yield a write speed, even if the base set
    // failed. The logged value is what WriteSpeed reports after the set.
    if (properties.ReadInt(DiscRecorderProperties::WriteSpeed))
        m_log.Append("speed " + std::to_string(WriteSpeed()));
    return nResult;
}
