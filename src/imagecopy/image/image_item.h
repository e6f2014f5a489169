// A track of a disc image: its blocks are a byte range of the image file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contracts/compilation/layout_records.h"
#include "contracts/compilation/transfer_item.h"
#include "imagecopy/image/offset_pfile.h"
#include "imagecopy/image/track_relocator.h"

namespace vorx {

class CImageCompilation;
class CAbstractUnspecProgress;

// What a track holds, for its name.
enum class ImageContent : int32_t {
  Unknown = 0,
  Audio = 2,
  Iso9660 = 3,
  ApplePartitions = 4,
  IsoAndApple = 5,
  Mode1Data = 6,
  Mode2Data = 7,
  IsoAndJoliet = 9,
  DvdData = 10,
  BdData = 11,
  HdDvdData = 12,
};

// Used on the thread of the burn. The compilation outlives its items; the item's record and
// properties are those of its track in the compilation's contents.
class CImageItem final : public CTransferItem {
 public:
  // Over the bytes of track `index` of the compilation's image source.
  CImageItem(CImageCompilation& compilation, int32_t index);

  bool IsKindOf(ItemKind kind) const override { return kind == ItemKind::ImageItem; }
  std::u16string_view GetName() const override { return name_; }

  // ---- CTransferItem
  bool Open() override;
  // Delivers the track's blocks as its properties count them: zeros past the window's end, but a
  // read that the image cannot serve inside the window fails.
  bool Read(void* buffer, uint32_t size, uint32_t* read) override;
  void Close() override;
  bool Seek(uint64_t byte) override;
  CTransferItem* GetNextItem() override;
  bool GetTrackInfo(TrackProperties& track) override;
  void SetTrackInfo(const TrackProperties& track) override;
  TRACKMODE GetSourceTrackMode() override { return Mode(); }
  PFileLocation GetDriveLocation() override { return window_.GetDriveLocation(); }

  const ImageTrackRecord& record() const;
  ImageTrackRecord& record();
  COffsetPFile& window() { return window_; }
  uint32_t GetStartAddress() const { return record().start_block; }
  uint64_t GetDataLength() const { return window_.GetWindowLength(); }
  uint32_t GetBlockSize() const;
  bool IsDataTrack() const;
  bool IsAudioTrack() const { return !IsDataTrack(); }
  bool IsMode2Track() const;

  // Raw mode 2 blocks of a plain image get the CD sync pattern in front of each.
  void SetSyncRewrite(bool rewrite) { sync_rewrite_ = rewrite; }

  // The file-system content; detected once.
  ImageContent GetContentType();
  bool HasIsoVolume() { return relocator_.HasIsoVolume(); }
  bool HasJolietVolume() { return relocator_.HasJolietVolume(); }
  bool HasBootRecord() { return relocator_.HasBootRecord(); }
  bool HasApplePartitionMap();
  bool HasHfsData() const { return !hfs_data().empty(); }
  // An Apple partition map, written in front of the track's data; the track grows by its blocks.
  void SetHfsData(std::vector<uint8_t> data);
  const std::vector<uint8_t>& hfs_data() const;

  // Records where the track's file system holds block addresses, for a track that is written at
  // another start than it was mastered for. False when the track is written where it lies, or its
  // file system cannot be walked; it then keeps no patches.
  bool Relocate(CAbstractUnspecProgress* progress);
  // None unless Relocate() recorded them.
  const std::vector<CPatchEntry>* GetPatchInfos() const {
    return patch_state_ > 0 ? &patches_ : nullptr;
  }

 private:
  void DetectContentType();
  void NameAfterContent();
  TRACKMODE Mode() const { return TRACKMODE(uint16_t{record().track_mode}); }
  uint64_t HfsBytes() const { return hfs_data().size(); }

  CImageCompilation& compilation_;
  const int32_t index_;
  COffsetPFile window_;
  CTrackRelocator relocator_;
  std::vector<CPatchEntry> patches_;
  int32_t patch_state_ = 0;
  bool sync_rewrite_ = false;
  bool open_ = false;
  uint64_t position_ = 0;
  uint64_t length_ = 0;  // of what Read() delivers
  ImageContent track_content_ = ImageContent::Unknown;
  ImageContent file_system_content_ = ImageContent::Unknown;
  std::u16string name_;
};

}  // namespace vorx
