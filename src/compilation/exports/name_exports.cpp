/*
 * Converts one name to what a given file system accepts, or tells whether it would have to change.
 * The export copies the name, Convert rewrites the copy in place through CNameAssignerBase, and
 * the result goes to the buffer if there is one.
 */
#include <cstring>

#include "compilation/names/name_assigner.h"
#include "core/export_guard.h"
#include "support/text/text.h"
#include "vorx/vorx.h"

namespace vorx {
namespace {

NameRole RoleOf(int32_t name_type) {
  if (name_type == VORX_NAME_OF_VOLUME) return NameRole::Volume;
  // Any type that is neither volume nor folder is treated as a file.
  return name_type == VORX_NAME_OF_FOLDER ? NameRole::Directory : NameRole::File;
}

// False for an unknown file system.
bool Convert(std::u16string& name, NameRole role, int32_t file_system) {
  if (file_system == VORX_NAMES_VIDEO && role == NameRole::Volume &&
      VorxGetLimitation(VORX_LIMITATION_RELAXED_VOLUME_NAMES, nullptr) != 0) {
    // With relaxed volume names, a DVD-Video volume takes the long-name path of UDF instead of the
    // DOS one.
    file_system = VORX_NAMES_UDF;
  }
  switch (file_system) {
    case VORX_NAMES_ISO9660:
    case VORX_NAMES_VIDEO:
      CNameAssignerBase::MakeDosName(name, role, file_system == VORX_NAMES_VIDEO);
      return true;
    case VORX_NAMES_UDF:
    case VORX_NAMES_JOLIET:
    case VORX_NAMES_LONG_JOLIET:
      CNameAssignerBase::MakeLongName(name, role, file_system == VORX_NAMES_UDF,
                                      file_system == VORX_NAMES_LONG_JOLIET);
      return true;
    default: return false;
  }
}

}  // namespace
}  // namespace vorx

int32_t VorxConvertToValidFileSystemName(const VORX_WCHAR* name, VORX_WCHAR* buffer,
                                         uint32_t bufferSize, int32_t nameType,
                                         int32_t fileSystem) {
  using namespace vorx;
  return GuardExport(0, [&]() -> int32_t {
    if (TextOrEmpty(name).empty()) return 0;
    std::u16string converted = name;  // the buffer may be the name itself
    if (buffer) std::memset(buffer, 0, bufferSize);
    if (!Convert(converted, RoleOf(nameType), fileSystem)) return 0;
    // Without a buffer this is a test: 1 means the name is not valid as it stands, but 0 may also
    // mean an unknown file system.
    if (!buffer) return converted != name;

    const size_t capacity = bufferSize / sizeof(VORX_WCHAR);
    if (capacity < 2) return 0;
    // The size is in bytes: 64 bytes are 32 characters, of which 31 may be text. The last one
    // keeps the zero from the memset as terminator.
    CopyText({buffer, capacity - 1}, converted);
    return 1;
  });
}
