// The restore settings file that a backup into files on a hard disk keeps in the root folder of
// their volume.
#pragma once

#include <string>
#include <string_view>

namespace vorx {

// Puts `text` in place of the restore settings file at `path`, by way of a file written in
// `folder` first, which must lie on the same volume. The new file is hidden. False when it could
// not be done; the old file, if any, is then left as it was, its attributes included.
bool ReplaceRestoreSettingsFile(const std::u16string& path, const std::u16string& folder,
                                std::string_view text);

}  // namespace vorx
