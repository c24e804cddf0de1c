/*
 * Turns a player result code into the text shown to the user through one switch; 0 and any code
 * without a case fall to the default and give an empty string.
 */
#include "platform/audio/PlayerError.h"

namespace PlayerError {

std::string Text(uint32_t dwError)
{
    switch (dwError) {
    case AliasInUse:
        return "The alias is already in use.";
    case FileNotOpened:
        return "The sound file could not be opened.";
    case BadFileFormat:
        return "The sound file is not a WAV file of 44,100 Hz, 2 channels, 16 bits.";
    case DeviceNotOpened:
        return "The sound device could not be opened.";
    case OutOfRange:
        return "The position lies outside the sound.";
    default:
        return {};
    }
}

} // namespace PlayerError
