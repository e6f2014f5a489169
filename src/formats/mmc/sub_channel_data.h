// READ SUB-CHANNEL's answers (MMC-6): the current position, the catalogue number and a
// track's ISRC, behind a header with the audio status.
#pragma once

#include <string>

#include "formats/mmc/answer.h"
#include "formats/mmc/cdb.h"

namespace vorx::mmc {

struct SubChannelData {
  using Format = ReadSubChannelCommand::Format;
  enum AudioStatus : uint8_t {
    kPlaying = 0x11,
    kPaused = 0x12,
    kCompleted = 0x13,
    kNoStatus = 0x15
  };

  uint8_t audio_status = kNoStatus;
  Format format = Format::CurrentPosition;
  // Of the current position, and the ADR, control and track of an ISRC.
  uint8_t adr = 1;
  uint8_t control = 0;
  uint8_t track = 0;
  uint8_t index = 0;
  uint32_t absolute = 0;  // a block, or {0, minutes, seconds, frames} when asked in MSF
  uint32_t relative = 0;  // in the track
  // Of the catalogue number (13 digits) and the ISRC (12 characters): whether the disc has one.
  bool valid = false;
  std::string number;
  uint8_t frame = 0;  // where the number was read

  // Nothing for an answer without its header, of an unknown format, or shorter than its format.
  static std::optional<SubChannelData> Parse(ByteView answer);
  Bytes Write() const;
};

}  // namespace vorx::mmc
