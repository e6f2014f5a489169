// How the lower layers and the modules reach the engine's settings object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorx {

// Settings are named by a section and a key.
class CVorxPortab {
 public:
  // Takes the object's registration back, if it still holds it.
  virtual ~CVorxPortab();

  virtual int32_t GetInt(std::u16string_view section, std::u16string_view key,
                         int32_t default_value) = 0;
  virtual std::u16string GetString(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view default_value) = 0;
  virtual void SetInt(std::u16string_view section, std::u16string_view key, int32_t value) = 0;
  virtual void SetString(std::u16string_view section, std::u16string_view key,
                         std::u16string_view value) = 0;
};

// Registers the process's settings object, or null. It stays the caller's.
void SetVorxPortab(CVorxPortab* settings);
CVorxPortab* GetVorxPortab();

// These read through the registered object, and answer the default when there is none.
int32_t GetSettingInt(std::u16string_view section, std::u16string_view key, int32_t default_value);
std::u16string GetSettingString(std::u16string_view section, std::u16string_view key,
                                std::u16string_view default_value = {});

}  // namespace vorx
