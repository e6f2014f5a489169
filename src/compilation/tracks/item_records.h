// The life of the ISO_ITEM_RECORDs that callers build their trees from.
#pragma once

#include <cstdint>
#include <memory>

#include "vorx/iso.h"

namespace vorx {

// A zeroed, tracked record of at least its own size; null without memory.
ISO_ITEM_RECORD* CreateIsoItem(uint32_t size = sizeof(ISO_ITEM_RECORD));
// Without links. Throws std::bad_alloc.
ISO_ITEM_RECORD* CopyIsoItem(const ISO_ITEM_RECORD& source);

// Both ignore null.
void FreeIsoItem(ISO_ITEM_RECORD* item);
void FreeIsoItemTree(ISO_ITEM_RECORD* first);

struct IsoItemTreeDeleter {
  void operator()(ISO_ITEM_RECORD* first) const { FreeIsoItemTree(first); }
};
// An item, the siblings after it and everything below them.
using IsoItemTree = std::unique_ptr<ISO_ITEM_RECORD, IsoItemTreeDeleter>;

}  // namespace vorx
