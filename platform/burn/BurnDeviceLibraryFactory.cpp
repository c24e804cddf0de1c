/*
 * Chooses the burning library from the environment: libburn unless the image recorder is selected,
 * otherwise an image library built from the environment's settings, or null with a warning when
 * those settings fail to parse.
 */
#include "platform/burn/BurnDeviceLibraryFactory.h"

#include "platform/image/ImageBurnDeviceLibrary.h"
#include "platform/image/ImageRecorderConfig.h"
#include "platform/linux/LibburnBurnDeviceLibrary.h"

#include <QtGlobal>

#include <utility>

std::unique_ptr<BurnDeviceLibrary> CreateBurnDeviceLibrary()
{
    if (!ImageRecorderConfig::IsSelected())
        return std::make_unique<LibburnBurnDeviceLibrary>();
    std::optional<ImageRecorderConfig> config = ImageRecorderConfig::FromEnvironment();
    if (!config) {
        qWarning("The image recorder's environment variables are malformed.");
        return nullptr;
    }
    return std::make_unique<ImageBurnDeviceLibrary>(std::move(*config));
}
