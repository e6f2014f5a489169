#include "platform/module.h"

namespace vorx::platform {

Module Module::Load(std::u16string_view name) {
  using namespace std::string_view_literals;
  const bool is_plain = !name.empty() && name.find_first_of(u"/\\:\0"sv) == name.npos;
  if (!is_plain || GetLibraryFolder().empty()) return {};
  return LoadFromPath(GetLibraryFolder() + NativeFileName(name));
}

}  // namespace vorx::platform
