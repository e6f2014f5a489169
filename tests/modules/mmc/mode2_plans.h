// A session of every kind of track that a CD written at once takes: a CD-ROM XA data track of
// form 1, a track of form 2 as a Video CD's, a raw mode 2 track, mode 1 and audio.
#pragma once

#include "formats/cd/sector_codec.h"
#include "tests/modules/mmc/driver_fixture.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {

struct WrittenTrack {
  TRACKMODE mode = TRM_DATA_MODE1;
  bool form2 = false;
  uint32_t blocks = 0;
  int32_t start = 0;
  std::string data;  // what the driver was given
};

struct Mode2Disc {
  std::vector<WrittenTrack> tracks;
};

// Blocks of 2336 bytes: a sub-header, then data; the codes are left to the driver.
inline std::string XaBlocks(uint32_t count, bool form2, uint32_t seed) {
  constexpr uint8_t kForm1Submode = 0x08, kForm2Submode = 0x20 | 0x40 | 0x02, kMpegVideo = 0x0F;
  std::string data = RandomBytes(size_t{count} * 2336, seed);
  for (uint32_t i = 0; i < count; ++i) {
    char* block = &data[size_t{i} * 2336];
    const char subheader[4] = {1, 1, static_cast<char>(form2 ? kForm2Submode : kForm1Submode),
                               static_cast<char>(form2 ? kMpegVideo : 0)};
    std::copy_n(subheader, 4, block);
    std::copy_n(subheader, 4, block + 4);
    std::fill_n(block + (form2 ? 2332 : 2056), form2 ? 4 : 280, '\0');
  }
  return data;
}

// Whole form 2 sectors of 2352 bytes at their blocks.
inline std::string RawForm2Sectors(int32_t start, uint32_t count, uint32_t seed) {
  const std::string xa = XaBlocks(count, true, seed);
  std::string data(size_t{count} * 2352, '\0');
  for (uint32_t i = 0; i < count; ++i) {
    auto* raw = reinterpret_cast<uint8_t*>(&data[size_t{i} * 2352]);
    std::copy_n(&xa[size_t{i} * 2336], 2336, raw + 16);
    cd::CompleteXaSector(cd::RawSector(raw, 2352), start + static_cast<int32_t>(i));
  }
  return data;
}

inline Mode2Disc BurnMode2Disc(Rig& rig, CdWriting writing) {
  Mode2Disc disc{.tracks = {{.mode = TRM_DATA_MODE2_2336, .blocks = 300},
                            {.mode = TRM_DATA_MODE2_2336, .form2 = true, .blocks = 310},
                            {.mode = TRM_DATA_RAW_MODE2, .form2 = true, .blocks = 300},
                            {.mode = TRM_DATA_MODE1, .blocks = 300},
                            {.mode = TRM_AUDIO_NOPRE, .blocks = 300}}};
  SessionPlan plan{.cd_writing = writing};
  for (const WrittenTrack& track : disc.tracks) {
    plan.tracks.push_back({.mode = track.mode, .pause_blocks = 150, .blocks = track.blocks});
  }
  EXPECT_OK(rig->BeginSession(plan));
  for (size_t t = 0; t < disc.tracks.size(); ++t) {
    WrittenTrack& track = disc.tracks[t];
    EXPECT_OK(rig->BeginTrack(t, track.start));
    const auto seed = static_cast<uint32_t>(t + 1);
    switch (track.mode) {
      case TRM_DATA_MODE2_2336: track.data = XaBlocks(track.blocks, track.form2, seed); break;
      case TRM_DATA_RAW_MODE2: track.data = RawForm2Sectors(track.start, track.blocks, seed); break;
      default: track.data = RandomBytes(track.blocks * GetTrackModeBlockSize(track.mode), seed);
    }
    const size_t size = GetTrackModeBlockSize(track.mode);
    for (uint32_t done = 0; done < track.blocks; done += 7) {
      EXPECT_OK(rig->WriteSectors(&track.data[done * size], track.start + done,
                                  std::min(7u, track.blocks - done)));
    }
    EXPECT_OK(rig->EndTrack());
  }
  EXPECT_OK(rig->EndSession());
  return disc;
}

}  // namespace vorx::test
