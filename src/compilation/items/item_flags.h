// The flag words and small enumerations of an ISO item.
#pragma once

#include <cstdint>

#include "platform/flags.h"

namespace vorx {

enum class ItemFlagsA : uint16_t {
  None = 0,
  EntryKindImported = 0x0004,  // the three EntryKind bits belong to SetEntryKind()
  EntryKindFixed = 0x0008,
  Cached = 0x0080,        // WantsCaching(), unless that is overridden
  ContentEntry = 0x0100,  // made through the content interfaces; verification skips it
  KeepsCheckState = 0x0200,
  Generated = 0x0400,
  Structural = 0x0800,  // a root, or a content entry
  Initial = 0x1000,     // every new item has it
  Associated = 0x2000,  // an associated file (ECMA-119 6.5.4)
  EntryKindLinked = 0x8000,
};
VORX_FLAG_OPERATORS(ItemFlagsA);

enum class ItemFlagsB : uint16_t {
  None = 0,
  // The caller gave this name, so the name assignment keeps it.
  IsoLevel1NameGiven = 0x0004,
  IsoLevel2NameGiven = 0x0008,
  LongNameGiven = 0x0010,
  // On a directory: its children have had names of this kind assigned.
  IsoLevel1NamesAssigned = 0x0100,
  IsoLevel2NamesAssigned = 0x0200,
  LongNamesAssigned = 0x0400,
  Marked = 0x1000,
  Flag2000 = 0x2000,  // every new item has these two
  Flag4000 = 0x4000,
  NeedsRecorderPreparation = 0x8000,  // looked for on the files of a DVD-Video folder
};
VORX_FLAG_OPERATORS(ItemFlagsB);

// Where an item's data is.
enum class MultisessionState : uint8_t {
  New = 0,  // this session writes it
  Kept = 1,
  Imported = 2,
  Rewritten = 3,  // this session writes it again, though an earlier one holds it
};

inline bool IsWrittenBySession(MultisessionState state) {
  return state == MultisessionState::New || state == MultisessionState::Rewritten;
}

enum class CheckState : uint8_t {
  Unchecked = 0,
  Checked = 1,
  Partial = 2,
};

enum class SortKind : uint32_t {
  None = 0,
  Name = 1,
  Extension = 2,
  ModificationTime = 3,
  Size = 4,
  ListOrder = 5,
};

}  // namespace vorx
