#include "platform/process.h"

#include <windows.h>

#include <utility>

#include "platform/win32/module_path.h"
#include "platform/win32/wide_text.h"

namespace vorx::platform {

uint32_t CurrentProcessId() { return GetCurrentProcessId(); }
uint32_t CurrentThreadId() { return GetCurrentThreadId(); }

bool IsProcessRunning(uint32_t process_id) {
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
  // A process that belongs to another user cannot be opened, but runs.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

bool SetPriorityOfThread(uint32_t thread_id, int priority) {
  const HANDLE thread = OpenThread(THREAD_SET_INFORMATION, FALSE, thread_id);
  if (!thread) return false;
  const bool done = SetThreadPriority(thread, priority);
  CloseHandle(thread);
  return done;
}

namespace {

constexpr std::pair<ProcessPriority, DWORD> kClasses[] = {
    {ProcessPriority::Idle, IDLE_PRIORITY_CLASS},
    {ProcessPriority::BelowNormal, BELOW_NORMAL_PRIORITY_CLASS},
    {ProcessPriority::Normal, NORMAL_PRIORITY_CLASS},
    {ProcessPriority::AboveNormal, ABOVE_NORMAL_PRIORITY_CLASS},
    {ProcessPriority::High, HIGH_PRIORITY_CLASS},
    {ProcessPriority::RealTime, REALTIME_PRIORITY_CLASS}};

}  // namespace

std::optional<ProcessPriority> GetProcessPriority() {
  const DWORD value = GetPriorityClass(GetCurrentProcess());
  for (const auto& [priority, windows_class] : kClasses) {
    if (windows_class == value) return priority;
  }
  return std::nullopt;
}

bool SetProcessPriority(ProcessPriority priority) {
  for (const auto& [known, windows_class] : kClasses) {
    if (known == priority) return SetPriorityClass(GetCurrentProcess(), windows_class);
  }
  return false;
}

std::u16string GetProgramPath() { return GetModulePath(nullptr); }

std::u16string GetEnvironmentText(const std::u16string& name) {
  std::u16string value(GetEnvironmentVariableW(AsWide(name), nullptr, 0), u'\0');
  const DWORD length = GetEnvironmentVariableW(AsWide(name), AsWide(value.data()), value.size());
  value.resize(length < value.size() ? length : 0);
  return value;
}

}  // namespace vorx::platform
