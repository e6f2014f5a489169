// READ TOC/PMA/ATIP's answers of formats 0, 1, 2, 3 and 5 (MMC-6 6.26.3).
#pragma once

#include "formats/mmc/answer.h"

namespace vorx::mmc {

// Formats 0 and 1: a track's start, or each session's first track.
struct TocEntry {
  uint8_t adr = 0;
  uint8_t control = 0;
  uint8_t track = 0;     // 0xAA for the lead-out
  uint32_t address = 0;  // a block, or {0, minutes, seconds, frames} when asked in MSF
};

struct Toc {
  uint8_t first = 0;  // track or session
  uint8_t last = 0;
  std::vector<TocEntry> entries;

  // Nothing for an answer without its header.
  static std::optional<Toc> Parse(ByteView answer);
  Bytes Write() const;
};

inline constexpr uint8_t kLeadOutTrack = 0xAA;

// Formats 2 and 3: the Q sub-channel of the lead-in, or the program memory area.
struct QEntry {
  uint8_t session = 0;
  uint8_t adr = 0;
  uint8_t control = 0;
  uint8_t track = 0;
  uint8_t point = 0;
  Msf time{};
  uint8_t zero = 0;
  Msf point_time{};
};

// The points of the lead-in that say something other than where a track begins.
enum class QPoint : uint8_t {
  FirstTrack = 0xA0,  // its track number, and the session's disc type
  LastTrack = 0xA1,
  LeadOut = 0xA2,
  NextSession = 0xB0,
  RecordingPower = 0xC0,  // the first three bytes hold no time
};

struct FullToc {
  uint8_t first = 0;  // session, or 0 of the program memory area
  uint8_t last = 0;
  std::vector<QEntry> entries;

  static std::optional<FullToc> Parse(ByteView answer);
  Bytes Write() const;
};

// Format 5: the CD-TEXT packs of the lead-in, each with its CRC.
inline constexpr size_t kCdTextPackSize = 18;
struct CdTextAnswer {
  std::vector<std::array<uint8_t, kCdTextPackSize>> packs;

  static std::optional<CdTextAnswer> Parse(ByteView answer);
  Bytes Write() const;
};

}  // namespace vorx::mmc
