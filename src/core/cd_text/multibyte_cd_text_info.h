// CD-TEXT for a Japanese block, whose characters are all double-byte.
#pragma once

#include <string>
#include <vector>

#include "contracts/compilation/cd_text_info.h"

namespace vorx {

// The bytes of `text` in code page 932 with every single-byte character in its full-width form,
// one byte in each character of the result, as the pack builder writes them. At most 255 bytes
// of the code page are taken, cut between characters. Unchanged where the system lacks the code
// page; empty for 2048 characters or more.
std::u16string MakeDoubleByteText(std::u16string_view text);

// Holds texts made by MakeDoubleByteText(); the packs are built from them each time they are asked
// for, as a burn takes them for the lead-in. One thread at a time.
class CMultibyteCDTextInfo : public CAbstractCDTextInfo {
 public:
  std::u16string_view GetAlbumTitle() const override { return album_title_; }
  std::u16string_view GetAlbumArtist() const override { return album_artist_; }
  int32_t GetTrackCount() const override { return static_cast<int32_t>(titles_.size()); }
  std::u16string_view GetTrackTitle(int32_t index) const override;
  std::u16string_view GetTrackArtist(int32_t index) const override;

  // Empty when the packs cannot be built.
  std::span<const uint8_t> GetPackBuffer() override;
  bool GetBlockInfo(CdTextBlockInfo& info) const override {
    info = block_info_;
    return true;
  }

  // The texts are taken as they are; the third text and the value are not kept.
  bool AddTrack(std::u16string_view title, std::u16string_view performer,
                std::u16string_view third_text = {}, int32_t value = 0) override;
  // False for an index past the last track.
  bool InsertTrack(int32_t index, std::u16string_view title, std::u16string_view performer,
                   std::u16string_view third_text = {}, int32_t value = 0) override;

  void SetBlockInfo(CdTextBlockInfo info) { block_info_ = info; }
  // Replaces the texts by the converted ones of `source`; nothing for null.
  void FillFrom(const CAbstractCDTextInfo* source);

 private:
  CdTextBlockInfo block_info_;
  std::u16string album_title_;
  std::u16string album_artist_;
  std::vector<std::u16string> titles_;
  std::vector<std::u16string> performers_;
  std::vector<uint8_t> packs_;
};

}  // namespace vorx
