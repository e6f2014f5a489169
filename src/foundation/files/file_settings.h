// What the settings say about files.
#pragma once

#include <cstdint>

#include "support/settings.h"

namespace vorx {

// Bits of the setting "Cache"/"UnBufPFileFlags": which files bypass the system's cache.
enum class UnbufferedUse : int32_t {
  CacheFiles = 0x008,
  WaveFiles = 0x020,  // of the tracks of audio CDs
  TemporaryFiles = 0x200,
};

inline bool IsUnbuffered(UnbufferedUse use) {
  return GetSettingInt(u"Cache", u"UnBufPFileFlags", 0) & static_cast<int32_t>(use);
}

inline bool UsesLookAheadBuffer() { return GetSettingInt(u"Cache", u"UseLookAheadBuf", 1) != 0; }

}  // namespace vorx
