// The CD-TEXT of a burn, or of a disc that was read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "contracts/compilation/cd_text_info.h"

namespace vorx {

// Holds the album's and the tracks' texts and the values that go with them; only titles and
// performers reach the packs. One thread at a time.
class CDTextInfo : public CAbstractCDTextInfo {
 public:
  explicit CDTextInfo(CdTextBlockInfo block_info = {});

  std::u16string_view GetAlbumTitle() const override { return album_.title; }
  std::u16string_view GetAlbumArtist() const override { return album_.performer; }
  int32_t GetTrackCount() const override { return static_cast<int32_t>(tracks_.size()); }
  std::u16string_view GetTrackTitle(int32_t index) const override;
  std::u16string_view GetTrackArtist(int32_t index) const override;

  // Logs the texts on the first call, which builds the packs; later calls answer the same packs.
  std::span<const uint8_t> GetPackBuffer() override;
  bool GetBlockInfo(CdTextBlockInfo& info) const override;

  bool AddTrack(std::u16string_view title, std::u16string_view performer,
                std::u16string_view third_text = {}, int32_t value = 0) override;
  // False for an index past the last track.
  bool InsertTrack(int32_t index, std::u16string_view title, std::u16string_view performer,
                   std::u16string_view third_text = {}, int32_t value = 0) override;

  std::unique_ptr<CAbstractCDTextInfo> Clone() const override;
  CDTextInfo* AsCDTextInfo() override { return this; }

  int32_t GetAlbumValue() const { return album_.value; }
  std::u16string_view GetAlbumText3() const { return album_.third_text; }
  int32_t GetTrackValue(int32_t index) const;  // 0 out of range
  std::u16string_view GetTrackText3(int32_t index) const;
  // Ignored while texts read from a disc are in force.
  void SetBlockInfo(CdTextBlockInfo info);
  int32_t GetLanguageCount() const { return language_count_; }
  // False for an index out of range.
  bool SetTrackArtist(int32_t index, std::u16string_view text);
  bool SetTrackTitle(int32_t index, std::u16string_view text);

  void Reset();
  // The third text and the value stay unless given.
  void SetAlbumTexts(std::u16string_view title, std::u16string_view performer,
                     const std::u16string_view* third_text = nullptr, int32_t value = 0);

  // Takes the texts of one block of packs read from a disc, `data` with the 4-byte header of the
  // drive's answer when `with_header`. Of several languages it takes that of the interface, or
  // with `prefer_other` English for a Japanese interface and Japanese for another one. False,
  // with no texts, when no block fits or none can be read.
  bool ParseRawCDText(std::span<const uint8_t> data, bool prefer_other, bool with_header);

 private:
  struct Texts {
    std::u16string title;
    std::u16string performer;
    std::u16string third_text;
    int32_t value = 0;
  };

  const Texts* Track(int32_t index) const;

  Texts album_;
  std::vector<Texts> tracks_;
  bool block_info_valid_ = true;
  CdTextBlockInfo block_info_;
  int32_t language_count_ = 0;
  std::vector<uint8_t> packs_;  // empty until built
};

}  // namespace vorx
