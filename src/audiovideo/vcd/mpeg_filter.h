// Rebuilds an MPEG-1 program stream of any packet size into Video CD sectors: one packet of the
// first audio or video stream per sector, behind its pack header, the rest padded.
#pragma once

#include <optional>

#include "audiovideo/vcd/mpeg_byte_reader.h"
#include "audiovideo/vcd/mpeg_sector_reader.h"

namespace vorx {

class MpegFilter : public MpegSectorReader {
 public:
  // The file must outlive the filter.
  explicit MpegFilter(PFile& file) : input_(file) {}

  // Rewinds to the first byte.
  bool Prepare(VideoScanProgress* progress) override;
  bool Attach(PFile*) override { return false; }
  // A packet without a pack header in its sector gets 12 bytes left for one, and a packet that
  // does not fit is cut; both set WasRepaired().
  SectorKind ReadSector(uint8_t* sector) override;
  bool WasRepaired() const override { return repaired_; }
  bool HasStream(MpegStream) const override { return false; }
  bool GetSystemHeaderFlag() const override { return system_header_flag_; }
  std::optional<uint32_t> GetSectorCount() const override { return std::nullopt; }
  const IFrameBlocks* GetIFrameList() const override { return nullptr; }

  void SetRepairAllowed(bool allowed) { repair_allowed_ = allowed; }

 private:
  class SectorWriter;

  uint8_t TakeStartCode();
  SectorKind CopySystemHeader(SectorWriter& out);
  SectorKind CopyPacket(SectorWriter& out, uint8_t code, bool has_pack);
  // Passes the input's padding packets over; then either fills the sector or ends it with the
  // end code. Nothing when the input ends.
  std::optional<SectorKind> FinishSector(SectorWriter& out, SectorKind kind);
  SectorKind WriteEndSector(SectorWriter& out, SectorKind kind);
  bool SkipPacket();

  MpegByteReader input_;
  std::optional<uint8_t> pending_code_;
  bool started_ = false;
  bool repair_allowed_ = true;
  bool repaired_ = false;
  bool system_header_flag_ = false;
  bool video_end_written_ = false;
  bool audio_end_written_ = false;
};

}  // namespace vorx
