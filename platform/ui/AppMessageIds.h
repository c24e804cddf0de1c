#pragma once

#include <cstdint>

// The program's private window messages. Each value is also the Qt event type that carries it.
inline constexpr std::uint32_t WM_TRACKLIST_CHANGED = 0x8065;
inline constexpr std::uint32_t WM_BURN_NEW_MESSAGE = 0x81F5;
inline constexpr std::uint32_t WM_BURN_PERCENT = 0x81F6;
inline constexpr std::uint32_t WM_BURN_TRACK = 0x81F7;
inline constexpr std::uint32_t WM_BURN_RESULT = 0x81F8;
inline constexpr std::uint32_t WM_BURN_STATE = 0x81F9;
inline constexpr std::uint32_t WM_BURN_JOB_ENDED = 0x81FA;
inline constexpr std::uint32_t WM_BURN_WRITE_SPEED = 0x81FB;
inline constexpr std::uint32_t WM_TASK_PROGRESS = 0x8259;
inline constexpr std::uint32_t WM_TASK_DOER_DONE = 0x825A;
inline constexpr std::uint32_t WM_WAVERIN_BUFFER = 0x82BC;
