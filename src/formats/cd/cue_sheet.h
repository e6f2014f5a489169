// The cue sheet that SEND CUE SHEET hands a CD recorder before it writes a session at once: one
// 8-byte entry for every change of track or index, in the order of the disc, from the lead-in to
// the lead-out, with the catalogue number and the ISRCs as entries of their own (MMC-6).
//
// Numbers are binary; the lead-in's entry lies at 00:00:00, two seconds before block 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx::cd {

// What the host sends for each block of an entry's area, and what the drive makes itself. The
// main data are the low six bits, the sub-channel the high two.
enum DataForm : uint8_t {
  kAudio = 0x00,           // 2352 bytes of samples
  kGeneratedAudio = 0x01,  // none: the drive records silence (pauses, lead-in, lead-out)
  kMode1 = 0x10,           // 2048 bytes of user data; the drive adds sync, header and codes
  kRawMode1 = 0x11,        // the 2352 bytes of the sector
  // 2336 bytes of CD-ROM XA: the sub-header and what follows it; the drive adds sync and header,
  // and the codes of the form that the sub-header names.
  kXa = 0x20,
  kMode2 = 0x30,     // 2336 bytes behind the header, taken as they are
  kRawMode2 = 0x31,  // the 2352 bytes of the sector
  kMainDataMask = 0x3F,
  // With the lead-in: the host sends 96 bytes of the R to W channels a block, which carry the
  // CD-TEXT packs (see cd_text.h).
  kWithRw = 0x40,
  kSubChannelMask = 0xC0,
  kLeadInWithCdText = kGeneratedAudio | kWithRw,
};

// Bytes the host sends for each block of the form; nothing for a form that MMC does not know.
std::optional<uint32_t> HostBlockSize(uint8_t data_form);
// Whether the form carries mode 2 sectors, CD-ROM XA or not.
constexpr bool IsMode2Form(uint8_t data_form) {
  const uint8_t main = data_form & kMainDataMask;
  return main == kXa || main == kMode2 || main == kRawMode2;
}
// Whether the form carries audio, generated or not.
constexpr bool IsAudioForm(uint8_t data_form) {
  return (data_form & kMainDataMask) <= kGeneratedAudio;
}

struct CueSheetEntry {
  static constexpr size_t kSize = 8;
  static constexpr size_t kTextSize = 7;         // the bytes behind CTL/ADR of a text entry
  static constexpr uint8_t kLeadIn = 0;          // track
  static constexpr uint8_t kLeadOut = 0xAA;      // track
  static constexpr int32_t kLeadInBlock = -150;  // 00:00:00
  static constexpr uint8_t kCopyFree = 0x80;     // SCMS: copies of copies allowed
  enum Adr : uint8_t { kPosition = 1, kCatalogNumber = 2, kIsrc = 3 };

  uint8_t control = 0;  // four bits, as in the Q sub-channel
  uint8_t adr = kPosition;
  // Of a position.
  uint8_t track = 0;
  uint8_t index = 0;
  uint8_t data_form = kAudio;
  uint8_t scms = 0;
  int32_t block = kLeadInBlock;
  // Of a catalogue number or an ISRC: the characters, behind the track for an ISRC.
  std::array<uint8_t, kTextSize> text{};

  bool is_position() const { return adr == kPosition; }
  bool operator==(const CueSheetEntry&) const = default;
};

// The catalogue number (13 digits) and an ISRC (12 characters) take two entries each, which go
// in front of the lead-in's entry and of the track's first entry.
std::array<CueSheetEntry, 2> CatalogNumberEntries(std::string_view number);
std::array<CueSheetEntry, 2> IsrcEntries(uint8_t control, uint8_t track, std::string_view isrc);
// The text of two such entries, or nothing unless they are a pair of one kind.
std::optional<std::string> TextOfEntries(const CueSheetEntry& first, const CueSheetEntry& second);

struct CueSheet {
  std::vector<CueSheetEntry> entries;

  // Nothing unless the bytes are whole entries, each of a known ADR, a known data form, a track
  // and index below 100 (or the lead-out) and a time that exists. Whether the entries make a
  // disc is the drive's to judge.
  static std::optional<CueSheet> Parse(ByteView bytes);
  std::vector<uint8_t> Write() const;
};

}  // namespace vorx::cd
