/*
 * Builds and reads raw byte files for the WAV tests. Append, Append16 and Append32 grow a byte
 * vector field by field, and Shortened cuts it to make truncated files. Store writes the vector
 * out, and Contents reads a whole file back.
 */
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Files of known bytes for the WAV tests, built without the code under test.
namespace WavTestBytes {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Contents(const std::string &strPath)
{
    std::ifstream file(strPath, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

inline void Store(const std::string &strPath, const Bytes &bytes)
{
    std::ofstream(strPath, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

inline void Append(Bytes &bytes, const char *pszId)
{
    // Copies exactly four characters, so the id must be at least four long; no terminator is
    // added.
    bytes.insert(bytes.end(), pszId, pszId + 4);
}

inline void Append16(Bytes &bytes, std::uint32_t nValue)
{
    // Low byte first, as WAV fields are little-endian; bits above 16 are dropped.
    bytes.push_back(std::uint8_t(nValue));
    bytes.push_back(std::uint8_t(nValue >> 8));
}

inline void Append32(Bytes &bytes, std::uint32_t nValue)
{
    Append16(bytes, nValue);
    // Low half, then high half, giving four little-endian bytes.
    Append16(bytes, nValue >> 16);
}

inline Bytes Shortened(Bytes bytes, std::size_t nSize)
{
    bytes.resize(nSize);
    return bytes;
}

} // namespace WavTestBytes
