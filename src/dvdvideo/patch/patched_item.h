// A file of the compilation whose content is a patched copy held in memory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "compilation/items/iso_item.h"

namespace vorx {

struct FreeDeleter {
  void operator()(uint8_t* bytes) const { std::free(bytes); }
};
using MallocBuffer = std::unique_ptr<uint8_t, FreeDeleter>;

// Takes the place of the item it was copied from: name, place and times stay, the bytes are the
// buffer's. Its source path stays that of the file it replaces, which the check compares.
class CPatchedIsoListEntry final : public CBaseIsoItemInfo {
 public:
  // The buffer holds `replaced.GetSize()` bytes.
  CPatchedIsoListEntry(CBaseIsoItemInfo& replaced, MallocBuffer buffer);

  // The file the patched copy was made from.
  std::unique_ptr<PFile> OpenSourceContent();
  std::u16string GetPlainContentPath() override { return {}; }

 protected:
  // A new copy of the buffer each time.
  std::unique_ptr<PFile> CreateContentFile() override;

 private:
  MallocBuffer buffer_;
};

}  // namespace vorx
