// Reads every sector of an MPEG file once, for the stream's parameters and its I-frames.
#pragma once

#include "audiovideo/vcd/mpeg_sector_reader.h"
#include "audiovideo/vcd/mpeg_stream_info.h"

namespace vorx {

class MpegScanner {
 public:
  // The reader must outlive the scanner and stand at its first sector.
  explicit MpegScanner(MpegSectorReader& reader) : reader_(reader) {}

  // Fills the information. I-frames are listed only when `full` is set and the reader has no
  // list of its own. An abort ends the scan early, without an error.
  void Scan(VideoScanProgress* progress, bool full);
  const MpegStreamInfo& info() const { return info_; }

 private:
  MpegSectorReader& reader_;
  MpegStreamInfo info_;
};

}  // namespace vorx
