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

namespace {

// Niceness for each class, and the least niceness that still counts as it.
struct NiceClass {
  ProcessPriority priority;
  int nice;
  int from;
};
constexpr NiceClass kNiceClasses[] = {
    {ProcessPriority::Idle, 19, 15},   {ProcessPriority::BelowNormal, 10, 5},
    {ProcessPriority::Normal, 0, -2},  {ProcessPriority::AboveNormal, -5, -7},
    {ProcessPriority::High, -10, -14}, {ProcessPriority::RealTime, -20, -20}};

}  // namespace

std::optional<ProcessPriority> GetProcessPriority() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (nice == -1 && errno != 0) return std::nullopt;
  for (const NiceClass& c : kNiceClasses) {
    if (nice >= c.from) return c.priority;
  }
  return ProcessPriority::RealTime;
}

bool SetProcessPriority(ProcessPriority priority) {
  for (const NiceClass& c : kNiceClasses) {
    if (c.priority == priority) return setpriority(PRIO_PROCESS, 0, c.nice) == 0;
  }
  return false;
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
