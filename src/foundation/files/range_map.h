// Which file holds which bytes of a composed file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>

namespace vorx {

class PFile;

// The offsets from `start` up to, but without, `end`.
struct Range {
  int64_t start = 0;
  int64_t end = 0;

  bool empty() const { return end <= start; }
  bool operator==(const Range&) const = default;

  // Ranges that only touch have none.
  Range Intersection(const Range& other) const {
    const Range common{std::max(start, other.start), std::min(end, other.end)};
    return common.empty() ? Range{} : common;
  }
  // Empty unless the ranges overlap or touch.
  Range Hull(const Range& other) const {
    if (end < other.start || other.end < start) return {};
    return {std::min(start, other.start), std::max(end, other.end)};
  }
};

// Overlapping ranges are equivalent, so a look-up finds those that overlap its key.
struct RangeCompare {
  bool operator()(const Range& a, const Range& b) const { return a.end <= b.start; }
};

// Disjoint ranges in order. Cutting a range never changes which byte an offset stands for.
class RangeMap {
 public:
  struct Source {
    PFile* file = nullptr;
    int64_t origin = 0;  // the offset that stands for the file's byte 0

    bool operator==(const Source&) const = default;
  };
  using Map = std::map<Range, Source, RangeCompare>;

  // Maps `range` to the beginning of `file`, in place of what it overlaps. A range that starts in,
  // or right behind, one of the same file continues that one instead.
  void Insert(Range range, PFile* file);
  void Erase(Range range);

  // The first range that ends after `offset`.
  Map::const_iterator FirstEndingAfter(int64_t offset) const;
  Map::const_iterator begin() const { return map_.begin(); }
  Map::const_iterator end() const { return map_.end(); }
  bool empty() const { return map_.empty(); }
  // The end of the last range; 0 without one.
  int64_t limit() const { return empty() ? 0 : map_.rbegin()->first.end; }

 private:
  Map map_;
};

}  // namespace vorx
