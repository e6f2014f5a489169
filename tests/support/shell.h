// Runs tools of the Linux host, from native tests and from tests under Wine alike.
#pragma once

#include <string>
#include <string_view>

namespace vorx::test {

struct ShellResult {
  int exit_code = -1;
  std::string output;  // standard output and standard error

  bool ok() const { return exit_code == 0; }
};

// Runs a bash command line in a UTF-8 locale, with pipefail, and waits for it.
ShellResult Shell(const std::string& command);

// Like Shell(), but a non-zero exit (a missing tool, too) fails the test. Answers the output.
std::string MustRun(const std::string& command);

// The text as one shell word.
std::string Quote(std::string_view text);

// The start of a command line that runs a program of this build ("burn_folder"), through Wine
// where the build is for Windows.
std::string Program(std::string_view name);

// Wine's drive for the host's root folder.
inline constexpr char kHostRootDrive[] = "Z:";

// A file of the source tree, given from its root, as this program opens it: under Wine, on the
// drive of the host's root. The source folder is the one the tests were built from, so that they
// find it from any working folder.
std::string SourcePath(std::string_view relative_path);
// The same file as the host's tools see it, for Shell().
std::string HostSourcePath(std::string_view relative_path);

}  // namespace vorx::test
