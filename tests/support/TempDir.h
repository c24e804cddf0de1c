#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <string>

// A temporary folder that removes itself with everything in it.
class TempDir
{
public:
    TempDir() = default;

    [[nodiscard]] std::filesystem::path path() const
    {
        return std::filesystem::path(m_dir.path().toStdString());
    }
    [[nodiscard]] std::string file(const std::string &name) const { return (path() / name).string(); }

private:
    QTemporaryDir m_dir;
};
