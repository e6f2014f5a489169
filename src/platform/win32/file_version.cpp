#include "platform/file_version.h"

#include <windows.h>

#include <vector>

#include "platform/win32/wide_text.h"

namespace vorx::platform {

FileVersion GetFileVersion(const std::u16string& path) {
  if (path.empty()) return {};
  std::vector<uint8_t> resource(GetFileVersionInfoSizeW(AsWide(path), nullptr));
  if (resource.empty() || !GetFileVersionInfoW(AsWide(path), 0, resource.size(), resource.data())) {
    return {};
  }
  void* root = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(resource.data(), L"\\", &root, &size) || size < sizeof(VS_FIXEDFILEINFO)) {
    return {};
  }
  const auto& info = *static_cast<const VS_FIXEDFILEINFO*>(root);
  return {HIWORD(info.dwFileVersionMS), LOWORD(info.dwFileVersionMS), HIWORD(info.dwFileVersionLS),
          LOWORD(info.dwFileVersionLS)};
}

}  // namespace vorx::platform
