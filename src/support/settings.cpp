/*
 * Holds one process-wide pointer to the settings object and reads settings through it, falling
 * back to the caller's default while none is registered.
 */
#include "support/settings.h"

#include <atomic>

namespace vorx {
namespace {

std::atomic<CVorxPortab*> registered = nullptr;

}  // namespace

CVorxPortab::~CVorxPortab() {
  CVorxPortab* self = this;
  // Clears the registration only if it is still this object's, so destroying an old object leaves
  // its successor registered. The local copy is needed because a failed exchange overwrites it.
  registered.compare_exchange_strong(self, nullptr);
}

void SetVorxPortab(CVorxPortab* settings) { registered = settings; }

CVorxPortab* GetVorxPortab() { return registered; }

int32_t GetSettingInt(std::u16string_view section, std::u16string_view key, int32_t default_value) {
  // Loaded once, so the test and the call use the same pointer.
  CVorxPortab* const settings = GetVorxPortab();
  return settings ? settings->GetInt(section, key, default_value) : default_value;
}

std::u16string GetSettingString(std::u16string_view section, std::u16string_view key,
                                std::u16string_view default_value) {
  CVorxPortab* const settings = GetVorxPortab();
  return settings ? settings->GetString(section, key, default_value)
                  : std::u16string(default_value);
}

}  // namespace vorx
