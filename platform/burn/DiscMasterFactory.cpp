/*
 * Chooses the disc master backend from the environment: libburn unless the image recorder is
 * selected, otherwise an image disc master built from its parsed configuration, or null when that
 * configuration cannot be used.
 */
#include "platform/burn/DiscMasterFactory.h"

#include "platform/image/ImageDiscMaster.h"
#include "platform/image/ImageRecorderConfig.h"
#include "platform/linux/LibburnDiscMaster.h"

#include <QtGlobal>

#include <utility>

std::unique_ptr<DiscMaster> CreateDiscMaster()
{
    if (!ImageRecorderConfig::IsSelected())
        return std::make_unique<LibburnDiscMaster>();
    std::optional<ImageRecorderConfig> config = ImageRecorderConfig::FromEnvironment();
    if (!config) {
        qWarning("The image recorder's environment variables are malformed.");
        return nullptr;
    }
    // A well-formed configuration can still ask for no disc master at all.
    if (config->bNoDiscMaster)
        return nullptr;
    return std::make_unique<ImageDiscMaster>(std::move(*config));
}
