// The layer-break patchers for a writer that streams the sectors of a title set.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "dvdvideo/dual/streaming_patchers.h"
#include "formats/dvd/nav_pack.h"
#include "formats/dvd/vtsi_tables.h"
#include "foundation/bytes/endian.h"
#include "foundation/time/playback_time.h"
#include "tests/support/shell.h"

namespace vorx::test {
namespace {

using dvd::NavPack;
constexpr uint32_t kSector = dvd::kSectorSize;
constexpr uint32_t kVobuSectors = 13;
constexpr uint32_t kStreamSectors = 200;

// One cell of VOBUs of 13 sectors, whose packs point at their neighbours; the first sector of a
// VOBU is its navigation pack behind a pack header with a clock reference.
std::vector<uint8_t> Stream() {
  // The filler has no start code, so a sector that is not the first of its VOBU cannot pass for a
  // pack.
  std::vector<uint8_t> stream(uint64_t{kStreamSectors} * kSector, 0x11);
  for (uint32_t at = 0; at < kStreamSectors; at += kVobuSectors) {
    uint8_t* pack = &stream[uint64_t{at} * kSector];
    std::fill(pack, pack + kSector, 0);
    // The clock reference in this MPEG-2 pack header is zero; the bits set after the start code
    // are the fixed and marker bits.
    const uint8_t header[] = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01};
    std::copy(std::begin(header), std::end(header), pack);
    pack[NavPack::kPciStreamIdAt] = NavPack::kPrivateStream2;
    pack[NavPack::kDsiStreamIdAt] = NavPack::kPrivateStream2;
    pack[NavPack::kDsiSubstreamAt] = NavPack::kDsiSubstream;
    // Both addresses count from the start of the stream and not of the disc, so a patcher that
    // puts sectors in between must raise them in the packs behind.
    WriteBigEndian32(pack + NavPack::kPciSectorAt, at);
    WriteBigEndian32(pack + NavPack::kDsiSectorAt, at);
    WriteBigEndian32(pack + NavPack::kDsiVobuEndAt, kVobuSectors - 1);
    WriteBigEndian16(pack + NavPack::kDsiVobIdAt, 1);
    pack[NavPack::kDsiCellIdAt] = 1;
    const PlaybackTime elapsed = FramesToPlaybackTime(at / kVobuSectors * 12, 1);
    WriteBigEndian32(pack + NavPack::kPciElapsedAt, elapsed);
    WriteBigEndian32(pack + NavPack::kDsiElapsedAt, elapsed);
    // The forward table runs from the farthest VOBU to the nearest, the backward table the other
    // way round. The pack at 52 can reach at most 11 VOBUs on, as 52 + 143 = 195 is the last pack,
    // and 4 back; entries beyond that hold kNoVobu.
    for (uint32_t j = 0; j < NavPack::kSearchEntries; ++j) {
      const uint32_t vobus = NavPack::kSearchEntries - j;
      WriteBigEndian32(
          pack + NavPack::kForwardAt + 4 * j,
          at + vobus * kVobuSectors < kStreamSectors ? vobus * kVobuSectors : NavPack::kNoVobu);
      WriteBigEndian32(pack + NavPack::kBackwardAt + 4 * j,
                       at >= (j + 1) * kVobuSectors ? (j + 1) * kVobuSectors : NavPack::kNoVobu);
    }
    WriteBigEndian32(pack + NavPack::kNextVobuAt, kVobuSectors);
    WriteBigEndian32(pack + NavPack::kPreviousVobuAt, at > 0 ? kVobuSectors : NavPack::kNoVobu);
  }
  return stream;
}

// The stream as a writer passes it through, in buffers of `buffer` sectors.
std::vector<uint8_t> PassThrough(DualLayerVobPatcher& patcher, uint32_t buffer) {
  std::vector<uint8_t> stream = Stream();
  std::vector<uint8_t> out;
  for (uint32_t at = 0; at < kStreamSectors; at += buffer) {
    const uint32_t count = std::min(buffer, kStreamSectors - at);
    EXPECT_TRUE(patcher.Patch(&stream[uint64_t{at} * kSector], count));
    out.insert(out.end(), stream.begin() + at * kSector, stream.begin() + (at + count) * kSector);
    // Padding goes into a buffer whose size stays the same, so the sectors it pushes out at the
    // end come back as pending ones. They must follow this buffer in the output before the next is
    // patched, or the stream would lose its order.
    std::vector<uint8_t> pending(uint64_t{patcher.GetPendingCount()} * kSector);
    EXPECT_EQ(patcher.TakePending(pending.data(), patcher.GetPendingCount()),
              pending.size() / kSector);
    out.insert(out.end(), pending.begin(), pending.end());
  }
  return out;
}

TEST(DualLayerVobPatcher, AnyBufferSizeGivesTheSameStreamWithItsOwnAddresses) {
  constexpr uint64_t kStart = 1003;  // the padding is 16 - (1003 + 52) % 16 = 1 sector
  std::vector<uint8_t> first;
  // A buffer of 1 holds the pack of the break alone, one of 53 ends with it, and one of 200 takes
  // the whole stream in one call.
  for (const uint32_t buffer : {1u, 5u, 16u, 32u, 53u, 64u, 200u}) {
    SCOPED_TRACE(buffer);
    DualLayerVobPatcher patcher(kStart, kStart + 40);
    const std::vector<uint8_t> out = PassThrough(patcher, buffer);
    const auto info = patcher.GetBreakInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->sector % 16, 0u);
    EXPECT_EQ(info->sector, kStart + 52 + info->padding);  // the first pack behind sector 40
    EXPECT_EQ(info->cell_id, 2);
    ASSERT_EQ(out.size(), uint64_t{kStreamSectors + info->padding} * kSector);
    // GetBreakInfo speaks in disc sectors, while the output is indexed from 0: 1056 - 1003 = 53,
    // with the padding in sector 52.
    const uint64_t at_break = info->sector - kStart;
    for (uint64_t p = at_break - info->padding; p < at_break; ++p) {
      // A padding sector is a pack header of 14 bytes and then a packet of the padding stream,
      // whose content a player skips.
      EXPECT_EQ(ReadBigEndian32(&out[p * kSector]), 0x000001BAu);
      EXPECT_EQ(ReadBigEndian32(&out[p * kSector + 14]), 0x000001BEu);
    }
    for (uint64_t p = 0; p < out.size() / kSector; ++p) {
      const uint8_t* pack = &out[p * kSector];
      if (!NavPack::Is(pack)) continue;
      EXPECT_EQ(ReadBigEndian32(pack + NavPack::kDsiSectorAt), p);
      EXPECT_EQ(ReadBigEndian32(pack + NavPack::kPciSectorAt), p);
      if (p < at_break) {
        for (uint32_t j = 0; j < NavPack::kSearchEntries; ++j) {
          // kNoVobu is both the mask that strips the flag bits above the offset and the value for
          // no VOBU.
          const uint32_t d = ReadBigEndian32(pack + NavPack::kForwardAt + 4 * j) & NavPack::kNoVobu;
          if (d != NavPack::kNoVobu) {
            // From the pack at 26, the entry three VOBUs on would reach 65 and has to become
            // kNoVobu, as no forward entry may lead over the break.
            EXPECT_LT(p + d, at_break) << p;
          }
        }
        EXPECT_EQ(pack[NavPack::kDsiCellIdAt], 1);
      } else {
        EXPECT_EQ(pack[NavPack::kDsiCellIdAt], 2);
        const uint32_t d = ReadBigEndian32(pack + NavPack::kPreviousVobuAt) & NavPack::kNoVobu;
        if (d != NavPack::kNoVobu) {
          // The pack at 53 must have lost its link to the VOBU before it, while the one at 66 may
          // still point 13 back to 53.
          EXPECT_GE(p - d, at_break) << p;
        }
      }
    }
    // The new cell starts its own clock: this pack was the fifth of the stream and said 4 * 12 =
    // 48 frames before.
    EXPECT_EQ(
        PlaybackTimeToFrames(ReadBigEndian32(&out[at_break * kSector + NavPack::kDsiElapsedAt])),
        0u);
    if (first.empty()) first = out;
    EXPECT_EQ(out, first);
  }
}

