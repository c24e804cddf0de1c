/*
 * Wraps a copy from TWaverIn::GetBuffer so that readers use Size and Data, which give 0 and null
 * when the copy is null.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// Owns one copy taken with TWaverIn::GetBuffer, which may be null.
class TWaverInAutoBuffer
{
public:
    // Takes the copy over; it is freed together with this object.
    explicit TWaverInAutoBuffer(std::unique_ptr<std::vector<std::uint8_t>> pBuffer)
        : m_pBuffer(std::move(pBuffer))
    { }

    [[nodiscard]] std::size_t Size() const { return m_pBuffer ? m_pBuffer->size() : 0; }
    [[nodiscard]] const std::uint8_t *Data() const
    {
        return m_pBuffer ? m_pBuffer->data() : nullptr;
    }

private:
    std::unique_ptr<std::vector<std::uint8_t>> m_pBuffer;
};
