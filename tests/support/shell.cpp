/*
 * Runs a bash script and hands back its exit code with all it printed. Shell() passes the command
 * and its output through files in a temporary folder, and SpawnAndWait() hides how bash is
 * started: by posix_spawn in a native build, by Wine's ntdll in a Windows build. The other
 * functions make quoted words, program names and paths for such commands.
 */
#include "tests/support/shell.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace vorx::test {
namespace {

#ifdef _WIN32
// CreateProcess can start a host program but cannot wait for it.
int SpawnAndWait(const char* const* arguments) {
  using Spawn = LONG(WINAPI*)(const char* const*, int wait);
  const FARPROC spawn = GetProcAddress(GetModuleHandleA("ntdll"), "__wine_unix_spawnvp");
  // The 1 asks the call to wait. Where ntdll lacks the export, the result is -1.
  return spawn ? reinterpret_cast<Spawn>(reinterpret_cast<void*>(spawn))(arguments, 1) : -1;
}
#else
int SpawnAndWait(const char* const* arguments) {
  pid_t child = 0;
  int status = 0;
  const auto* argv = const_cast<char* const*>(arguments);
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
  // A child ended by a signal has no exit code and gives -1, too.
  return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

}  // namespace

ShellResult Shell(const std::string& command) {
  const TempFolder folder;
  // The exec line comes before the command, so that all the command prints lands in the file. Its
  // input is empty: a tool that asks for some meets the end of file and does not hang.
  folder.Write("command", "export LC_ALL=C.UTF-8 PATH=$PATH:/usr/sbin\nset -o pipefail\nexec >" +
                              Quote(folder.Host("output")) + " 2>&1 </dev/null\n" + command + "\n");
  const std::string script = folder.Host("command");
  const char* const arguments[] = {"/bin/bash", script.c_str(), nullptr};
  const int exit_code = SpawnAndWait(arguments);
  return {exit_code, folder.Read("output")};
}

std::string MustRun(const std::string& command) {
  const ShellResult result = Shell(command);
  EXPECT_EQ(result.exit_code, 0) << command << "\n" << result.output;
  return result.output;
}

std::string Quote(std::string_view text) {
  std::string word = "'";
  // A quote closes the word, adds an escaped quote and opens the word again: it's becomes
  // 'it'\''s'.
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// Tests run in build/<target>/bin.
std::string Program(std::string_view name) {
#ifdef _WIN32
  return Quote(HostSourcePath("scripts/wine")) + " ./" + std::string(name) + ".exe";
#else
  return "./" + std::string(name);
#endif
}

std::string SourcePath(std::string_view relative_path) {
#ifdef _WIN32
  return kHostRootDrive + HostSourcePath(relative_path);
#else
  return HostSourcePath(relative_path);
#endif
}

std::string HostSourcePath(std::string_view relative_path) {
  return VORX_SOURCE_DIR "/" + std::string(relative_path);
}

}  // namespace vorx::test
