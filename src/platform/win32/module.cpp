#include "platform/module.h"

#include <windows.h>

#include "platform/win32/module_path.h"
#include "platform/win32/wide_text.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;  // the linker's name for the start of this library

namespace vorx::platform {

std::u16string GetModulePath(HMODULE module) {
  constexpr size_t kLongestPath = 32768;
  std::u16string path(kLongestPath, u'\0');
  const DWORD length = GetModuleFileNameW(module, AsWide(path.data()), path.size());
  return path.substr(0, length < path.size() ? length : 0);
}

const std::u16string& GetLibraryFolder() {
  static const std::u16string folder = [] {
    const std::u16string path = GetModulePath(reinterpret_cast<HMODULE>(&__ImageBase));
    return path.substr(0, path.find_last_of(u"\\/") + 1);
  }();
  return folder;
}

void* ModuleHandleOf(const void* address) {
  MEMORY_BASIC_INFORMATION region;
  return VirtualQuery(address, &region, sizeof region) != 0 ? region.AllocationBase : nullptr;
}

Module Module::LoadFromPath(const std::u16string& path) {
  Module module;
  // The flag makes the module's own imports resolve from its folder, not from the program's.
  module.handle_.reset(LoadLibraryExW(AsWide(path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  return module;
}

std::u16string Module::NativeFileName(std::u16string_view name) { return std::u16string(name); }

std::u16string Module::GetPath() const {
  return handle_ ? GetModulePath(static_cast<HMODULE>(handle_.get())) : std::u16string();
}

void* Module::FindAddress(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_.get()), name));
}

void Module::Unload::operator()(void* handle) const { FreeLibrary(static_cast<HMODULE>(handle)); }

}  // namespace vorx::platform
