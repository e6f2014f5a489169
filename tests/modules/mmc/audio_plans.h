#pragma once

#include "contracts/drive/drive_records.h"
#include "formats/cd/cd_text.h"

namespace vorx::test {

inline constexpr uint8_t kData = track_control::kData;
inline constexpr uint8_t kCopy = track_control::kCopyPermitted;

inline std::vector<uint8_t> SomePacks() {
  std::vector<uint8_t> packs;
  for (uint8_t sequence = 0; sequence < 5; ++sequence) {
    const auto pack = cd::CdTextPack{.sequence = sequence, .text = {'A', sequence}}.Write();
    packs.insert(packs.end(), pack.begin(), pack.end());
  }
  return packs;
}

// A data track, then audio with every feature: pauses of 0 and 5 s, index marks, ISRC, MCN,
// CD-TEXT, a copy bit, pre-emphasis, and a track shorter than a CD allows.
inline SessionPlan MixedPlan() {
  return {.tracks = {{.mode = TRM_DATA_MODE1, .pause_blocks = 150, .blocks = 1000},
                     {.mode = TRM_AUDIO_NOPRE,
                      .pause_blocks = 225,
                      .blocks = 2000,
                      .control = kCopy,
                      .index_marks = {500, 1200},
                      .isrc = "DEXY01234567"},
                     {.mode = TRM_AUDIO_PRE, .pause_blocks = 0, .blocks = 100},
                     {.mode = TRM_AUDIO_NOPRE, .pause_blocks = 375, .blocks = 800}},
          .cd_writing = CdWriting::CueSheet,
          .mcn = "0123456789012",
          .cd_text = SomePacks()};
}

}  // namespace vorx::test
