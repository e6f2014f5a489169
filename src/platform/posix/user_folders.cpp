#include "platform/user_folders.h"

#include "platform/process.h"

namespace vorx::platform {

std::u16string ApplicationDataFolder() {
  const std::u16string chosen = GetEnvironmentText(u"XDG_DATA_HOME");
  if (chosen.starts_with(u'/')) return chosen;
  const std::u16string home = GetEnvironmentText(u"HOME");
  return home.starts_with(u'/') ? home + u"/.local/share" : u"";
}

}  // namespace vorx::platform
