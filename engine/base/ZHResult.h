#pragma once

#include <cstdint>

// HRESULT-style result codes as the engine reports them; 0 is success.
using ZHResult = std::uint32_t;

inline constexpr ZHResult ZHResultOk = 0;
inline constexpr std::int32_t ZErrorInvalidParameter = 87;
inline constexpr std::int32_t ZErrorSemTimeout = 121;
inline constexpr std::int32_t ZErrorAlreadyExists = 183;
inline constexpr std::int32_t ZErrorSemNotFound = 187;
inline constexpr std::int32_t ZErrorTooManyPosts = 298;

// A positive system error becomes 0x8007xxxx with its low 16 bits; 0 or less is kept as it is.
constexpr ZHResult ZHResultFromError(std::int32_t nError)
{
    if (nError > 0)
        return 0x80070000u | (static_cast<std::uint32_t>(nError) & 0xFFFFu);
    return static_cast<ZHResult>(nError);
}
