#include "platform/audio/MixerSystem.h"

#include "platform/audio/MixerSystemOverride.h"
#include "platform/linux/AlsaMixerSystem.h"

namespace {

// The override in force; null means the ALSA mixer system.
MixerSystem *s_pOverride = nullptr;

} // namespace

MixerSystem &CurrentMixerSystem()
{
    if (s_pOverride)
        return *s_pOverride;
    static AlsaMixerSystem s_alsa;
    return s_alsa;
}

MixerSystemOverride::MixerSystemOverride(MixerSystem &system)
    : m_pPrevious(s_pOverride)
{
    s_pOverride = &system;
}

MixerSystemOverride::~MixerSystemOverride()
{
    s_pOverride = m_pPrevious;
}