TEST(DualLayerVobPatcher, ABufferWithoutPacksMovesTheSearchOn) {
  DualLayerVobPatcher patcher(1000, 1001);
  std::vector<uint8_t> stream = Stream();
  // The wanted sector 1001 passes in this buffer without a navigation pack, so the call succeeds,
  // no break is set and the patcher goes on looking.
  EXPECT_TRUE(patcher.Patch(&stream[kSector], 12));  // sectors 1 to 12 of the first VOBU
  EXPECT_FALSE(patcher.GetBreakInfo());
  EXPECT_FALSE(patcher.Patch(nullptr, 1));
}

std::string AuthoredVtsi() {
  std::ifstream in(SourcePath("tests/fuzz/corpus/formats/dvd_vtsi_tables/seed-title-set-with-menu"),
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DualLayerVtsiPatcher, GrowsTheTablesAndMovesTheAddressesBehindTheBreak) {
  std::string vtsi = AuthoredVtsi();
  std::vector<uint8_t> image(vtsi.begin(), vtsi.end());
  const auto before = dvd::VtsiTables::Parse(image);
  ASSERT_TRUE(before);
  // The IFO at 100, its title VOBS behind it; the pack of sector 129 moves 5 sectors on.
  const uint64_t vobs = 100 + before->title_vobs_sector + 2;
  // The addresses are those of the finished disc: vobs already counts the 2 sectors by which the
  // tables grow, and the break lies behind the 5 sectors of padding. The new id is 3 because the
  // title set has cells 1 and 2.
  DualLayerVtsiPatcher patcher({.title_vobs_start = vobs,
                                .ifo_start = 100,
                                .break_sector = vobs + 129 + 5,
                                .elapsed = 0x00000140,
                                .new_cell_id = 3,
                                .padding = 5});
  const auto count = static_cast<uint32_t>(image.size() / kSector);
  EXPECT_EQ(patcher.GetRequiredSectors(image.data()), count);
  ASSERT_TRUE(patcher.Patch(image.data(), count));
  EXPECT_FALSE(patcher.Patch(image.data(), count));
  ASSERT_EQ(patcher.GetPendingCount(), 2u);
  image.resize(image.size() + 2 * kSector);  // the VTSI goes on in the pending sectors
  EXPECT_EQ(patcher.TakePending(&image[uint64_t{count} * kSector], 5), 2u);

  const auto after = dvd::VtsiTables::Parse(image);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->last_ifo_sector, before->last_ifo_sector + 2);
  EXPECT_EQ(after->title_vobs_sector, before->title_vobs_sector + 2);
  // The title set grows by the 2 sectors of the IFO, the 5 of padding and the 2 of the BUP.
  EXPECT_EQ(after->last_sector, before->last_sector + 2 + 5 + 2);
  ASSERT_EQ(after->title_cells.pieces.size(), 3u);
  EXPECT_EQ(after->title_cells.pieces[2].first_sector, 129u + 5);
  EXPECT_EQ(after->title_cells.pieces[2].last_sector,
            before->title_cells.pieces[1].last_sector + 5);
  EXPECT_EQ(after->title_cells.pieces[1].last_sector, 128u + 5);  // the padding ends the first half
  EXPECT_EQ(after->title_vobus.starts.back(), before->title_vobus.starts.back() + 5);

  std::vector<uint8_t> garbage(4 * kSector, 'x');
  DualLayerVtsiPatcher refusing({});
  EXPECT_FALSE(refusing.Patch(garbage.data(), 4));
}

}  // namespace
}  // namespace vorx::test
