#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <string>

#include <system_error>

// A temporary folder that removes itself with everything in it.
class TempDir
{
public:
    TempDir() = default;
    // Qt reads names as UTF-8 and cannot remove a file whose name is other bytes; the library
    // takes names as bytes.
    ~TempDir()
    {
        std::error_code error;
        std::filesystem::remove_all(path(), error);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    [[nodiscard]] std::filesystem::path path() const
    {
        return std::filesystem::path(m_dir.path().toStdString());
    }
    [[nodiscard]] std::string file(const std::string &name) const
    {
        return (path() / name).string();
    }

private:
    QTemporaryDir m_dir;
};
