#pragma once

#include "platform/settings/RegistrySettings.h"

#include <QString>

#include <cstdio>
#include <memory>

// The switch of the burn layer's own debug log: "DebugFacility" (dword) and "DebugFileName"
// (sz) in a user-scope store of its own, apart from the program's key. The log file lives in
// the user's state folder. Any thread; each call opens the store anew.
class BurnLogSettings
{
public:
    static constexpr const char *DebugFacility = "DebugFacility";
    static constexpr const char *DebugFileName = "DebugFileName";

    struct FileCloser
    {
        void operator()(std::FILE *pFile) const { std::fclose(pFile); }
    };
    using LogFile = std::unique_ptr<std::FILE, FileCloser>;

    // The values live in the store's key itself (no section).
    [[nodiscard]] static RegistrySettings Store();

    // "CDBurn.log" in the program's folder of $XDG_STATE_HOME (~/.local/state when unset).
    [[nodiscard]] static QString LogFilePath();

    // Opens the file for appending, creating it (mode 0600) and its missing folders (0700).
    // A symbolic link in the file's place is refused, never followed. Null on failure.
    [[nodiscard]] static LogFile OpenLogFile(const QString &strPath);
};
