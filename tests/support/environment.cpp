/*
 * Sets environment variables for tests and points the library away from the machine's own drives
 * and user data.
 */
#include "tests/support/environment.h"

#include <cstdlib>

#include "platform/simulated_drives.h"

namespace vorx::test {

void SetEnvironmentText(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

void IsolateFromMachine(const TempFolder& data_home) {
  SetEnvironmentText("XDG_DATA_HOME", data_home.Host());
  const char* drives = std::getenv(platform::kSimulatedDrivesVariable);
  // A list that is already set stays in force; an empty variable counts as unset.
  if (drives == nullptr || *drives == '\0') {
    SetEnvironmentText(platform::kSimulatedDrivesVariable, ";");  // a list without entries
  }
}

}  // namespace vorx::test
