// The restore settings file VRESTORE.INI in the root folder of a drive that holds backups: one
// line for each backup, "\PATH\NAME",PIECES(KIB), ended by a line feed alone. The path is that of
// the backup's files without their numbers and extension, from the drive's root.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorx::backup {

inline constexpr char kRestoreSettingsName[] = "VRESTORE.INI";

struct RestoreSettingsLine {
  std::string path;     // "\Backups\Server": 8-bit text, from the drive's root
  uint32_t pieces = 0;  // the backup's piece files
  uint64_t kib = 0;     // the size of all of them, in units of 1024 bytes

  bool operator==(const RestoreSettingsLine&) const = default;
};

// The quoted path by which a backup's line is found.
std::string RestoreSettingsKey(std::string_view path);
std::string WriteRestoreSettingsLine(const RestoreSettingsLine& line);
// Nothing for a line that is not of that form.
std::optional<RestoreSettingsLine> ParseRestoreSettingsLine(std::string_view line);

// The file with `line` as its last line, in place of the lines that hold its key. Empty lines go,
// and every other line stays as it was, in its order.
std::string ReplaceRestoreSettingsLine(std::string_view file, const RestoreSettingsLine& line);

}  // namespace vorx::backup
