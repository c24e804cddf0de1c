#include "Mp3TaskUtils.h"

#include "engine/base/UtilFuncsFolders.h"

#include <QString>

namespace Mp3TaskUtils {

std::string LongFileName(const std::string &path)
{
    const QString strPath = QString::fromStdString(path);
    if (strPath.toStdString() != path)
        return path;
    return UtilFuncs::GetLongFileName(strPath).toStdString();
}

std::int32_t Percent(std::int64_t nPart, std::int64_t nWhole)
{
    if (nWhole <= 0 || nPart <= 0)
        return 0;
    if (nPart >= nWhole)
        return 100;
    // File sizes stay far below 2^56, so the product cannot overflow.
    return static_cast<std::int32_t>(100 * nPart / nWhole);
}

} // namespace Mp3TaskUtils
