// The pieces of the dual-layer layout: the in-memory IFO file, the window clip and the
// navigation-pack patch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "dvdvideo/dual/dual_layer.h"
#include "dvdvideo/dual/ifo_image_file.h"
#include "dvdvideo/dual/nav_pack_patch.h"
#include "formats/dvd/nav_pack.h"
#include "foundation/bytes/endian.h"
#include "foundation/files/mem_pfile.h"
#include "foundation/time/playback_time.h"

namespace vorx::test {
namespace {

using dvd::NavPack;

TEST(IfoImageFile, ReadsAsTheFileWithRoomBehindIt) {
  std::vector<uint8_t> bytes(10240);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
  IfoImageFile file(std::make_unique<CMemPFile>(bytes.data(), 10240u), /*with_extra=*/true);
  uint64_t size = 0;
  ASSERT_EQ(file.GetSize(&size), kFileOk);
  EXPECT_EQ(size, 14336u);
  std::vector<uint8_t> read(20000);
  uint32_t count = 0;
  EXPECT_EQ(file.Read(read.data(), 20000, &count), kFileOk);
  ASSERT_EQ(count, 14336u);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), read.begin()));
  EXPECT_TRUE(
      std::all_of(read.begin() + 10240, read.begin() + 14336, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(file.Read(read.data(), 1, &count), IfoImageFile::kNothingRead);
  EXPECT_EQ(count, 0u);

  EXPECT_NE(file.Seek(SeekOrigin::Start, 14336), kFileOk);  // the end itself is no position
  EXPECT_EQ(file.Seek(SeekOrigin::End, 1), kFileOk);
  uint64_t position = 0;
  file.GetPosition(&position);
  EXPECT_EQ(position, 14335u);
}

TEST(IfoImageFile, AShortReadFailsIt) {
  struct ShortFile : CMemPFile {
    using CMemPFile::CMemPFile;
    FileError Read(void* buffer, uint32_t count, uint32_t* read) override {
      return CMemPFile::Read(buffer, count / 2, read);
    }
  };
  const std::vector<uint8_t> bytes(4096, 1);
  IfoImageFile file(std::make_unique<ShortFile>(bytes.data(), 4096u), false);
  uint8_t byte = 0;
  uint32_t count = 0;
  EXPECT_EQ(file.Read(&byte, 1, &count), IfoImageFile::kNothingRead);
  EXPECT_NE(file.GetError(), kFileOk);
}

TEST(ClipRangeToItemEccBlocks, KeepsTheEccBlocksThatBeginInsideTheItem) {
  struct Case {
    uint32_t start;
    uint64_t size;
    int32_t first, last;
    std::optional<std::pair<uint32_t, uint32_t>> offsets;
  };
  for (const Case& c :
       {Case{100, 40 * 2048, 0, 1000, {{12, 28}}}, Case{100, 40 * 2048 + 1, 0, 1000, {{12, 28}}},
        Case{100, 10 * 2048, 0, 1000, {}},  // blocks 100 to 109
        Case{96, 2048, 0, 1000, {{0, 0}}}, Case{100, 400 * 2048, 130, 170, {{44, 60}}},
        Case{100, 400 * 2048, 130, 140, {}}}) {
    const std::optional<EccRange> range =
        ClipRangeToItemEccBlocks(c.start, c.size, c.first, c.last);
    ASSERT_EQ(range.has_value(), c.offsets.has_value()) << c.start << " " << c.first;
    if (range) {
      EXPECT_EQ(range->first_offset, c.offsets->first);
      EXPECT_EQ(range->last_offset, c.offsets->second);
    }
  }
}

// A navigation pack with its own address, VOB id, cell id and times, and every search pointer
// at `distance`.
std::array<uint8_t, dvd::kSectorSize> Pack(uint32_t address, uint32_t distance, uint16_t vob_id = 1,
                                           uint8_t cell_id = 1, uint32_t elapsed = 0x00000540) {
  std::array<uint8_t, dvd::kSectorSize> pack{};
  pack[NavPack::kPciStreamIdAt] = NavPack::kPrivateStream2;
  pack[NavPack::kDsiStreamIdAt] = NavPack::kPrivateStream2;
  pack[NavPack::kDsiSubstreamAt] = NavPack::kDsiSubstream;
  WriteBigEndian32(&pack[NavPack::kPciSectorAt], address);
  WriteBigEndian32(&pack[NavPack::kDsiSectorAt], address);
  WriteBigEndian32(&pack[NavPack::kPciElapsedAt], elapsed);
  WriteBigEndian32(&pack[NavPack::kDsiElapsedAt], elapsed);
  WriteBigEndian16(&pack[NavPack::kDsiVobIdAt], vob_id);
  pack[NavPack::kDsiCellIdAt] = cell_id;
  for (uint32_t at = NavPack::kNextVideoAt; at <= NavPack::kPreviousVideoAt; at += 4) {
    WriteBigEndian32(&pack[at], distance);
  }
  return pack;
}

uint32_t Field(const std::array<uint8_t, dvd::kSectorSize>& pack, uint32_t at) {
  return ReadBigEndian32(&pack[at]);
}
uint32_t Forward(const std::array<uint8_t, dvd::kSectorSize>& pack, uint32_t entry) {
  return Field(pack, NavPack::kForwardAt + 4 * entry);
}

TEST(NavPackPatch, ClearsForwardPointersThatReachTheBreak) {
  // Entry j points 19 - j VOBUs of 10 sectors ahead; from sector 60 with the break at 100 entry
  // 15 (40 sectors) is the first to reach it.
  auto pack = Pack(60, 0);
  for (uint32_t j = 0; j < NavPack::kSearchEntries; ++j) {
    WriteBigEndian32(&pack[NavPack::kForwardAt + 4 * j], NavPack::kFlagA | (19 - j) * 10);
  }
  NavPackPatch patch;
  EXPECT_TRUE(patch.Patch(pack.data(), 1, {.sector = 100, .renumbering = false}));
  for (uint32_t j = 16; j < NavPack::kSearchEntries; ++j) {
    EXPECT_EQ(Forward(pack, j), NavPack::kFlagA | (19 - j) * 10) << j;
  }
  for (uint32_t j = 0; j <= 15; ++j) EXPECT_EQ(Forward(pack, j), NavPack::kNoVobu) << j;

  // Entry 3 the first: it keeps its mark, those behind it lose theirs.
  for (uint32_t j = 0; j < NavPack::kSearchEntries; ++j) {
    WriteBigEndian32(&pack[NavPack::kForwardAt + 4 * j], NavPack::kFlagA | (19 - j));
  }
  patch.Patch(pack.data(), 1, {.sector = 76, .renumbering = false});
  EXPECT_EQ(Forward(pack, 3), NavPack::kFlagA | NavPack::kNoVobu);
  for (uint32_t j = 0; j < 3; ++j) EXPECT_EQ(Forward(pack, j), NavPack::kNoVobu) << j;
  EXPECT_EQ(Forward(pack, 4), NavPack::kFlagA | 15);
}

TEST(NavPackPatch, ClearsBackwardPointersAtTheBreak) {
  auto pack = Pack(100, 1);
  NavPackPatch patch;
  patch.Patch(pack.data(), 1, {.sector = 100, .renumbering = false});
  EXPECT_EQ(Field(pack, NavPack::kPreviousVobuAt), NavPack::kNoVobu);
  EXPECT_EQ(Field(pack, NavPack::kPreviousVideoAt), NavPack::kFlagB | NavPack::kNoVobu);
  EXPECT_EQ(Field(pack, NavPack::kNextVobuAt), 1u);  // forward from behind the break: kept
}

TEST(NavPackPatch, GivesTheSecondHalfOfASplitCellItsIdAndTimes) {
  constexpr uint32_t kAtBreak = 0x00000540;  // 5 seconds at 25 frames
  auto first = Pack(100, NavPack::kNoVobu, 1, 2, kAtBreak);
  auto later = Pack(120, NavPack::kNoVobu, 1, 2, 0x00000640);
  auto other = Pack(130, NavPack::kNoVobu, 2, 1, 0x00000640);
  NavPackPatch patch;
  for (auto* pack : {&first, &later, &other}) {
    patch.Patch(pack->data(), 1, {.sector = 100, .elapsed = kAtBreak, .cell_id = 3});
  }
  EXPECT_EQ(first[NavPack::kDsiCellIdAt], 3);
  EXPECT_EQ(PlaybackTimeToFrames(Field(first, NavPack::kDsiElapsedAt)), 0u);
  EXPECT_EQ(PlaybackTimeToFrames(Field(first, NavPack::kPciElapsedAt)), 0u);
  EXPECT_EQ(later[NavPack::kDsiCellIdAt], 3);
  EXPECT_EQ(PlaybackTimeToFrames(Field(later, NavPack::kDsiElapsedAt)), 25u);
  // Another VOB keeps its cell and its DSI time; its PCI time still counts from the break.
  EXPECT_EQ(other[NavPack::kDsiCellIdAt], 1);
  EXPECT_EQ(Field(other, NavPack::kDsiElapsedAt), 0x00000640u);
  EXPECT_EQ(PlaybackTimeToFrames(Field(other, NavPack::kPciElapsedAt)), 25u);
}

TEST(NavPackPatch, RenumbersLaterCellsOfTheSplitVob) {
  // A file that holds no pack of the split cell, seeded with its VOB id and the new cell's id.
  auto rest = Pack(300, NavPack::kNoVobu, 1, 2, 0x00000640);  // still in the split cell
  auto next = Pack(400, NavPack::kNoVobu, 1, 3, 0x00000140);  // the cell behind it
  NavPackPatch patch;
  patch.Seed(1, 3);
  patch.Patch(rest.data(), 1, {.sector = 100, .elapsed = 0x00000540});
  patch.Patch(next.data(), 1, {.sector = 100, .elapsed = 0x00000540});
  EXPECT_EQ(rest[NavPack::kDsiCellIdAt], 3);
  EXPECT_EQ(PlaybackTimeToFrames(Field(rest, NavPack::kDsiElapsedAt)), 25u);
  EXPECT_EQ(next[NavPack::kDsiCellIdAt], 4);
  EXPECT_EQ(Field(next, NavPack::kDsiElapsedAt), 0x00000140u);
}

TEST(NavPackPatch, WithoutRenumberingChangesOnlyPointersAndAddresses) {
  auto pack = Pack(100, 1, 1, 2, 0x00000640);
  NavPackPatch patch;
  patch.Patch(pack.data(), 1,
              {.sector = 100,
               .elapsed = 0x00000540,
               .cell_id = 3,
               .address_shift = 50,
               .renumbering = false});
  EXPECT_EQ(pack[NavPack::kDsiCellIdAt], 2);
  EXPECT_EQ(Field(pack, NavPack::kPciElapsedAt), 0x00000640u);
  EXPECT_EQ(Field(pack, NavPack::kDsiSectorAt), 50u);
  EXPECT_EQ(Field(pack, NavPack::kPciSectorAt), 50u);

  std::array<uint8_t, dvd::kSectorSize> plain{};
  EXPECT_FALSE(patch.Patch(plain.data(), 1, {.sector = 0}));
  EXPECT_TRUE(std::all_of(plain.begin(), plain.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace vorx::test
