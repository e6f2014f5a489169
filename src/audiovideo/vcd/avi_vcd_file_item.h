// A Video CD track of a video file that is not MPEG yet. Before the burn it only estimates its
// stream; Encode() makes the MPEG file that it is then read from like any MPEG file item. The
// encoded file stays until DeleteTemporaryFile(), which the end of the burn calls.
#pragma once

#include <memory>
#include <string>

#include "audiovideo/vcd/source_encoding.h"
#include "audiovideo/vcd/video_cd_item.h"
#include "audiovideo/vcd/video_encoding.h"

namespace vorx {

class CAVIVCDFileItem final : public CVCDFileItem {
 public:
  CAVIVCDFileItem(std::u16string_view path, int32_t options, const VideoEncodingTarget& target);

  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::AviFileItem || CVCDFileItem::IsKindOf(kind);
  }
  MediaKindTag GetKindTag() const override { return MediaKindTag::AviFile; }
  std::unique_ptr<CAbstractMediaItem> Clone() const override;

  // Asks the encoder plug-in about the source and estimates the stream. False, with an entry,
  // when no plug-in serves or the source cannot be read.
  bool ScanSource() override;
  // Until it is encoded, and again once its encoded file is gone.
  bool NeedsEncoding() const override { return !encoded_; }
  // Encodes and then scans the encoded file. An abort adds no entry.
  bool Encode(VideoScanProgress* progress, int32_t first_percent, int32_t last_percent) override;
  void DeleteTemporaryFile() override {
    encoding_.DeleteTempFile();
    encoded_ = false;
  }
  // The frame size and rate that the disc asks for.
  void SetVideoStandard(VideoStandard standard) override;

  const std::u16string& GetOutputFile() const { return encoding_.output_file(); }

 protected:
  // The estimate until the encoded file is scanned.
  uint32_t SizeInBlocks() const override;
  std::u16string_view GetReadPath() const override;

 private:
  VideoEncodingTarget target_;
  EncodingSettings settings_;
  SourceEncoding encoding_;
  uint32_t estimated_blocks_ = 0;
  bool encoded_ = false;
};

}  // namespace vorx
