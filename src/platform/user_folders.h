#pragma once

#include <string>

namespace vorx::platform {

// Where programs keep this user's data: the application-data folder, or on Linux XDG_DATA_HOME. It
// need not exist yet. Empty when the user has none.
std::u16string ApplicationDataFolder();

}  // namespace vorx::platform
