#include "foundation/containers/small_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "foundation/text/compact_text.h"

namespace vorx {
namespace {

struct Block {
  std::byte* start;
  size_t bytes;
  size_t alignment;
};

std::vector<Block> AllocateMixed(size_t count) {
  constexpr size_t kSizes[] = {
      0, 1, 7, 50, 216, small_blocks::kLargestCut, small_blocks::kLargestCut + 1};
  constexpr size_t kAlignments[] = {1, 2, 8, 16, 64};
  std::vector<Block> blocks;
  for (size_t i = 0; i < count; ++i) {
    const size_t bytes = kSizes[i % std::size(kSizes)];
    const size_t alignment = kAlignments[i % std::size(kAlignments)];
    auto* start = static_cast<std::byte*>(small_blocks::Allocate(bytes, alignment));
    std::memset(start, static_cast<int>(i & 0xFF), bytes);
    blocks.push_back({start, bytes, alignment});
  }
  return blocks;
}

void FreeAll(const std::vector<Block>& blocks) {
  for (const Block& block : blocks) small_blocks::Free(block.start, block.bytes, block.alignment);
}

TEST(SmallBlocks, AreAlignedApartAndKeepTheirBytes) {
  const std::vector<Block> blocks = AllocateMixed(5000);
  std::vector<std::pair<std::byte*, std::byte*>> spans;
  for (size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.start) % block.alignment, 0U) << i;
    const auto fill = static_cast<std::byte>(i & 0xFF);
    EXPECT_TRUE(std::all_of(block.start, block.start + block.bytes, [fill](std::byte b) {
      return b == fill;
    })) << i;
    spans.emplace_back(block.start, block.start + std::max<size_t>(block.bytes, 1));
  }
  std::ranges::sort(spans);
  for (size_t i = 1; i < spans.size(); ++i) EXPECT_LE(spans[i - 1].second, spans[i].first) << i;
  FreeAll(blocks);
}

// A piece goes back once nothing cut from it is in use and no more is cut from it, whichever
// thread frees the last block. The piece being cut from stays.
TEST(SmallBlocks, GiveTheirPiecesBack) {
  const size_t before = small_blocks::CountPieces();
  std::vector<Block> blocks;
  std::thread maker([&blocks] { blocks = AllocateMixed(20000); });
  maker.join();
  EXPECT_GT(small_blocks::CountPieces(), before + 10);
  FreeAll(blocks);
  EXPECT_LE(small_blocks::CountPieces(), before + 1);

  FreeAll(AllocateMixed(20000));
  EXPECT_LE(small_blocks::CountPieces(), before + 1);
}

TEST(SmallBlocks, ServeThreadsAtOnce) {
  const size_t before = small_blocks::CountPieces();
  std::vector<std::vector<Block>> made(4);
  std::vector<std::thread> threads;
  for (std::vector<Block>& blocks : made) {
    threads.emplace_back([&blocks] { blocks = AllocateMixed(10000); });
  }
  for (std::thread& thread : threads) thread.join();
  threads.clear();
  // Each thread frees what another one made.
  for (size_t i = 0; i < made.size(); ++i) {
    threads.emplace_back([&made, i] { FreeAll(made[(i + 1) % made.size()]); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_LE(small_blocks::CountPieces(), before + 1);
}

TEST(CompactText, KeepsItsCharactersThroughCopiesAndMoves) {
  CompactText text(u"name.txt");
  text.Assign(text.view().substr(5));
  EXPECT_EQ(text.view(), u"txt");
  EXPECT_EQ(text.view().data()[3], u'\0');

  CompactText copy = text;
  CompactText moved = std::move(text);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(text.view(), u"");
  copy = copy;
  moved = std::move(copy);
  EXPECT_EQ(moved.view(), u"txt");

  // Around the lengths that take a second character to count, and longer than a piece.
  for (size_t length : {32767, 32768, 70000}) {
    const std::u16string long_text(length, u'x');
    moved.Assign(long_text);
    EXPECT_EQ(moved.view(), long_text);
    EXPECT_EQ(moved.view().data()[length], u'\0');
  }
  moved.Assign(u"");
  EXPECT_TRUE(moved.empty());
}

}  // namespace
}  // namespace vorx
