// A text that costs one pointer where it is kept: a large tree holds one for each of its names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "foundation/containers/small_blocks.h"

namespace vorx {

// Its block holds the length, then the characters and a terminator. The length takes one
// character, or two for a text of kLongText characters or more, which the first one's top bit
// marks. An empty text holds no block. Short texts share large blocks (see small_blocks.h), so that
// a name costs no more than its characters.
class CompactText {
 public:
  CompactText() = default;
  explicit CompactText(std::u16string_view text) { Assign(text); }
  CompactText(const CompactText& other) : CompactText(other.view()) {}
  CompactText(CompactText&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  CompactText& operator=(const CompactText& other) {
    if (this != &other) Assign(other.view());
    return *this;
  }
  CompactText& operator=(CompactText&& other) noexcept {
    if (this != &other) {
      Release();
      block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
  }
  ~CompactText() { Release(); }

  // The characters are followed by a terminator. `text` may lie in this one.
  void Assign(std::u16string_view text) {
    char16_t* block = nullptr;
    if (!text.empty()) {
      const auto size = static_cast<uint32_t>(text.size());
      block = static_cast<char16_t*>(small_blocks::Allocate(BytesFor(size), alignof(char16_t)));
      if (size < kLongText) {
        block[0] = static_cast<char16_t>(size);
      } else {
        block[0] = static_cast<char16_t>(kLongText | (size & kLowMask));
        block[1] = static_cast<char16_t>(size >> kLowBits);
      }
      char16_t* const characters = block + HeaderFor(size);
      std::ranges::copy(text, characters);
      characters[text.size()] = u'\0';
    }
    Release();
    block_ = block;
  }

  std::u16string_view view() const {
    if (!block_) return u"";
    const uint32_t size = this->size();
    return {block_ + HeaderFor(size), size};
  }
  bool empty() const { return !block_; }

 private:
  static constexpr uint32_t kLowBits = 15;
  static constexpr uint32_t kLongText = 1 << kLowBits;
  static constexpr uint32_t kLowMask = kLongText - 1;

  static size_t HeaderFor(uint32_t size) { return size < kLongText ? 1 : 2; }
  static size_t BytesFor(uint32_t size) { return (HeaderFor(size) + size + 1) * sizeof(char16_t); }
  uint32_t size() const {
    if (!(block_[0] & kLongText)) return block_[0];
    return (block_[0] & kLowMask) | uint32_t{block_[1]} << kLowBits;
  }
  void Release() noexcept {
    if (block_) small_blocks::Free(block_, BytesFor(size()), alignof(char16_t));
    block_ = nullptr;
  }

  char16_t* block_ = nullptr;
};

}  // namespace vorx
