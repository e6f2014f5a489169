#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>

#include "platform/text_case.h"
#include "platform/unicode.h"

namespace vorx::platform {
namespace {

std::u16string FindLibraryFolder() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&FindLibraryFolder), &info) == 0) return {};
  std::error_code error;
  const std::filesystem::path file = std::filesystem::canonical(info.dli_fname, error);
  return error ? std::u16string() : FromNameBytes((file.parent_path() / "").native());
}

// The loader's name for us may be relative, so it is resolved before the process can change its
// working folder.
[[maybe_unused]] const std::u16string& kResolvedAtLoad = GetLibraryFolder();

}  // namespace

const std::u16string& GetLibraryFolder() {
  static const std::u16string folder = FindLibraryFolder();
  return folder;
}

void* ModuleHandleOf(const void* address) {
  Dl_info info;
  if (dladdr(address, &info) == 0) return nullptr;
  void* handle = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (handle != nullptr) dlclose(handle);
  return handle;
}

Module Module::LoadFromPath(const std::u16string& path) {
  Module module;
  if (!path.empty()) module.handle_.reset(dlopen(ToNameBytes(path).c_str(), RTLD_NOW | RTLD_LOCAL));
  return module;
}

std::u16string Module::NativeFileName(std::u16string_view name) {
  std::u16string file = ToLower(name);
  constexpr std::u16string_view kWindowsExtension = u".dll";
  if (!file.ends_with(kWindowsExtension)) return std::u16string(name);
  file.resize(file.size() - kWindowsExtension.size());
  return file + u".so";
}

std::u16string Module::GetPath() const {
  const link_map* entry = nullptr;
  if (!handle_ || dlinfo(handle_.get(), RTLD_DI_LINKMAP, &entry) != 0) return {};
  return FromNameBytes(entry->l_name);
}

void* Module::FindAddress(const char* name) const { return dlsym(handle_.get(), name); }

void Module::Unload::operator()(void* handle) const { dlclose(handle); }

}  // namespace vorx::platform
