/*
 * Reads the table in cached pages, changes entries there and writes the changed pages back on
 * Commit(). Get and Set reach single entries through PageAt; Follow, Extend and Release work on
 * whole chains with them. `lowest_free_` and `freed_` describe the cached state, so Discard()
 * resets them together with the pages.
 */
#include "modules/fat/reader/allocation_table.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "formats/fat/table_entry.h"

namespace vorx::fat {
namespace {

// No entry straddles two pages: a whole FAT12 table fits into one.
constexpr uint32_t kPageSize = 8192;

}  // namespace

uint64_t AllocationTable::AddressOf(uint32_t table, uint32_t offset) const {
  return medium_.track().start + boot_.TableOffset(table) + offset;
}

AllocationTable::Page* AllocationTable::PageAt(uint32_t offset) {
  const uint32_t start = offset - offset % kPageSize;
  if (const auto known = pages_.find(start); known != pages_.end()) return &known->second;
  // The last page is cut to the table's end: in a table of 10240 bytes, offset 9000 lies in the
  // page from 8192, which holds 2048 bytes.
  const uint64_t left = uint64_t{boot_.table_sectors} * boot_.sector_size - start;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(left, kPageSize)));
  if (!medium_.Read(AddressOf(boot_.only_active_table.value_or(0), start), bytes)) return nullptr;
  return &(pages_[start] = {std::move(bytes)});
}

std::optional<uint32_t> AllocationTable::Get(uint32_t cluster) {
  if (!boot_.IsCluster(cluster)) return std::nullopt;
  const TableEntry entry(boot_.type, cluster);
  const Page* page = PageAt(entry.offset());
  if (!page) return std::nullopt;
  return entry.Read(&page->bytes[entry.offset() % kPageSize]);
}

void AllocationTable::Set(uint32_t cluster, uint32_t value) {
  const TableEntry entry(boot_.type, cluster);
  if (Page* page = PageAt(entry.offset())) {
    entry.Write(&page->bytes[entry.offset() % kPageSize], value);
    page->changed = true;
  }
}

std::optional<ClusterChain> AllocationTable::Follow(uint32_t first, uint64_t most) {
  ClusterChain chain;
  if (first == 0) return chain;
  // Brent's method: a circle comes back to a landmark that is moved at doubling distances.
  uint32_t landmark = 0;
  for (uint32_t cluster = first; !IsEndOfChain(cluster) && chain.size() < most;) {
    const std::optional<uint32_t> next = Get(cluster);
    if (!next || cluster == landmark) return std::nullopt;
    chain.push_back(cluster);
    // For a circle of 5 and 6, the landmark is 5 at length one and 6 at length two; the second
    // visit to 6 then matches it.
    if (std::has_single_bit(chain.size())) landmark = cluster;
    cluster = *next;
  }
  return chain;
}

// No cluster below `lowest_free_` is free, so the search resumes there. It does not claim what it
// finds: Extend's Set does, and the next search then steps past it. Get gives nothing beyond the
// last cluster, which ends the loop.
std::optional<uint32_t> AllocationTable::FindFreeCluster() {
  while (const std::optional<uint32_t> value = Get(lowest_free_)) {
    if (*value == kFreeCluster) return lowest_free_;
    ++lowest_free_;
  }
  return std::nullopt;
}

bool AllocationTable::Extend(ClusterChain& chain, uint64_t count) {
  for (; count > 0; --count, --freed_) {
    const std::optional<uint32_t> cluster = FindFreeCluster();
    if (!cluster) {
      // This also forgets a Release() not yet committed. `chain` keeps the clusters appended so
      // far, so the caller must drop it.
      Discard();
      return false;
    }
    if (!chain.empty()) Set(chain.back(), *cluster);
    Set(*cluster, kEndOfChain);
    chain.push_back(*cluster);
  }
  return true;
}

void AllocationTable::Release(const ClusterChain& chain) {
  for (uint32_t cluster : chain) {
    Set(cluster, kFreeCluster);
    lowest_free_ = std::min(lowest_free_, cluster);
    ++freed_;
  }
}

bool AllocationTable::WritePage(uint32_t offset, const Page& page) {
  for (uint32_t table = 0; table < boot_.table_count; ++table) {
    // With one active table only that copy is written; otherwise value_or yields `table` itself
    // and every copy passes.
    if (boot_.only_active_table.value_or(table) != table) continue;
    if (!medium_.Write(AddressOf(table, offset), page.bytes)) return false;
  }
  return true;
}

bool AllocationTable::UpdateFreeCount() {
  if (freed_ == 0 || boot_.info_sector == 0 || boot_.info_sector >= boot_.reserved_sectors) {
    return true;
  }
  const uint64_t address = medium_.track().start + boot_.info_sector * boot_.sector_size;
  std::vector<uint8_t> sector(kSmallestSector);
  if (!medium_.Read(address, sector)) return false;
  const std::optional<uint32_t> count = ParseFreeClusters(sector);
  // `freed_` is negative after growth: a count of 1000 with -3 becomes 997. A sector without a
  // count is left alone, which is no failure.
  return !count || medium_.Write(address, MakeInfoSector(static_cast<uint32_t>(*count + freed_)));
}

bool AllocationTable::Commit() {
  bool written = true;
  for (auto& [offset, page] : pages_) {
    if (std::exchange(page.changed, false)) written = written && WritePage(offset, page);
  }
  written = written && UpdateFreeCount();
  freed_ = 0;
  // The cached pages may now differ from the medium, so they are dropped and read again when
  // needed.
  if (!written) Discard();
  return written;
}

void AllocationTable::Discard() {
  pages_.clear();
  lowest_free_ = kFirstCluster;
  freed_ = 0;
}

}  // namespace vorx::fat
