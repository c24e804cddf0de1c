#pragma once

class MixerSystem;

// Makes another mixer system (an in-memory one in tests) the current one for its lifetime and
// puts the previous one back when destroyed. The system must outlive the override.
class MixerSystemOverride
{
public:
    explicit MixerSystemOverride(MixerSystem &system);
    MixerSystemOverride(const MixerSystemOverride &) = delete;
    MixerSystemOverride &operator=(const MixerSystemOverride &) = delete;
    ~MixerSystemOverride();

private:
    MixerSystem *m_pPrevious = nullptr;
};
