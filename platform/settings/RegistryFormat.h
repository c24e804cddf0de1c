#pragma once

#include <QSettings>

class QIODevice;

// The settings file format that keeps each value's registry type. A file holds the values of
// one key: first its own values, then one block per subkey ("section"):
//
//   "ShowStartUpTips"=dword:00000001
//   "CBF"=sz:"/home/user/clip.wav"
//
//   ["Settings"]
//   "InputLevel"=sz:"50"
//
// Texts are UTF-8 in double quotes; \\, \" and control characters (\n, \r, \t, \0, \xHH) are
// escaped. Types: dword (hex), sz, expand_sz. QSettings keys are "name" or "section/name"; the
// map's values are RegistryValue. Lines that do not parse are skipped: their values read as
// missing and are dropped at the next write.

// Registered with QSettings on first use; callable from any thread.
[[nodiscard]] QSettings::Format RegistryFormat();

bool ReadRegistryFormat(QIODevice &device, QSettings::SettingsMap &map);
// False (nothing written) when a value is not a RegistryValue.
bool WriteRegistryFormat(QIODevice &device, const QSettings::SettingsMap &map);
