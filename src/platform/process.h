// The running process and its threads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vorx::platform {

// The system's numbers. It may give them out again once the process or thread has ended.
uint32_t CurrentProcessId();
uint32_t CurrentThreadId();
// Whether a process of that number runs now, as far as this one may tell.
bool IsProcessRunning(uint32_t process_id);

// From -15 (idle) over 0 (normal) to 15 (time-critical), as on Windows. False when it is refused.
bool SetPriorityOfThread(uint32_t thread_id, int priority);

// The priority classes of Windows; elsewhere the calling thread's niceness, which the threads that
// it starts take over.
enum class ProcessPriority { Idle, BelowNormal, Normal, AboveNormal, High, RealTime };
std::optional<ProcessPriority> GetProcessPriority();  // nothing when it cannot be read
bool SetProcessPriority(ProcessPriority priority);    // false when it is refused

// The full path of the program that loaded the library; empty when it cannot be had.
std::u16string GetProgramPath();

// Empty when it is not set, and in a program that runs with more rights than its user.
std::u16string GetEnvironmentText(const std::u16string& name);

}  // namespace vorx::platform
