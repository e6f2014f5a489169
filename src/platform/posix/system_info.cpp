#include "platform/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>

#include "platform/unicode.h"

namespace vorx {
namespace {

utsname SystemNames() {
  utsname names{};
  uname(&names);
  return names;
}

uint64_t PagesToBytes(long pages) {
  return pages > 0 ? uint64_t(pages) * sysconf(_SC_PAGESIZE) : 0;
}

}  // namespace

WindowsVersion GetWindowsVersion() { return {.major = 10, .minor = 0, .is_nt = true}; }

std::u16string GetOtherSystemName() {
  const utsname names = SystemNames();
  return FromUtf8(names.sysname) + u' ' + FromUtf8(names.release);
}

bool IsWow64() { return false; }
bool IsProcessorIA64() { return std::string_view(SystemNames().machine) == "ia64"; }
bool IsProcessorAMD64() { return std::string_view(SystemNames().machine) == "x86_64"; }

std::optional<ShellVersion> GetShellVersion() { return std::nullopt; }

MemoryStatus GetMemoryStatus() {
  return {PagesToBytes(sysconf(_SC_PHYS_PAGES)), PagesToBytes(sysconf(_SC_AVPHYS_PAGES))};
}

bool IsMultiByteOrSpecialLanguageSystem() { return true; }

bool IsUserAdministrator() { return geteuid() == 0; }

}  // namespace vorx
