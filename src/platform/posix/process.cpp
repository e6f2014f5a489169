#include "platform/process.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/unicode.h"

namespace vorx::platform {

uint32_t CurrentProcessId() { return getpid(); }
uint32_t CurrentThreadId() { return gettid(); }

bool IsProcessRunning(uint32_t process_id) {
  // Zero and numbers that are negative as pid_t would name process groups.
  if (process_id == 0 || process_id > INT32_MAX) return false;
  // A process that belongs to another user cannot be signalled, but runs.
  return kill(static_cast<pid_t>(process_id), 0) == 0 || errno == EPERM;
}

bool SetPriorityOfThread(uint32_t thread_id, int priority) {
  // Linux keeps a niceness for each thread; that of the first thread counts as normal.
  return setpriority(PRIO_PROCESS, thread_id, getpriority(PRIO_PROCESS, getpid()) - priority) == 0;
}

std::u16string GetProgramPath() {
  std::error_code error;
  return FromNameBytes(std::filesystem::read_symlink("/proc/self/exe", error).native());
}

std::u16string GetEnvironmentText(const std::u16string& name) {
  const char* value = secure_getenv(ToUtf8(name).c_str());
  return FromNameBytes(value ? value : "");
}

}  // namespace vorx::platform
