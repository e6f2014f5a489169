// What the copy engine finds on the source disc: its sessions and tracks, with the pauses, index
// marks and ISRC of a CD's audio tracks, its media catalogue number and its CD-TEXT.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contracts/compilation/copy_description.h"
#include "contracts/drive/drive_driver.h"

namespace vorx::cdcopy {

struct SourceTrack {
  int32_t number = 0;
  int32_t session = 1;
  int32_t start = 0;   // of index 1
  int32_t blocks = 0;  // from index 1 to the end, as far as it can be read
  uint32_t pregap = 0;
  std::vector<int32_t> index_starts;  // of indexes 2 and later, absolute
  TRACKMODE mode = TRM_DATA_MODE1;
  uint8_t control = 0;
  std::string isrc;

  bool is_audio() const { return GetTrackModeDataKind(mode) == TrackDataKind::Audio; }
};

struct SourceDisc {
  std::unique_ptr<CTrackInfo> info;
  bool is_cd = false;
  std::vector<SourceTrack> tracks;
  std::string catalog_number;
  std::vector<uint8_t> cd_text;
};

// Null, after an error entry, when the disc cannot be analysed.
std::optional<SourceDisc> AnalyseSourceDisc(CDRDriver& driver, const CopyOptions& options);

// The lines of the results entry.
std::vector<std::u16string> DescribeSourceDisc(const SourceDisc& disc);

}  // namespace vorx::cdcopy
