// A title VOB read through the navigation-pack patch of a layer break.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "dvdvideo/dual/nav_pack_patch.h"
#include "formats/dvd/ifo_tables.h"
#include "foundation/files/pfile.h"

namespace vorx {

// Read-only; owns the file it reads. The sectors from window first to window last (of this file,
// inclusive) belong to the second half of the split cell and get its id.
class NavPackFile final : public PFile {
 public:
  struct Window {
    uint16_t cell_id = NavPackPatch::kNoNewCell;  // none: only search pointers are patched
    int32_t first = 0;
    int32_t last = 0;
  };

  // The cell split at the break; a VOB id of 0 when none is.
  struct Split {
    uint16_t vob_id = 0;
    uint16_t new_cell_id = NavPackPatch::kNoNewCell;
  };

  // `break_sector` counts from the start of the title VOBS.
  NavPackFile(std::unique_ptr<PFile> inner, const Window& window, uint32_t elapsed_at_break,
              uint32_t break_sector, const Split& split);

  std::unique_ptr<PFile> Clone() override { return nullptr; }
  FileError Write(const void*, uint32_t, uint32_t* written) override;
  // Short at the end of the file.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override;
  FileError GetError() override { return inner_->GetError(); }
  FileError GetPosition(uint64_t* position) override;
  // From the end, the offset is added.
  FileError Seek(SeekOrigin origin, int64_t offset) override;
  FileError Close() override { return inner_->Close(); }
  const char16_t* GetFileName() override { return inner_ ? inner_->GetFileName() : u"?"; }
  FileError GetSize(uint64_t* size) override { return inner_->GetSize(size); }
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

 private:
  bool InWindow(int64_t sector) const;
  FileError ReadChunk(uint8_t* buffer, uint32_t count, uint32_t& got);
  // Reads up to `count` sectors from `sector` on and patches the whole ones.
  FileError ReadSectors(uint8_t* buffer, int64_t sector, uint32_t count, bool in_window,
                        uint32_t& bytes);

  std::unique_ptr<PFile> inner_;
  NavPackPatch patch_;
  Window window_;
  uint32_t elapsed_at_break_;
  uint32_t break_sector_;
  int64_t position_ = 0;
  std::array<uint8_t, dvd::kSectorSize> scratch_{};
};

}  // namespace vorx
