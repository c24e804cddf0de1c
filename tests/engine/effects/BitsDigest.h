#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// FNV-1a over the bytes of the doubles: equal only when every bit of every value is.
inline std::uint64_t BitsDigest(
    const std::vector<double> &v, std::uint64_t nHash = 14695981039346656037u)
{
    for (const double d : v) {
        unsigned char bytes[sizeof d];
        std::memcpy(bytes, &d, sizeof d);
        for (const unsigned char c : bytes)
            nHash = (nHash ^ c) * 1099511628211u;
    }
    return nHash;
}
