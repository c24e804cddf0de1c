#pragma once

// The results a modal window ends with, as its callers and message boxes compare them.
namespace ModalResult {

inline constexpr int Ok = 1;
// Also the result of a window closed any other way (title-bar button, Escape, "Close").
inline constexpr int Cancel = 2;
inline constexpr int Yes = 6;
inline constexpr int No = 7;

} // namespace ModalResult
