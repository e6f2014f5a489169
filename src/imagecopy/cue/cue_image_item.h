// One track of a cue sheet: its pause, made here, the bytes of its data file, and its gap after
// the data, made here too.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "contracts/compilation/transfer_item.h"
#include "imagecopy/cue/cue_data_source.h"

namespace vorx {

struct CueTrackLayout {
  TRACKMODE mode = TRM_ILLEGAL_MODE;
  uint32_t pregap = 0;   // blocks made in front of the data
  uint32_t index0 = 0;   // blocks at the data's start that still belong to the pause
  uint32_t postgap = 0;  // blocks made after the data
  // Lengths of index 1 and on, but the last, which takes the rest.
  std::vector<uint32_t> index_lengths;
  uint8_t flags = 0;  // cue::track_flag bits
  std::string isrc;
};

// Reads on the thread that runs the burn. Its pause and data come from Read() as one run of
// blocks: its description says delivers_pregap.
class CCDRWINImageItem final : public CTransferItem {
 public:
  // Takes the source. The item is usable when the source is valid, its mode has blocks and its
  // indexes fit a track.
  CCDRWINImageItem(std::unique_ptr<CAbstractDataSource> source, const CueTrackLayout& layout);
  ~CCDRWINImageItem() override;

  bool IsKindOf(ItemKind kind) const override { return kind == ItemKind::CueSheetItem; }
  std::u16string_view GetName() const override { return u"Cue Sheet Track"; }
  bool IsUsable() const { return usable_; }

  bool Open() override;
  // Past the end of the track come empty blocks of its mode.
  bool Read(void* buffer, uint32_t size, uint32_t* read) override;
  void Close() override;
  bool Seek(uint64_t) override { return true; }
  CTransferItem* GetNextItem() override { return next_; }
  void SetNextItem(CTransferItem* next) { next_ = next; }
  TRACKMODE GetSourceTrackMode() override { return layout_.mode; }

  uint32_t GetPregapLength() const { return layout_.pregap + layout_.index0; }
  uint32_t GetPostgapLength() const { return layout_.postgap; }
  TRACKMODE GetTrackMode() const { return layout_.mode; }
  // Pause, data and the gap after it, each block once.
  uint64_t GetTotalBlocks() const;
  uint64_t GetDataBlocks() const { return block_size_ ? data_length_ / block_size_ : 0; }
  uint8_t GetControl() const { return control_; }
  // The disc's block where the track's first pause block lies: the blocks it makes carry their
  // addresses from there. Until it is told, the first track's place is assumed.
  void SetFirstBlock(int64_t block) { first_block_ = block; }

 private:
  bool Describe();
  bool MakeEmptyBlock(uint8_t* block, int64_t number) const;
  bool CopyEmpty(uint8_t* out, uint32_t count);

  std::unique_ptr<CAbstractDataSource> source_;
  CueTrackLayout layout_;
  uint32_t block_size_ = 0;
  uint64_t data_length_ = 0;  // bytes
  uint64_t position_ = 0;     // bytes from the first block of the pregap
  uint8_t control_ = 0;
  int64_t first_block_ = -static_cast<int64_t>(kStandardPauseBlocks);
  bool usable_ = false;
  bool open_ = false;
  CTransferItem* next_ = nullptr;
  std::vector<uint8_t> empty_;  // one block
};

}  // namespace vorx
