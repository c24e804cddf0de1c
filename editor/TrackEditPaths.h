#pragma once

#include <QString>

#include <string>

// File paths between Qt and the engine, whose tasks and property stores take the bytes the
// file system uses.
namespace TrackEditPaths {

[[nodiscard]] std::string EncodedPath(const QString &strPath);
[[nodiscard]] QString DecodedPath(const std::string &path);

} // namespace TrackEditPaths
