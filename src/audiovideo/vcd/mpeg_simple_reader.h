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
  // A sector that lies whole in what was read ahead is seen there, without a copy.
  SectorKind ViewSector(uint8_t* buffer, ByteView* sector) override;
  // Reads the next `count` sectors into the caller's memory, sector k to `slots` + k x
  // `slot_size` + `offset` (`slot_size` at least `offset` + kVideoSectorDataSize), and their kinds
  // into `kinds`. Sectors that lie back to back in the file come in one read, straight into the
  // slots' memory. From a sector that cannot be read on, every kind is End.
  void ReadSectors(uint8_t* slots, uint32_t count, size_t slot_size, size_t offset,
                   SectorKind* kinds);
  std::unique_ptr<PFile> OpenAnotherFile() const override;
  void ReadRun(PFile& file, uint32_t first, uint32_t count, uint8_t* sectors, SectorKind* kinds,
               StreamsSeen& streams) const override;
  void NoteStreams(const StreamsSeen& streams) override;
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
  // Where sector `index` lies in the file; its length may exceed a sector's.
  struct Span {
    uint64_t start = 0;
    uint64_t length = 0;
  };
  Span SpanOf(uint32_t index) const;
  // The kind of a sector, noting in `streams` the stream that it shows.
  static SectorKind Classify(const uint8_t* sector, StreamsSeen& streams);
  SectorKind KindOf(const uint8_t* sector) { return Classify(sector, streams_); }
  // The `length` bytes from `start` on, in a buffer that reads ahead; null when they cannot be
  // read. Valid until the next call.
  const uint8_t* BytesAhead(uint64_t start, uint32_t length);
  // Sectors from the current one on that lie back to back, read in one piece into the tail of
  // the slots and moved to their places from the first on, so that no sector is overwritten
  // before it moved. Answers how many were delivered; a sector that cannot be read ends them.
  uint32_t ReadAdjacentSectors(uint8_t* slots, uint32_t count, size_t slot_size, size_t offset,
                               SectorKind* kinds);
  // The same from sector `first` on, with `file`, leaving the reader's state alone.
  uint32_t ReadRunOf(PFile& file, uint32_t first, uint32_t count, uint8_t* slots, size_t slot_size,
                     size_t offset, SectorKind* kinds, StreamsSeen& streams) const;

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
