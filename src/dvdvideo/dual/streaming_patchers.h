// The layer-break patches of a DVD-Video title set for a writer that streams its sectors in
// buffers instead of reading patched files. Sector numbers are absolute unless said otherwise;
// the navigation packs address their sectors from the start of the stream, which is the start of
// the title VOBS.
#pragma once

#include <cstdint>
#include <vector>

#include "dvdvideo/dual/nav_pack_patch.h"
#include "dvdvideo/dual/vtsi_patch.h"

namespace vorx {

// The caller passes every sector of its stream through Patch() in order and takes the pending
// sectors after each call, before it writes anything further. One thread.
class DualLayerDataPatcher {
 public:
  struct BreakInfo {
    uint64_t sector = 0;                          // the first sector of layer 1, on an ECC block
    uint32_t elapsed = 0;                         // the cell elapsed time there, a PlaybackTime
    uint16_t cell_id = NavPackPatch::kNoNewCell;  // of a split cell's second half
    uint32_t padding = 0;                         // sectors put in front of the break
  };

  virtual ~DualLayerDataPatcher() = default;
  // False when the buffer was refused. The buffer holds `count` whole sectors.
  virtual bool Patch(uint8_t* sectors, uint32_t count) = 0;
  virtual uint32_t GetPendingCount() const = 0;
  // Answers how many it copied, at most `most`.
  virtual uint32_t TakePending(uint8_t* sectors, uint32_t most) = 0;
  virtual std::optional<BreakInfo> GetBreakInfo() const = 0;
  // How many sectors the first buffer must hold, judged by its first sector; 0 for any.
  virtual uint32_t GetRequiredSectors(const uint8_t* first_sectors) const = 0;
};

// The title VOBs in which the break lies: inserts padding packs in front of the first
// navigation pack at or behind the search start so that it begins an ECC block, and patches the
// packs for it.
class DualLayerVobPatcher final : public DualLayerDataPatcher {
 public:
  DualLayerVobPatcher(uint64_t stream_start, uint64_t search_start);

  bool Patch(uint8_t* sectors, uint32_t count) override;
  uint32_t GetPendingCount() const override { return pending_count_; }
  uint32_t TakePending(uint8_t* sectors, uint32_t most) override;
  std::optional<BreakInfo> GetBreakInfo() const override;
  uint32_t GetRequiredSectors(const uint8_t*) const override { return 0; }

 private:
  void PatchBeforeBreak(uint8_t* sectors, uint32_t count, uint64_t limit);
  void RecordBreak(uint8_t* sectors, uint32_t count, uint32_t index, uint64_t accepted_before);
  void PatchBehindBreak(uint8_t* sectors, uint32_t count, uint64_t first_position);

  uint64_t stream_start_;
  uint64_t search_start_;
  uint64_t break_sector_ = 0;  // 0: none yet
  uint64_t accepted_ = 0;      // sectors handed out, padding included
  uint32_t padding_ = 0;
  std::vector<uint8_t> pending_;
  uint32_t pending_count_ = 0;
  uint32_t pending_taken_ = 0;
  uint16_t new_cell_id_ = NavPackPatch::kNoNewCell;
  bool renumbering_ = false;
  uint32_t elapsed_ = 0;
  NavPackPatch patch_;
};

// A title set's VTSI (IFO or BUP) for that break: two sectors of room for grown tables, which
// it hands out as pending sectors, a split cell and every address behind the break moved.
class DualLayerVtsiPatcher final : public DualLayerDataPatcher {
 public:
  struct Layout {
    uint64_t title_vobs_start = 0;  // where the VOBS lie now; 0: not given
    uint64_t menu_vobs_start = 0;
    uint64_t ifo_start = 0;
    uint64_t break_sector = 0;  // as the VOB patcher found it; 0: nothing to patch
    bool menu_domain = false;
    uint32_t elapsed = 0;
    uint16_t new_cell_id = NavPackPatch::kNoNewCell;
    uint32_t padding = 0;
  };

  explicit DualLayerVtsiPatcher(const Layout& layout) : layout_(layout) {}

  // Accepts one buffer, the whole VTSI.
  bool Patch(uint8_t* sectors, uint32_t count) override;
  uint32_t GetPendingCount() const override { return pending_count_; }
  uint32_t TakePending(uint8_t* sectors, uint32_t most) override;
  std::optional<BreakInfo> GetBreakInfo() const override { return std::nullopt; }
  uint32_t GetRequiredSectors(const uint8_t* first_sectors) const override;

 private:
  Layout layout_;
  std::vector<uint8_t> pending_;
  uint32_t pending_count_ = 0;
  uint32_t pending_taken_ = 0;
  bool done_ = false;
};

// The VTSI's size in sectors when the bytes begin with one, else 0.
uint32_t CheckVtsiIdentifier(const uint8_t* image, uint64_t size);

}  // namespace vorx
