#pragma once

#include "platform/burn/DiscMasterResults.h"
#include "platform/burn/DiscRecorderProperties.h"

#include <cstdint>
#include <optional>
#include <string>

struct DiscRecorderNames
{
    std::string strVendor;
    std::string strProduct;
    std::string strRevision;
};

// One recorder as a disc master lists it. The path is the recorder's stable identity (the
// device id the burn routine is given). Properties: "MaxWriteSpeed" (read-only) and
// "WriteSpeed", both as x factors (1x = 176.4 kB/s); a write speed of 0 asks for the fastest.
// Used by one thread at a time, like the disc master that listed it.
class DiscRecorder
{
public:
    DiscRecorder(std::string strPath, std::optional<DiscRecorderNames> names,
        std::string strDriveName, std::int32_t nMaxWriteSpeed);
    virtual ~DiscRecorder() = default;

    DiscRecorder(const DiscRecorder &) = delete;
    DiscRecorder &operator=(const DiscRecorder &) = delete;

    [[nodiscard]] const std::string &GetPath() const { return m_strPath; }
    // Empty when the recorder gives no vendor and product texts.
    [[nodiscard]] const std::optional<DiscRecorderNames> &GetDisplayNames() const
    {
        return m_names;
    }
    // The device node the user knows the drive by; empty when there is none.
    [[nodiscard]] const std::string &GetDriveName() const { return m_strDriveName; }

    // Empty when the recorder offers no property set.
    [[nodiscard]] virtual std::optional<DiscRecorderProperties> GetRecorderProperties() const;
    // Takes "WriteSpeed" from the set; other and read-only properties are ignored.
    virtual DiscResult SetRecorderProperties(const DiscRecorderProperties &properties);

    // Nothing stays open between calls, so closing only ends the caller's use.
    void Close() { }

    // The x factor the next recording asks for; 0 means the fastest.
    [[nodiscard]] std::int32_t WriteSpeed() const { return m_nWriteSpeed; }
    [[nodiscard]] std::int32_t MaxWriteSpeed() const { return m_nMaxWriteSpeed; }

private:
    std::string m_strPath;
    std::optional<DiscRecorderNames> m_names;
    std::string m_strDriveName;
    std::int32_t m_nMaxWriteSpeed;
    std::int32_t m_nWriteSpeed;
};
