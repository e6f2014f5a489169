// The compilation that burns a disc image file: one plain image (an ISO image, or the raw image of
// one track), or an image of the engine's own format. The image generator (kelimagegen) writes its
// tracks, session by session.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contracts/compilation/compilation.h"
#include "contracts/compilation/image_compilation.h"
#include "core/recorders/burn_settings.h"
#include "imagecopy/image/image_item.h"
#include "imagecopy/image/image_reader.h"

namespace vorx {

// How the single track of a plain image is to be read.
class CLogicalCopyCompilation;
class DataReader;

struct PlainImageDescription {
  enum class Kind : int32_t { Audio = 0, Mode1 = 1, Mode2 = 2 };

  Kind kind = Kind::Mode1;  // any other value counts as mode 1 in 2048-byte blocks
  bool raw = false;         // mode 1 in raw 2352-byte sectors
  uint32_t header_bytes = 0;
  uint32_t trailer_bytes = 0;
  std::array<uint8_t, 2> mode_bytes{};  // their AND is the track's data-mode byte
  uint16_t block_size = 2048;
};

// Used on the thread of the burn. The image source and the image file stay the caller's. The
// layout of the tracks is the one that the image reader answers (image_reader.h).
class CImageCompilation : public CCompilation, public IImageTracks {
 public:
  CImageCompilation();
  ~CImageCompilation() override;

  // Keeps the file and reads its tracks. A plain image becomes one track of unknown mode, which
  // PrepareImage() describes. False, with an error entry, when the file holds no track.
  bool ReadImageFile(PFile* file);
  // For the one track of a plain image.
  void PrepareImage(const PlainImageDescription& description);
  // Opens and closes each track once. Answers whether there are several tracks, or one of audio.
  bool InitItems();
  // Closes the session list with one more session of `tracks` tracks.
  void AppendSession(uint32_t tracks) { contents_.sessions.push_back(tracks); }
  // Gives a bare HFS volume an Apple partition map in front of it. False when it cannot.
  bool DetectHfsPartition();

  PFile* GetImageSource() const { return image_source_; }
  void SetImageFile(PFile* file) {
    if (file) image_file_ = file;
  }
  PFile* GetImageFile() const { return image_file_; }

  const ImageContents& contents() const { return contents_; }
  ImageContents& contents() { return contents_; }
  int32_t GetItemCount() const { return static_cast<int32_t>(items_.size()); }
  CImageItem* GetItem(int32_t index) const;
  CImageItem* GetFirstItemOfSession(int32_t session) const;
  CImageItem* GetNextItemInSession(int32_t index) const;
  int32_t GetSessionCount() const { return static_cast<int32_t>(contents_.sessions.size()); }
  bool HasDataTrack() const;
  bool IsPlainImage() const { return plain_image_; }
  // The caller's word in place of the setting: 1 leaves the disc open, any other closes it.
  void SetCallersFixation(int32_t word) { callers_fixation_ = word; }
  bool HoldsDiscAtOnceTracks() const { return contents_.dao_layout; }

  virtual BurnSettings* GetBurnSettings() { return nullptr; }

  // The copy by files of an image of one open session of one Mode 1 track, made once; none for
  // other images. With `create` false, deletes the copy and answers none.
  CLogicalCopyCompilation* GetLogicalCopyCompilation(bool create);

  // ---- CCompilation
  bool IsKindOf(ItemKind kind) const override { return kind == ItemKind::ImageCompilation; }
  std::u16string_view GetName() const override { return name_; }
  int32_t GetNumberOfSessions() override { return GetSessionCount(); }
  std::unique_ptr<CTrackInfo> CreateTrackInfo(bool with_lead_in) override;
  DISC_TOC_TYPE GetSessionDiscType(int32_t session) override;
  bool IsFirstTrackData() override;
  bool GetFixationControl() override;
  CloseMode GetCloseMode() override;
  std::u16string GetGeneratorLibraryName(const CTransferSettings*, CProgress*) override;

  // ---- IImageTracks
  int32_t GetImageSessionCount() override { return GetSessionCount(); }
  CTransferItem* GetFirstTrackOfSession(int32_t session) override {
    return GetFirstItemOfSession(session);
  }
  std::string GetMediaCatalogNumber() override;
  std::vector<uint8_t> GetCdTextPacks() override { return contents_.cd_text; }
  uint32_t GetLayer0LastBlock() override { return contents_.layer0_last_block; }

 private:
  PFile* image_source_ = nullptr;
  PFile* image_file_ = nullptr;
  uint64_t image_size_ = 0;
  std::u16string name_;
  ImageContents contents_;
  std::vector<std::unique_ptr<CImageItem>> items_;  // one for each track of the contents
  bool plain_image_ = false;
  std::optional<int32_t> callers_fixation_;
  bool last_blocks_hold_data_ = false;
  std::unique_ptr<DataReader> data_reader_;
  std::unique_ptr<CLogicalCopyCompilation> logical_copy_;  // reads through the data reader
};

// What the burn call makes for an image, with burn settings of its own.
class CAPIImageCompilation final : public CImageCompilation {
 public:
  BurnSettings* GetBurnSettings() override { return &settings_; }
  // An image is written onto an empty disc, where it lies as it was mastered.
  bool IsIncrementalWrite() override { return true; }

 private:
  BurnSettings settings_;
};

}  // namespace vorx
