#include "platform/system_info.h"

#include <shlwapi.h>
#include <windows.h>

#include <algorithm>

#include "platform/module.h"
#include "platform/win32/wide_text.h"

namespace vorx {
namespace {

using platform::Module;

// By its full path: a bare name would also be looked for in the program's and the working folder.
Module LoadSystemLibrary(std::u16string_view name) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return Module::LoadFromPath(std::u16string(platform::AsUtf16(folder)).append(u"\\").append(name));
}

// Windows 2000 lacks the function.
std::optional<WORD> NativeArchitecture() {
  const Module kernel = LoadSystemLibrary(u"kernel32.dll");
  const auto get_info = kernel.Find<void WINAPI(SYSTEM_INFO*)>("GetNativeSystemInfo");
  if (!get_info) return std::nullopt;
  SYSTEM_INFO info{};
  get_info(&info);
  return info.wProcessorArchitecture;
}

}  // namespace

WindowsVersion GetWindowsVersion() {
  OSVERSIONINFOW info{.dwOSVersionInfoSize = sizeof info};
  if (!GetVersionExW(&info)) return {};
  return {.major = static_cast<int>(info.dwMajorVersion),
          .minor = static_cast<int>(info.dwMinorVersion),
          .is_nt = info.dwPlatformId == VER_PLATFORM_WIN32_NT,
          .service_pack = platform::AsUtf16(info.szCSDVersion)};
}

std::u16string GetOtherSystemName() { return {}; }

bool IsWow64() {
  const Module kernel = LoadSystemLibrary(u"kernel32.dll");
  const auto ask = kernel.Find<BOOL WINAPI(HANDLE, BOOL*)>("IsWow64Process");
  BOOL is_wow64 = FALSE;
  return ask && ask(GetCurrentProcess(), &is_wow64) && is_wow64;
}

bool IsProcessorIA64() {
  const std::optional<WORD> architecture = NativeArchitecture();
  return architecture == PROCESSOR_ARCHITECTURE_IA64 ||
         architecture == PROCESSOR_ARCHITECTURE_IA32_ON_WIN64;
}

bool IsProcessorAMD64() { return NativeArchitecture() == PROCESSOR_ARCHITECTURE_AMD64; }

std::optional<ShellVersion> GetShellVersion() {
  const Module shell = LoadSystemLibrary(u"shdocvw.dll");
  const auto get_version = shell.Find<HRESULT CALLBACK(DLLVERSIONINFO*)>("DllGetVersion");
  DLLVERSIONINFO info{.cbSize = sizeof info};
  if (!get_version || FAILED(get_version(&info))) return std::nullopt;
  return ShellVersion{info.dwMajorVersion, info.dwMinorVersion};
}

MemoryStatus GetMemoryStatus() {
  MEMORYSTATUSEX status{.dwLength = sizeof status};
  if (!GlobalMemoryStatusEx(&status)) return {};
  return {status.ullTotalPhys, std::min(status.ullAvailPhys, status.ullTotalPhys)};
}

bool IsMultiByteOrSpecialLanguageSystem() {
  CPINFO code_page;
  if (GetCPInfo(CP_ACP, &code_page) && code_page.MaxCharSize > 1) return true;
  const WORD language = PRIMARYLANGID(GetSystemDefaultLangID());
  return language == LANG_RUSSIAN || language == LANG_GREEK || language == LANG_THAI;
}

bool IsUserAdministrator() {
  SID_IDENTIFIER_AUTHORITY authority = {SECURITY_NT_AUTHORITY};
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                0, 0, 0, 0, 0, 0, &administrators)) {
    return false;
  }
  BOOL is_member = FALSE;
  const bool checked = CheckTokenMembership(nullptr, administrators, &is_member);
  FreeSid(administrators);
  return checked && is_member;
}

}  // namespace vorx
