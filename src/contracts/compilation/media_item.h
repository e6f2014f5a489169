// Audio and video tracks, and the compilations that are lists of them.
#pragma once

#include <memory>
#include <string>

#include "contracts/compilation/compilation.h"
#include "contracts/compilation/transfer_item.h"
#include "foundation/time/rational.h"

namespace vorx {

class CAbstractCDTextInfo;

// Four characters each, from the most significant byte down.
enum class MediaKindTag : uint32_t {
  Wave = 0x57415645,
  PlugIn = 0x504C5547,
  Callback = 0x43414C4C,
  FreeStyle = 0x46524545,
  AviFile = 0x41564946,
  VcdFile = 0x56434446,
};

// Times are in CD frames.
class CAbstractMediaItem : public CTransferItem {
 public:
  bool IsKindOf(ItemKind kind) const override { return kind == ItemKind::MediaItem; }
  std::u16string_view GetName() const override { return GetTitle(); }
  bool PrepareFilters() override = 0;
  bool ResetReader() override = 0;

  virtual MediaKindTag GetKindTag() const = 0;
  virtual bool IsPluginItem() const = 0;
  virtual std::unique_ptr<CAbstractMediaItem> Clone() const = 0;
  virtual void SetNextItem(CTransferItem* next) = 0;
  virtual int32_t GetTrackIndex() const { return 0; }

  // The source.
  virtual std::u16string_view GetFileName() const = 0;
  virtual bool IsSupported() { return true; }
  virtual bool ScanSource() = 0;
  virtual bool IsValid() const = 0;
  virtual bool PrepareRead() = 0;
  virtual bool ReadTags() = 0;
  virtual bool IsEmptyAudio() const = 0;
  virtual bool GetFilterFlag() const { return true; }
  virtual uint64_t GetDataSize() const = 0;  // bytes
  virtual uint32_t GetSizeInBlocks() const = 0;
  virtual uint64_t TimeToBytes(CRational) const { return 0; }
  virtual CRational BytesToTime(uint64_t) const { return CRational::FromFrames(0); }

  // The part of the source that is written.
  virtual CRational GetEffectiveStart() const = 0;
  virtual CRational GetEffectiveEnd() const = 0;
  virtual CRational GetStartTime() const { return GetEffectiveStart(); }
  virtual CRational GetEndTime() const { return GetEffectiveEnd(); }

  // Its place on the disc.
  virtual CRational GetStartPosition() const = 0;
  virtual CRational GetEndPosition() const = 0;
  virtual void SetPositions(CRational start) = 0;
  int32_t GetStartFrame() const { return GetStartPosition().GetCount(); }
  CRational GetEndFrameTime() const {
    return GetStartPosition() + CRational::FromFrames(static_cast<int32_t>(GetSizeInBlocks()));
  }

  // Texts.
  virtual std::u16string_view GetTitle() const = 0;
  virtual std::string GetISRC() const = 0;
  virtual void SetISRC(std::string_view isrc) = 0;
  virtual std::u16string_view GetCdTextPerformer() const = 0;
  virtual void SetCdTextPerformer(std::u16string_view performer) = 0;
  virtual std::u16string_view GetCdTextTitle() const = 0;
  virtual void SetCdTextTitle(std::u16string_view title) = 0;

  intptr_t GetUserData() const { return user_data_; }
  void SetUserData(intptr_t value) { user_data_ = value; }

 private:
  intptr_t user_data_ = 0;
};

// How a generator module reads the tracks of such a compilation.
class CGenerator {
 public:
  virtual ~CGenerator() = default;

  virtual int32_t GetItemCount() = 0;
  virtual CTransferItem* GetItem(int32_t index) = 0;  // null past the end
  virtual CAbstractCDTextInfo* GetCdTextInfo() = 0;   // null for none
  // The disc's media catalogue number: 13 digits, or empty for none.
  virtual std::string GetCatalogNumber() { return {}; }

  // By the mode of the first track.
  virtual DISC_TOC_TYPE GetDiscType() {
    CTransferItem* first = GetItem(0);
    TrackProperties track;
    if (!first || !first->GetTrackInfo(track)) return DISC_TOC_TYPE::Unknown;
    const bool is_mode2 = GetTrackModeDataKind(track.mode) == TrackDataKind::Mode2;
    return is_mode2 ? DISC_TOC_TYPE::CdRomXa : DISC_TOC_TYPE::CdRom;
  }
};

class CGeneratorCompilation : public CCompilation, public CGenerator {
 public:
  bool IsKindOf(ItemKind kind) const override { return kind == ItemKind::GeneratorCompilation; }
  std::u16string_view GetName() const override { return u"Generator Compilation"; }
};

}  // namespace vorx
