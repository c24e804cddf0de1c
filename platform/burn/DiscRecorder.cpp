/*
 * Holds a listed recorder's identity and its requested write speed, and copies that speed into and
 * out of a property set.
 */
#include "platform/burn/DiscRecorder.h"

#include <utility>

// The requested write speed starts at the maximum the recorder reports.
DiscRecorder::DiscRecorder(std::string strPath, std::optional<DiscRecorderNames> names,
    std::string strDriveName, std::int32_t nMaxWriteSpeed)
    : m_strPath(std::move(strPath))
    , m_names(std::move(names))
    , m_strDriveName(std::move(strDriveName))
    , m_nMaxWriteSpeed(nMaxWriteSpeed)
    , m_nWriteSpeed(nMaxWriteSpeed)
{ }

std::optional<DiscRecorderProperties> DiscRecorder::GetRecorderProperties() const
{
    DiscRecorderProperties properties;
    properties.WriteInt(DiscRecorderProperties::MaxWriteSpeed, m_nMaxWriteSpeed);
    properties.WriteInt(DiscRecorderProperties::WriteSpeed, m_nWriteSpeed);
    return properties;
}

DiscResult DiscRecorder::SetRecorderProperties(const DiscRecorderProperties &properties)
{
    // A set without "WriteSpeed" leaves the current speed as it is; any value is taken and the
    // call returns Ok.
    if (const auto nSpeed = properties.ReadInt(DiscRecorderProperties::WriteSpeed))
        m_nWriteSpeed = *nSpeed;
    return DiscMasterResult::Ok;
}
