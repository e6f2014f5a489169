#include "platform/process.h"

#include <windows.h>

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

std::u16string GetProgramPath() { return GetModulePath(nullptr); }

std::u16string GetEnvironmentText(const std::u16string& name) {
  std::u16string value(GetEnvironmentVariableW(AsWide(name), nullptr, 0), u'\0');
  const DWORD length = GetEnvironmentVariableW(AsWide(name), AsWide(value.data()), value.size());
  value.resize(length < value.size() ? length : 0);
  return value;
}

}  // namespace vorx::platform
