// Reads a file that is laid out in Video CD sectors already, at its pack boundaries: a plain MPEG
// file with packs of at most 2324 bytes, or a RIFF/CDXA copy of a disc's track.
#pragma once

#include <memory>
#include <vector>

#include "audiovideo/vcd/mpeg_sector_reader.h"

namespace vorx {

class MpegSimpleReader : public MpegSectorReader {
 public:
  // The file must outlive the reader, or be replaced with Attach().
  explicit MpegSimpleReader(PFile* file) : file_(file) {}

  // Indexes the packs: by their regular stride where they have one, else one by one. False, with
  // WasRepaired(), when the file has too few packs, packs that lie too far apart to be sectors,
  // or a scan that fails; false without it when the progress aborted.
  bool Prepare(VideoScanProgress* progress) override;
  bool Attach(PFile* file) override;
  SectorKind ReadSector(uint8_t* sector) override;
  bool WasRepaired() const override { return repaired_; }
  bool HasStream(MpegStream stream) const override { return streams_.Has(stream); }
  bool GetSystemHeaderFlag() const override { return system_header_flag_; }
  std::optional<uint32_t> GetSectorCount() const override { return count_; }
  const IFrameBlocks* GetIFrameList() const override {
    return iframes_complete_ ? &iframes_ : nullptr;
  }

  // Reads sector `index` without moving the current one.
  SectorKind ReadSectorAt(uint32_t index, uint8_t* sector);
  void SetSectorIndex(uint32_t index) { current_ = index; }

 private:
  enum class IndexResult { Trusted, NotTrusted, Failed };

  // Walks the start codes from the first byte until `limit` packs are listed (all for none).
  bool ScanPacks(std::optional<uint32_t> limit, VideoScanProgress* progress);
  bool FindStride();
  IndexResult CountByStride(VideoScanProgress* progress);
  bool IndexEveryPack(VideoScanProgress* progress);
  void FallBack();
  SectorKind KindOf(const uint8_t* sector);
  // Copies `length` bytes from `start` on, through a buffer that reads ahead.
  bool ReadBytes(uint64_t start, uint32_t length, uint8_t* out);

  PFile* file_;
  uint64_t file_size_ = 0;
  bool is_riff_ = false;
  StreamsSeen streams_;
  bool system_header_flag_ = false;
  bool repaired_ = false;
  IFrameBlocks iframes_;
  bool iframes_complete_ = false;
  std::vector<uint64_t> positions_;
  uint32_t first_stride_ = 0;  // sectors before it come from the table
  uint32_t data_length_ = kVideoSectorDataSize;
  uint32_t gap_ = 0;
  std::optional<uint32_t> count_;
  uint32_t current_ = 0;
  std::vector<uint8_t> ahead_;
  uint64_t ahead_start_ = 0;
  uint32_t ahead_size_ = 0;
};

}  // namespace vorx
