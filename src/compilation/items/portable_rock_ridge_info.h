#pragma once

#include <string_view>

#include "contracts/file_system/rock_ridge_info.h"
#include "foundation/paths/dir_entry.h"

namespace vorx {

class CPortableFile;

// Whether the path ends in .exe, .cmd, .bat or .com.
bool IsExecutableExtension(std::u16string_view path);

// The POSIX attributes that stand for a file's Windows attributes: everybody may read it, write it
// unless it is read-only, and execute it when it is a directory or a program.
class CPortableRockRidgeInfo final : public CEditableRockRidgeInfo {
 public:
  // From what is already known of a file, which gets this name on the disc.
  CPortableRockRidgeInfo(const FileInfoRecord& file, std::u16string_view name);
  // Looks at the file, and takes its own name.
  explicit CPortableRockRidgeInfo(const CPortableFile& file);
};

}  // namespace vorx
