// Facts about the operating system and the machine.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace vorx {

struct WindowsVersion {
  int major = 0;
  int minor = 0;
  bool is_nt = false;
  std::u16string service_pack;

  bool Is3x() const { return !is_nt && major < 4; }
  bool Is9x() const { return !is_nt && major >= 4; }
  bool Is98OrLater() const { return !is_nt && major == 4 && minor >= 10; }
  bool IsME() const { return !is_nt && major == 4 && minor >= 90; }
  // The second service release marks itself " B" or " C".
  bool Is95OSR2() const {
    return Is9x() && (IsME() || (service_pack.size() > 1 && service_pack[1] > u'A'));
  }
  bool Is2000OrLater() const { return is_nt && major >= 5; }
  bool IsXPOrLater() const { return Is2000OrLater() && (major >= 6 || minor != 0); }
  bool IsVistaOrLater() const { return major >= 6; }
};

// The engine asks in order to choose between an old and the current way of doing things, so Linux
// answers as a current NT does.
WindowsVersion GetWindowsVersion();

// For a system that is not Windows, its name and release ("Linux 6.1.0"); empty on Windows.
std::u16string GetOtherSystemName();

inline bool IsWindowsNT() { return GetWindowsVersion().is_nt; }
inline bool IsWindows3x() { return GetWindowsVersion().Is3x(); }
inline bool IsWindows9x() { return GetWindowsVersion().Is9x(); }
inline bool IsWindows95OSR2() { return GetWindowsVersion().Is95OSR2(); }
inline bool IsWindows98OrLater() { return GetWindowsVersion().Is98OrLater(); }
inline bool IsWindowsME() { return GetWindowsVersion().IsME(); }
inline bool IsWindows2000OrLater() { return GetWindowsVersion().Is2000OrLater(); }
inline bool IsWindowsXPOrLater() { return GetWindowsVersion().IsXPOrLater(); }
inline bool IsWindowsVistaOrLater() { return GetWindowsVersion().IsVistaOrLater(); }
inline bool IsMajorVersion4OrLater() { return GetWindowsVersion().major >= 4; }
inline bool IsWindows9xFamily() { return IsWindows9x(); }
inline bool IsWindowsNTOrHigher() { return IsWindowsNT(); }
inline bool IsWindows2kOrHigher() { return IsWindows2000OrLater(); }

// Whether this is a 32-bit process on a 64-bit Windows.
bool IsWow64();
// These ask about the machine, not the process.
bool IsProcessorIA64();
bool IsProcessorAMD64();

struct ShellVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
};
// Nothing where there is no Windows shell.
std::optional<ShellVersion> GetShellVersion();

// Physical memory in bytes; zeros when the system does not tell.
struct MemoryStatus {
  uint64_t total = 0;
  uint64_t available = 0;
};
MemoryStatus GetMemoryStatus();

// In bytes; 4 GiB and more read as the greatest value.
inline uint32_t GetTotalPhysicalMemory() {
  return std::min<uint64_t>(GetMemoryStatus().total, UINT32_MAX);
}
inline double GetTotalPhysicalMemoryAsDouble() { return GetTotalPhysicalMemory(); }
inline uint32_t GetAvailablePhysicalMemory() {
  return std::min<uint64_t>(GetMemoryStatus().available, UINT32_MAX);
}

// True when the ANSI code page has characters of several bytes, which on Linux it always has, or
// the system's language is Russian, Greek or Thai.
bool IsMultiByteOrSpecialLanguageSystem();

bool IsUserAdministrator();

// The system's sentence for the failure of the calling thread's last system call.
std::u16string GetLastErrorText();

}  // namespace vorx
