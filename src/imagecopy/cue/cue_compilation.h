// The compilation that burns the CD a cue sheet describes: one track of a data file's bytes for
// each TRACK of the sheet, with the sheet's CD-TEXT. kelcuegen makes its tracks.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "contracts/compilation/cd_text_info.h"
#include "contracts/compilation/media_item.h"
#include "core/recorders/burn_settings.h"
#include "formats/cue/cue_sheet_text.h"
#include "imagecopy/cue/cue_image_item.h"

namespace vorx {

class CAbstractCDRWINCompilation : public CCompilation {
 public:
  bool IsKindOf(ItemKind kind) const override { return kind == ItemKind::CueSheetCompilation; }
  std::u16string_view GetName() const override { return u"CAbstractCDRWINCompilation"; }
};

// Used from one thread. It owns its items, their sources and its CD-TEXT.
class CCDRWINCompilation : public CAbstractCDRWINCompilation, public CGenerator {
 public:
  CCDRWINCompilation();
  ~CCDRWINCompilation() override;

  // The sheet's path, from the first ReadCueFile() on.
  std::u16string_view GetName() const override { return cue_path_; }

  // Reads the sheet and makes its tracks. False when the sheet cannot be read, a line of it is
  // not understood, a data file cannot be opened or its tracks do not fit it; the items made
  // before the failure stay. No error entry is added.
  bool ReadCueFile(std::u16string_view path);
  // The same for the sheet's text; `path` is the sheet's own, whose folder relative paths are
  // taken from.
  bool ParseCueSheet(std::u16string_view path, std::string_view text);

  // Layout.
  DISC_TOC_TYPE GetSessionDiscType(int32_t session) override;
  std::unique_ptr<CTrackInfo> CreateTrackInfo(bool with_lead_in) override;
  bool IsFirstTrackData() override;
  bool GetFixationControl() override { return true; }
  CloseMode GetCloseMode() override { return CloseMode::DiscAtOnceOnly; }
  bool IsIncrementalWrite() override { return true; }
  // Links the items and names kelcuegen.
  std::u16string GetGeneratorLibraryName(const CTransferSettings*, CProgress*) override;

  // What the generator reads.
  int32_t GetItemCount() override { return static_cast<int32_t>(items_.size()); }
  CTransferItem* GetItem(int32_t index) override;
  CAbstractCDTextInfo* GetCdTextInfo() override { return cd_text_.get(); }
  DISC_TOC_TYPE GetDiscType() override { return GetSessionDiscType(0); }

  CCDRWINImageItem* GetFirstItem() { return items_.empty() ? nullptr : items_.front().get(); }
  std::span<const std::unique_ptr<CCDRWINImageItem>> items() const { return items_; }
  // Whether a CDG track asks for raw writing with the sub-channels from the host.
  bool WantsUltraRaw96() const { return ultra_raw96_; }

 private:
  bool BuildTracks(const cue::CueSheetText& sheet, std::u16string_view folder);
  void SetUpCdText(const cue::CueSheetText& sheet, std::u16string_view folder);
  void LinkItems();

  std::vector<std::unique_ptr<CCDRWINImageItem>> items_;
  std::unique_ptr<CAbstractCDTextInfo> cd_text_;
  std::u16string cue_path_;
  bool ultra_raw96_ = false;
};

// The form that the burn call makes, with the settings of its burn: a sheet with a CDG track is
// written raw, with the sub-channels from the host.
class CAPICueSheetCompilation final : public CCDRWINCompilation {
 public:
  bool ReadCueFile(std::u16string_view path);
  BurnSettings& GetBurnSettings() { return settings_; }

 private:
  BurnSettings settings_;
};

// The CD-TEXT of a sheet's CDTEXTFILE: packs as they were stored, without texts of their own.
class CCopyCDTextInfo final : public CAbstractCDTextInfo {
 public:
  explicit CCopyCDTextInfo(std::vector<uint8_t> packs) : packs_(std::move(packs)) {}

  std::u16string_view GetAlbumTitle() const override { return {}; }
  std::u16string_view GetAlbumArtist() const override { return {}; }
  int32_t GetTrackCount() const override { return 0; }
  std::u16string_view GetTrackTitle(int32_t) const override { return {}; }
  std::u16string_view GetTrackArtist(int32_t) const override { return {}; }
  std::span<const uint8_t> GetPackBuffer() override { return packs_; }
  bool AddTrack(std::u16string_view, std::u16string_view, std::u16string_view, int32_t) override {
    return false;
  }
  bool InsertTrack(int32_t, std::u16string_view, std::u16string_view, std::u16string_view,
                   int32_t) override {
    return false;
  }

 private:
  std::vector<uint8_t> packs_;
};

// A sheet names its files from the sheet's folder, with either separator; the host's own is used.
// Paths from a root or a drive are taken as they are.
std::u16string ResolveCuePath(std::string_view name, std::u16string_view sheet_folder);

// The packs of a raw CD-TEXT file: a last odd byte is left out. Nothing when the file is empty,
// no regular file or larger than a disc's lead-in holds.
std::optional<std::vector<uint8_t>> ReadCDTextFile(std::u16string_view path);

}  // namespace vorx
