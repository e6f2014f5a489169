#include "platform/process.h"

#include <unistd.h>

#include <filesystem>

#include "platform/unicode.h"

namespace vorx::platform {

uint32_t CurrentProcessId() { return getpid(); }
uint32_t CurrentThreadId() { return gettid(); }

std::u16string GetProgramPath() {
  std::error_code error;
  return FromUtf8(std::filesystem::read_symlink("/proc/self/exe", error).native());
}

}  // namespace vorx::platform
