// Scans that the Video CD tests make, and what they learn of the PAL streams that the tests use.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "audiovideo/vcd/mpeg_filter.h"
#include "audiovideo/vcd/mpeg_scanner.h"
#include "foundation/files/portable_file.h"

namespace vorx::test {

// What a scan through the filter, which rebuilds the file's packs into sectors, learns of it.
inline MpegStreamInfo ScanThroughFilter(const std::u16string& path) {
  CPortableFile file(path, OpenMode::Read);
  MpegFilter filter(file);
  EXPECT_TRUE(filter.Prepare(nullptr));
  MpegScanner scanner(filter);
  scanner.Scan(nullptr, true);
  return scanner.info();
}

// MPEG-1 video of 352 × 288 at 25 frames a second, with Layer II audio at 44.1 kHz.
inline void ExpectPalVideoCdStream(const MpegStreamInfo& info) {
  EXPECT_EQ(info.width, 352u);
  EXPECT_EQ(info.height, 288u);
  EXPECT_EQ(info.frame_rate, 25.0f);
  EXPECT_EQ(info.sample_rate, 44100u);
  EXPECT_EQ(info.layer, 2u);
  EXPECT_FALSE(info.mpeg2);
}

}  // namespace vorx::test
