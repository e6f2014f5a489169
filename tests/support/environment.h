#pragma once

#include <string>

#include "tests/support/temp_folder.h"

namespace vorx::test {

// For this process and those that it starts.
void SetEnvironmentText(const char* name, const std::string& value);

// Hides the machine's drives, and has the library make its user-data folder below `data_home`
// where the system lets that be chosen.
void IsolateFromMachine(const TempFolder& data_home);

}  // namespace vorx::test
