// Loading the engine's modules.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vorx::platform {

// The folder that holds the engine, its modules and its data files. It ends in a separator.
const std::u16string& GetLibraryFolder();

// The system's handle of the loaded module that holds `address`. It adds no reference.
void* ModuleHandleOf(const void* address);

// A loaded module. Destroy whatever it made before this object unloads it.
class Module {
 public:
  Module() = default;

  // Loads a module of the library's folder by its Windows name: "kelisogen.dll" is kelisogen.so on
  // Linux. No other folder is tried, and a name that is not a plain file name is refused.
  static Module Load(std::u16string_view name);

  // Loads a library by its full path. Not for names that come from outside.
  static Module LoadFromPath(const std::u16string& path);

  explicit operator bool() const { return handle_ != nullptr; }
  void* handle() const { return handle_.get(); }

  // The file it was loaded from; empty when nothing is loaded.
  std::u16string GetPath() const;

  // An exported function, or null: Find<int(const char*)>("Name").
  template <typename Function>
  Function* Find(const char* name) const {
    return handle_ ? reinterpret_cast<Function*>(FindAddress(name)) : nullptr;
  }

 private:
  struct Unload {
    void operator()(void* handle) const;
  };

  static std::u16string NativeFileName(std::u16string_view name);
  void* FindAddress(const char* name) const;

  std::unique_ptr<void, Unload> handle_;
};

}  // namespace vorx::platform
