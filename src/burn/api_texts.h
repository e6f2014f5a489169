#pragma once

#include "platform/format.h"
#include "support/text/messages.h"

namespace vorx {

// The burn's texts in the message file, with their arguments.
enum class ApiText : int32_t {
  NoMedium = 3,
  NoRoomForImage = 14,  // MB free, MB needed
  SimulationDropped = 43,
  CannotSimulate = 44,
  SpeedLowered = 45,  // speed, speed asked for
  NoCommonSpeed = 46,
  CannotWriteMedia = 49,
  NoRoomOnDisc = 50,   // MB free, MB needed
  SourceTooSlow = 81,  // new and old multiple of 1x
  MediumNotRead = 82,
  UnderrunProtectionOn = 83,  // its name
  AppendToData = 84,
  AppendToMixedMode = 85,
  AppendToCdExtra = 86,
  AppendAudioToAudio = 87,
  DataFileNotWritten = 75,  // its name
  DataFileNotRead = 76,     // its name
};

template <typename... Arguments>
std::u16string LoadText(ApiText text, const Arguments&... arguments) {
  return FormatStringW(LoadApiString(ToNumber(text)), arguments...);
}

}  // namespace vorx
