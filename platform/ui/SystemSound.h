#pragma once

// The desktop's event sounds that greet the user when a message box opens.
enum class SystemSoundId
{
    Question, // "dialog-question"
    Exclamation, // "dialog-warning"
};

namespace SystemSound {

// Starts the sound through libcanberra without waiting for it; falls back to the plain beep when
// libcanberra is missing or cannot play it. User-interface thread only.
void Play(SystemSoundId id);

// How many times this process asked for the sound; tests read it.
[[nodiscard]] int PlayedCount(SystemSoundId id);

} // namespace SystemSound
