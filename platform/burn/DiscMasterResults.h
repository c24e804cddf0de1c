#pragma once

#include <cstdint>

// Result of a disc-master call, in the HRESULT form the disc master reports; 0 is success.
using DiscResult = std::uint32_t;

// The codes our disc masters return. The disc-master error range runs from 0x8004020B to
// 0x8004022E; the burn layer owns the texts for all of it.
namespace DiscMasterResult {
inline constexpr DiscResult Ok = 0;
inline constexpr DiscResult Failed = 0x80004005;
inline constexpr DiscResult InvalidArgument = 0x80070057;
inline constexpr DiscResult NotOpened = 0x8004020B;
inline constexpr DiscResult UserCancelled = 0x8004020D;
inline constexpr DiscResult RecordingIncomplete = 0x8004020E;
inline constexpr DiscResult NoMedia = 0x8004020F;
inline constexpr DiscResult UnusableMedia = 0x80040210;
inline constexpr DiscResult RecorderRemoved = 0x80040213;
inline constexpr DiscResult WriteSetupFailed = 0x80040215;
inline constexpr DiscResult RecorderNotReserved = 0x80040217;
inline constexpr DiscResult StagingAccessError = 0x80040218;
inline constexpr DiscResult NoMediaInformation = 0x80040219;
inline constexpr DiscResult TrackNotOpen = 0x8004021A;
inline constexpr DiscResult TrackStillOpen = 0x8004021B;
inline constexpr DiscResult DiscFull = 0x8004021C;
inline constexpr DiscResult EmptyImage = 0x8004021E;
inline constexpr DiscResult NoActiveFormat = 0x8004021F;
inline constexpr DiscResult NoActiveRecorder = 0x80040220;
inline constexpr DiscResult AlreadyOpen = 0x80040222;
inline constexpr DiscResult NoSpaceForStaging = 0x8004022A;
} // namespace DiscMasterResult
