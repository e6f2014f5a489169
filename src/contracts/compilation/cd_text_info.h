// The album and track texts of an audio CD, and the CD-TEXT packs that carry them in the lead-in.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace vorx {

class CDTextInfo;

// The language and character code of a block of CD-TEXT, as its size information records them.
struct CdTextBlockInfo {
  uint8_t language = 9;        // English; 0x69 is Japanese
  uint8_t character_code = 0;  // 0x00 single-byte, 0x80 double-byte
  bool double_byte = false;
};

// What the compilations, the generators and the drive side know of CD-TEXT. Tracks are counted
// from 0; an index out of range answers an empty text. One thread at a time.
class CAbstractCDTextInfo {
 public:
  virtual ~CAbstractCDTextInfo() = default;

  virtual std::u16string_view GetAlbumTitle() const = 0;
  virtual std::u16string_view GetAlbumArtist() const = 0;
  virtual int32_t GetTrackCount() const = 0;
  virtual std::u16string_view GetTrackTitle(int32_t index) const = 0;
  virtual std::u16string_view GetTrackArtist(int32_t index) const = 0;

  // The 18-byte packs, built once on the first call and then kept, so that texts changed
  // afterwards are not written. Empty when there are none or they cannot be built. Valid while
  // the object lives.
  virtual std::span<const uint8_t> GetPackBuffer() = 0;
  // Nothing unless the object knows its block's language and character code.
  virtual bool GetBlockInfo(CdTextBlockInfo& /*info*/) const { return false; }

  // The third text and the value are kept but never written.
  virtual bool AddTrack(std::u16string_view title, std::u16string_view performer,
                        std::u16string_view third_text = {}, int32_t value = 0) = 0;
  virtual bool InsertTrack(int32_t index, std::u16string_view title, std::u16string_view performer,
                           std::u16string_view third_text = {}, int32_t value = 0) = 0;

  // Null where the class cannot be copied.
  virtual std::unique_ptr<CAbstractCDTextInfo> Clone() const { return nullptr; }
  virtual CDTextInfo* AsCDTextInfo() { return nullptr; }
};

}  // namespace vorx
