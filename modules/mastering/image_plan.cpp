#include "modules/mastering/image_plan.h"

#include <algorithm>

#include "modules/mastering/mastering_error.h"

namespace vorx::mastering {

ImagePlan::ImagePlan(uint32_t first_block, uint32_t block_size)
    : block_size_(block_size),
      first_block_(first_block),
      cursor_(first_block),
      end_block_(first_block) {}

uint32_t ImagePlan::Extend(uint64_t end) {
  if (end > UINT32_MAX) throw MasteringError("The compilation is too large for one volume.");
  end_block_ = std::max(end_block_, static_cast<uint32_t>(end));
  return static_cast<uint32_t>(end);
}

uint32_t ImagePlan::Allocate(uint64_t count) {
  while (!reserved_.empty() && reserved_.begin()->first < cursor_ + count) {
    cursor_ = std::max(cursor_, reserved_.begin()->second);
    reserved_.erase(reserved_.begin());
  }
  const uint32_t block = cursor_;
  cursor_ = Extend(block + count);
  return block;
}

bool ImagePlan::Reserve(uint32_t block, uint64_t count) {
  if (block < cursor_) return false;
  if (count == 0) return true;
  const auto next = reserved_.lower_bound(block);
  if (next != reserved_.end() && next->first < block + count) return false;
  if (next != reserved_.begin() && std::prev(next)->second > block) return false;
  reserved_.emplace(block, Extend(block + count));
  return true;
}

void ImagePlan::SkipTo(uint64_t block) { cursor_ = std::max(cursor_, Extend(block)); }

void ImagePlan::Align(uint32_t blocks) { SkipTo(BlocksFor(cursor_, blocks) * blocks); }

void ImagePlan::PutBytes(uint32_t block, std::vector<uint8_t> bytes) {
  if (bytes.empty()) return;
  const std::vector<uint8_t>& kept = kept_bytes_.emplace_back(std::move(bytes));
  runs_.push_back({.source = kept.data(), .size = kept.size(), .block = block});
}

void ImagePlan::PutContent(uint32_t block, uint64_t size, const Content& content) {
  runs_.push_back({.source = &content, .size = size, .is_content = true, .block = block});
}

namespace {

// A layout puts its runs in a few stretches that each run forward, so merging the stretches is
// quicker than sorting, unless there are many of them.
constexpr size_t kMostMergedStretches = 16;

template <typename Keys>
void SortStretches(Keys& keys) {
  std::vector<size_t> ends;
  for (size_t i = 1; i <= keys.size() && ends.size() <= kMostMergedStretches; ++i) {
    if (i == keys.size() || keys[i] < keys[i - 1]) ends.push_back(i);
  }
  if (ends.size() > kMostMergedStretches) {
    std::ranges::sort(keys);
    return;
  }
  for (size_t i = 1; i < ends.size(); ++i) {
    std::inplace_merge(keys.begin(), keys.begin() + ends[i - 1], keys.begin() + ends[i]);
  }
}

}  // namespace

// By block, and runs of the same block in the order they were put: nearly all come in order
// already, and small keys sort much faster than the runs themselves.
void ImagePlan::SortRuns() {
  std::vector<std::pair<uint32_t, uint32_t>> keys;  // block and position
  keys.reserve(runs_.size());
  for (const Run& run : runs_) keys.emplace_back(run.block, static_cast<uint32_t>(keys.size()));
  if (std::ranges::is_sorted(keys)) return;
  SortStretches(keys);
  // Moved along the cycles of the order, so that the runs are not copied whole.
  for (size_t start = 0; start < keys.size(); ++start) {
    if (keys[start].second == start) continue;
    const Run first = runs_[start];
    size_t at = start;
    for (size_t from = keys[at].second; from != start; at = from, from = keys[at].second) {
      runs_[at] = runs_[from];
      keys[at].second = static_cast<uint32_t>(at);
    }
    runs_[at] = first;
    keys[at].second = static_cast<uint32_t>(at);
  }
}

const Content& ImagePlan::Keep(std::unique_ptr<Content> content) {
  return *kept_.emplace_back(std::move(content));
}

void ImagePlan::Seal() {
  SortRuns();
  uint64_t free_from = first_block_;
  for (const Run& run : runs_) {
    if (run.size == 0) continue;
    const uint64_t end = run.block + BlocksFor(run.size, block_size_);
    if (run.block < free_from || end > end_block_) {
      throw MasteringError("Two parts of the image claim block " + std::to_string(run.block) + ".");
    }
    free_from = end;
  }
}

}  // namespace vorx::mastering
