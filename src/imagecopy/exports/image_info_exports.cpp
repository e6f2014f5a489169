#include "core/export_guard.h"
#include "imagecopy/image/image_info.h"
#include "vorx/devices.h"

using namespace vorx;

namespace {

std::u16string_view NameOf(const VORX_WCHAR* file_name) {
  return reinterpret_cast<const char16_t*>(file_name);
}

}  // namespace

VORX_DISC_INFO* VorxGetDiscImageInfo(const VORX_WCHAR* file_name) {
  return GuardExport(nullptr, [&]() -> VORX_DISC_INFO* {
    if (file_name == nullptr) return nullptr;
    return DescribeDiscImage(NameOf(file_name)).release();
  });
}

VORX_BOOL VorxIsMediumTypeSwitchableForImage(const VORX_WCHAR* file_name) {
  return GuardExport(VORX_BOOL{0}, [&]() -> VORX_BOOL {
    return file_name != nullptr && IsImageMediumSwitchable(NameOf(file_name));
  });
}
