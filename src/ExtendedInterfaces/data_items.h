// The flat functions of the items of an extended data compilation: their times, marks and names,
// and copies of them. Each does nothing and answers 0 or null for a null object.
//
// Times are seconds since 1970 (UTC); a setter takes them as two 32-bit halves, the low one first.
// Name kinds are those of data_compilation.h: 0 the caller's own name, 1 ISO 9660, 2 Joliet, 3 UDF.
#pragma once

#include <cstdint>

#include "ExtendedInterfaces/data_compilation.h"

namespace vorx {

// The caller's protection flags of an item. An item with any of them is neither moved nor
// replaced by a move; what else they mean is the caller's.
inline constexpr uint32_t kItemProtectionFlags = 0x100 | 0x200 | 0x400;

// An item of no tree, as DataItemCreateCopy made it; 0 for an item that is in a tree.
int32_t DataItemFree(CBaseIsoItemInfo* item);

// Empty when the item has no source. Valid while the item lives and its source is unchanged.
const char16_t* DataItemGetSourcePath(CBaseIsoItemInfo* item);
int64_t DataItemGetModificationTime(const CBaseIsoItemInfo* item);
int64_t DataItemGetAccessTime(const CBaseIsoItemInfo* item);
int64_t DataItemGetCreationTime(const CBaseIsoItemInfo* item);
int64_t DataItemGetAddedTime(const CBaseIsoItemInfo* item);
int32_t DataItemSetAddedTime(CBaseIsoItemInfo* item, uint32_t low, uint32_t high);

// The protection flags above. Setting adds to those the item has.
uint32_t DataItemGetProtectionFlags(const CBaseIsoItemInfo* item);
int32_t DataItemSetProtectionFlags(CBaseIsoItemInfo* item, uint32_t flags);
bool IsProtected(const CBaseIsoItemInfo& item);

// 0 to 2; files of a higher priority lie first on the disc. Others are 0.
int32_t DataItemGetPriority(const CBaseIsoItemInfo* item);
int32_t DataItemSetPriority(CBaseIsoItemInfo* item, int32_t priority);

// 0 written by this burn, 1 and 2 kept from the earlier session, 3 on the disc before and written
// again. Others are 0. An item read from the disc is 2 until it is refreshed from a source.
int32_t DataItemGetSessionKind(const CBaseIsoItemInfo* item);
int32_t DataItemSetSessionKind(CBaseIsoItemInfo* item, int32_t kind);
// Takes the times, size and attributes of the source file anew, which this burn then writes. 0
// without a source.
int32_t DataItemRefreshFromSource(CBaseIsoItemInfo* item);

// A new item with the properties (not the children) of `source` below `parent` (the root for
// null); null when it cannot be added.
CBaseIsoItemInfo* DataCompAddCopyOfItem(CVorxDataCompilation* data, CBaseIsoItemInfo* parent,
                                        CBaseIsoItemInfo* source);
// The same, in no tree; the caller frees it with DataItemFree or adds a copy of it.
CBaseIsoItemInfo* DataItemCreateCopy(CVorxDataCompilation* data, CBaseIsoItemInfo* source);

// Valid while the item lives and its names are unchanged.
const char16_t* DataItemGetNameInKind(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                                      int32_t name_kind);
// Null for kinds 1 to 3 unless the item holds a valid name of that kind already.
const char16_t* DataItemGetValidName(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                                     int32_t name_kind);
// Renames the item in kind 1 to 3 to the valid form of `name`. Kind 0 or a null name does
// nothing.
int32_t DataItemSetNameInKind(CVorxDataCompilation* data, CBaseIsoItemInfo* item,
                              const char16_t* name, int32_t name_kind);

}  // namespace vorx
