#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorx::test {

// A new, empty folder that goes away with the object. Names below it are UTF-8 and use '/'.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The path to give to the engine.
  std::u16string Path(std::string_view name = {}) const;
  // The path to give to the host's tools (see shell.h).
  std::string Host(std::string_view name = {}) const;

  // Writes a file, and the folders above it. Answers Path(name).
  std::u16string Write(std::string_view name, std::string_view content) const;
  std::u16string MakeFolder(std::string_view name) const;
  // A file's whole content; empty when it is missing.
  std::string Read(std::string_view name) const;

 private:
  std::string host_path_;
};

// Incompressible bytes; the same arguments give the same bytes on every target.
std::string RandomBytes(size_t size, uint32_t seed = 1);

}  // namespace vorx::test
