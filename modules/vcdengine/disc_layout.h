// What a Video CD or a Super Video CD says of its tracks in the files of its data track: the
// disc's information file, its entry points and, on a Super Video CD, its track list and search
// points. They are made from the compilation's answers once the layout of the data track has
// placed every MPEG track.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contracts/vcd/video_cd_engine.h"
#include "formats/vcd/descriptors.h"

namespace vorx::vcd_engine {

// A video's engine value until the data track's layout stores the absolute block at which the
// video's track (past its pause) begins.
inline constexpr int32_t kUnplaced = -1;
// Blocks of silence before the first MPEG sector of a track.
inline constexpr uint32_t kFrontMargin = 30;

// The videos' tracks follow the data track, which is track 1, in the compilation's order.
inline constexpr uint8_t kFirstVideoTrack = 2;
uint8_t VideoTrackNumber(int32_t index);

struct DiscDescriptors {
  vcd::InfoDescriptor info;
  vcd::EntriesDescriptor entries;
  vcd::TracksDescriptor tracks;
  vcd::SearchDescriptor search;
  vcd::ScanDescriptor scan;
};

enum class Placement { Required, Ignored };

// Nothing while a video has not been placed, unless placement is ignored: then unplaced videos
// count from block 0, which gives every file its size before the layout.
std::optional<DiscDescriptors> DescribeDisc(IVCDMediaDescription& disc,
                                            Placement placement = Placement::Required);

// The album identifier as the information file stores it: its first 16 characters, those outside
// ASCII as '_'.
std::string AlbumText(const char16_t* album);

}  // namespace vorx::vcd_engine
