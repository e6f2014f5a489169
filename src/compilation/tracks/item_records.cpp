/*
 * Makes, copies and frees item records under one rule of ownership: a record owns its import info,
 * but its long and wide names only when isImported is set. CopyIsoItem() and FreeIsoItem() both
 * depend on that rule and have to change together.
 */
#include "compilation/tracks/item_records.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "compilation/tracks/import_info.h"
#include "core/tracked_memory.h"

namespace vorx {
namespace {

constexpr uint32_t kRecordSize = sizeof(ISO_ITEM_RECORD);
constexpr char16_t kCopyTag[] = u"VorxCopyIsoItem";

template <typename T>
T* OrThrow(T* block) {
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

ISO_ITEM_RECORD* LastSibling(ISO_ITEM_RECORD* item) {
  while (item->nextSibling != nullptr) item = item->nextSibling;
  return item;
}

}  // namespace

ISO_ITEM_RECORD* CreateIsoItem(uint32_t size) {
  // A smaller size is raised to a full record, so every field can be accessed; a larger one is
  // kept.
  size = std::max(size, kRecordSize);
  auto* item = static_cast<ISO_ITEM_RECORD*>(VorxMemAlloc(size, u"VorxCreateIsoItemOfSize"));
  if (item != nullptr) item->recordSize = size;
  return item;
}

ISO_ITEM_RECORD* CopyIsoItem(const ISO_ITEM_RECORD& source) {
  std::unique_ptr<ISO_ITEM_RECORD, decltype(&FreeIsoItem)> copy(
      OrThrow(CreateIsoItem(source.recordSize)), FreeIsoItem);
  // Saved because the next copy overwrites it. A source with a recordSize of kRecordSize - 8 gets
  // a full record, of which the last 8 bytes stay zero, and recordSize must tell the full size
  // again.
  const uint32_t size = copy->recordSize;
  std::memcpy(copy.get(), &source, std::min(source.recordSize, kRecordSize));
  copy->recordSize = size;
  copy->firstChild = nullptr;
  copy->nextSibling = nullptr;
  copy->reserved = nullptr;

  // The copy lets go of all that the source owns before anything can throw.
  CImportInfo* const import_info = std::exchange(copy->importInfo, nullptr);
  // Names of a record that is not imported stay the caller's, and the copy shares their pointers.
  if (copy->isImported) {
    const char* const long_name = std::exchange(copy->longName, nullptr);
    const char16_t* const wide_name = std::exchange(copy->nameWide, nullptr);
    if (long_name != nullptr) copy->longName = OrThrow(VorxMemDupA(long_name, kCopyTag));
    if (wide_name != nullptr) copy->nameWide = OrThrow(VorxMemDupW(wide_name, kCopyTag));
  }
  if (import_info != nullptr) copy->importInfo = ImportInfo::CopyOf(*import_info).release();
  return copy.release();
}

void FreeIsoItem(ISO_ITEM_RECORD* item) {
  if (item == nullptr) return;
  if (item->importInfo != nullptr) item->importInfo->Destroy(VORX_DESTROY_AND_FREE);
  if (item->isImported) {
    VorxFreeMem(const_cast<char*>(item->longName));
    VorxFreeMem(const_cast<char16_t*>(item->nameWide));
  }
  VorxFreeMem(item);
}

void FreeIsoItemTree(ISO_ITEM_RECORD* first) {
  while (first != nullptr) {
    ISO_ITEM_RECORD* next = first->nextSibling;
    // The children join the chain that is being freed, so depth costs no stack.
    if (first->isDirectory && first->firstChild != nullptr) {
      // With A holding B and C, and D after A, C is linked to D and B comes next, so the order is
      // A, B, C, D.
      LastSibling(first->firstChild)->nextSibling = next;
      next = first->firstChild;
    }
    FreeIsoItem(std::exchange(first, next));
  }
}

}  // namespace vorx
