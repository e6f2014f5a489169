// The reports of the last ten burns, kept as UTF-8 text in the user-data folder.
#pragma once

#include <string_view>

namespace vorx {

// Adds a report, which should end in a line break, and drops the oldest beyond ten. The file is
// replaced in one step: after a failure (false) it is as it was.
bool AppendHistoryLog(std::u16string_view report);

}  // namespace vorx
