// The layer break of a dual-layer DVD-Video disc inside a title VOB: where it may lie, and the
// patched files that make the disc agree with it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "compilation/items/pfile_factory.h"
#include "contracts/compilation/file_item.h"
#include "dvdvideo/files/video_ts_file_set.h"

namespace vorx {

class CBaseIsoItemInfo;

inline constexpr uint32_t kEccBlockLength = 16;  // blocks; a layer begins with one

struct EccRange {
  uint32_t first_offset = 0;  // from the item's start block, both starts of ECC blocks
  uint32_t last_offset = 0;
};

// The ECC blocks that begin inside the item and within [first, last]; none when there is none.
std::optional<EccRange> ClipRangeToItemEccBlocks(uint32_t item_start, uint64_t size, int32_t first,
                                                 int32_t last);

// Lays the items behind `item` out as if it were `extra_bytes` longer, for its lifetime.
class BlockShiftGuard {
 public:
  BlockShiftGuard(CBaseIsoItemInfo* item, uint64_t extra_bytes);
  ~BlockShiftGuard();
  BlockShiftGuard(const BlockShiftGuard&) = delete;
  BlockShiftGuard& operator=(const BlockShiftGuard&) = delete;

 private:
  void Shift(int64_t blocks);

  CBaseIsoItemInfo* item_;
  uint32_t shift_ = 0;
};

// Made for one title VOB. Once registered it is the file factory of the set's files, which hold
// references to it; it must not outlive the compilation. Its items are pointers: make it after
// the check of the folder has replaced what it replaces.
class DvdVideoDualLayer final : public ICodingPFileFactoryInterface {
 public:
  DvdVideoDualLayer(CBaseIsoItemInfo& item, uint32_t first_offset, uint32_t last_offset);

  // Blocks from the item's start to the break; none when the window holds no place for one.
  std::optional<uint32_t> ComputeLayerBreak();
  // Hands itself to the set's files; answers that patched files are now in use.
  bool RegisterAsPFileFactory();
  std::unique_ptr<PFile> CreatePFile(std::unique_ptr<PFile> content,
                                     CBaseIsoItemInfo& item) override;

  uint32_t padding() const { return padding_; }
  bool breaks_inside_cell() const { return inside_cell_; }

 private:
  bool ReadBreakNavPack(const VideoTsFileSet::TitleSet& set, uint32_t sector, uint32_t& elapsed);
  bool VideoManagerIsSound(const VideoTsFileSet::TitleSet& set) const;
  std::unique_ptr<PFile> WrapTitleVob(std::unique_ptr<PFile> content, CBaseIsoItemInfo& item,
                                      const VideoTsFileSet::TitleSet& set);

  CBaseIsoItemInfo* break_item_;
  VideoTsFileSet files_;
  int64_t window_first_ = -1;
  int64_t window_last_ = -1;
  uint32_t item_start_ = 0;
  bool usable_ = false;
  bool inside_cell_ = false;
  uint32_t break_sector_ = UINT32_MAX;  // from the title VOBS start
  uint32_t cell_end_ = UINT32_MAX;
  uint32_t padding_ = 0;
  uint16_t new_cell_id_ = 0;
  uint16_t split_vob_id_ = 0;
  uint32_t elapsed_at_break_ = 0;
  bool registered_ = false;
};

// The break within [lowest, highest] inside a title VOB of a DVD-Video folder; with `patched`
// the set's files have the factory that patches them, and must be laid out again.
std::optional<LayerBreakPlace> PlaceTitleVobLayerBreak(CBaseIsoItemInfo& vob, uint32_t lowest,
                                                       uint32_t highest);

}  // namespace vorx
