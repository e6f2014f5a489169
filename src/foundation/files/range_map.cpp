#include "foundation/files/range_map.h"

namespace vorx {

RangeMap::Map::const_iterator RangeMap::FirstEndingAfter(int64_t offset) const {
  return map_.lower_bound(Range{offset, offset});
}

void RangeMap::Insert(Range range, PFile* file) {
  if (range.empty()) return;
  Source source{file, range.start};
  const auto reaches = [&](Map::const_iterator entry, int64_t offset) {
    return entry != end() && entry->second.file == file && entry->first.start <= offset;
  };
  if (const auto before = FirstEndingAfter(range.start - 1); reaches(before, range.start)) {
    source = before->second;
    range = range.Hull(before->first);
  }
  if (const auto after = FirstEndingAfter(range.end); reaches(after, range.end)) {
    range = range.Hull(after->first);
  }
  Erase(range);
  map_.emplace(range, source);
}

void RangeMap::Erase(Range range) {
  if (range.empty()) return;
  for (auto entry = FirstEndingAfter(range.start);
       entry != end() && entry->first.start < range.end;) {
    const auto [old, source] = *entry;
    entry = map_.erase(entry);
    if (old.start < range.start) map_.emplace(Range{old.start, range.start}, source);
    if (old.end > range.end) map_.emplace(Range{range.end, old.end}, source);
  }
}

}  // namespace vorx
