#include "platform/user_folders.h"

#include <shlobj.h>

#include "platform/win32/wide_text.h"

namespace vorx::platform {

std::u16string ApplicationDataFolder() {
  char16_t path[MAX_PATH];
  const HRESULT result = SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                          SHGFP_TYPE_CURRENT, AsWide(path));
  return SUCCEEDED(result) ? path : u"";
}

}  // namespace vorx::platform
