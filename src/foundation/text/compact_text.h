// A text that costs one pointer where it is kept: a large tree holds one for each of its names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vorx {

// Its block holds the length in two characters, then the characters and a terminator. An empty
// text holds no block.
class CompactText {
 public:
  CompactText() = default;
  explicit CompactText(std::u16string_view text) { Assign(text); }
  CompactText(const CompactText& other) : CompactText(other.view()) {}
  CompactText(CompactText&&) noexcept = default;
  CompactText& operator=(const CompactText& other) {
    if (this != &other) Assign(other.view());
    return *this;
  }
  CompactText& operator=(CompactText&&) noexcept = default;

  // The characters are followed by a terminator. `text` may lie in this one.
  void Assign(std::u16string_view text) {
    if (text.empty()) {
      block_.reset();
      return;
    }
    const auto size = static_cast<uint32_t>(text.size());
    auto block = std::make_unique_for_overwrite<char16_t[]>(kHeader + text.size() + 1);
    block[0] = static_cast<char16_t>(size & kHalfMask);
    block[1] = static_cast<char16_t>(size >> kHalfBits);
    std::ranges::copy(text, &block[kHeader]);
    block[kHeader + text.size()] = u'\0';
    block_ = std::move(block);
  }

  std::u16string_view view() const {
    if (!block_) return u"";
    const uint32_t size = block_[0] | uint32_t{block_[1]} << kHalfBits;
    return {&block_[kHeader], size};
  }
  bool empty() const { return !block_; }

 private:
  static constexpr size_t kHeader = 2;
  static constexpr uint32_t kHalfBits = 16;
  static constexpr uint32_t kHalfMask = 0xFFFF;

  std::unique_ptr<char16_t[]> block_;
};

}  // namespace vorx
