// The tables of an authored title set, asked where a layer break may lie and edited for one.
#include <gtest/gtest.h>

#include <fstream>

#include "dvdvideo/dual/vtsi_patch.h"
#include "foundation/files/mem_pfile.h"
#include "foundation/time/playback_time.h"
#include "tests/support/shell.h"

namespace vorx::test {
namespace {

// One PGC that plays cell 1 (sectors 0 to 80, not seamless) and cell 2 (81 to 245, seamless)
// twice; VOBUs begin at 0, 34, 81, 129 and 179.
std::string AuthoredVtsi() {
  std::ifstream in(SourcePath("tests/fuzz/corpus/formats/dvd_vtsi_tables/seed-title-set-with-menu"),
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Some callers pass a temporary string, which is gone when their declaration ends, so nothing may
// read from the caller's bytes after that.
std::unique_ptr<PFile> FileOf(const std::string& bytes) {
  return std::make_unique<CMemPFile>(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Packed decimal of hours, minutes, seconds and frames: the 01 is the second, and 0x40 in the last
// byte marks 25 frames a second with 0 frames.
constexpr uint32_t kOneSecondAt25 = 0x00000140;

TEST(VtsiPatch, WritesBackWhatItRead) {
  const std::string vtsi = AuthoredVtsi();
  VtsiPatchFile file(FileOf(vtsi));
  ASSERT_TRUE(file.HasTables());
  file.Serialize();
  // The image is longer than the file by the room kept for growth, so just the part that was read
  // is compared.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.image().data()), vtsi.size()), vtsi);
  EXPECT_EQ(file.size(), vtsi.size() + IfoImageFile::kExtraBytes);
}

TEST(VtsiPatch, PlacesTheBreakByTheRulesInTheirOrder) {
  const VtsiPatchFile file(FileOf(AuthoredVtsi()));
  struct Case {
    uint32_t lo, hi;
    VtsiBreak expected;
  };
  // The start of a cell that is not seamless comes first, then another cell start, then a VOBU
  // start. From 10 the start of cell 1 is out of range, which leaves cell 2 at 81; from 90 there
  // is no cell start, and the VOBU at 129 splits cell 2; 180 to 182 holds no VOBU start and gives
  // an empty result.
  for (const Case& c : {
           Case{0, 200, {.sector = 0, .cell_end = 80}},  // the first cell that is not seamless
           Case{10, 200, {.sector = 81, .cell_end = 81, .new_cell_id = 3}},
           Case{90, 200, {.sector = 129, .cell_end = 245, .inside_cell = true, .new_cell_id = 3}},
           Case{180, 182, {}},
       }) {
    const VtsiBreak found = file.FindLayerBreak(c.lo, c.hi);
    EXPECT_EQ(found.sector, c.expected.sector) << c.lo;
    EXPECT_EQ(found.cell_end, c.expected.cell_end) << c.lo;
    EXPECT_EQ(found.inside_cell, c.expected.inside_cell) << c.lo;
    EXPECT_EQ(found.new_cell_id, c.expected.new_cell_id) << c.lo;
  }
}

TEST(VtsiPatch, SplitsTheCellThatHoldsTheBreak) {
  const std::string vtsi = AuthoredVtsi();
  VtsiPatchFile file(FileOf(vtsi));
  const dvd::VtsiTables before = *file.tables();
  ASSERT_TRUE(file.ApplyLayerBreak(5, 129, kOneSecondAt25));
  EXPECT_EQ(file.new_cell_id(), 3);
  EXPECT_EQ(file.size(), vtsi.size() + IfoImageFile::kExtraBytes + 5 * dvd::kSectorSize);

  const auto after = dvd::VtsiTables::Parse(ByteView(file.image().data(), file.image().size()));
  ASSERT_TRUE(after);
  // The 7 sectors are the 5 asked for and 2 by which the IFO grows anyway. They lie in front of
  // the title VOBs, so the cell addresses below, which count from the start of those, stay as they
  // were.
  EXPECT_EQ(after->last_ifo_sector, before.last_ifo_sector + 7);
  EXPECT_EQ(after->last_sector, before.last_sector + 14);  // the IFO and the BUP grew
  EXPECT_EQ(after->title_vobs_sector, before.title_vobs_sector + 7);

  ASSERT_EQ(after->title_cells.pieces.size(), 3u);
  EXPECT_EQ(after->title_cells.pieces[1].last_sector, 128u);
  EXPECT_EQ(after->title_cells.pieces[2].cell_id, 3);
  EXPECT_EQ(after->title_cells.pieces[2].first_sector, 129u);

  const dvd::ProgramChain& chain = after->title_chains.chains.at(0);
  ASSERT_EQ(chain.cell_count, 6);
  const dvd::CellPlayback& whole = before.title_chains.chains[0].playback[1];
  // Both plays of cell 2 are split, so the chain goes from 1 2 1 2 to 1 2 3 1 2 3, and the first
  // halves are at index 1 and 4.
  for (const size_t first : {size_t{1}, size_t{4}}) {
    const dvd::CellPlayback& a = chain.playback[first];
    const dvd::CellPlayback& b = chain.playback[first + 1];
    EXPECT_EQ(a.last_vobu_end, 128u);
    EXPECT_EQ(a.last_vobu_start, 81u);
    EXPECT_EQ(b.first_vobu_start, 129u);
    EXPECT_EQ(b.last_vobu_end, whole.last_vobu_end);
    // Cell 2 was seamless, but its second half now begins on the other layer, so the bit must be
    // cleared there.
    EXPECT_EQ(b.category[0] & dvd::kSeamlessPlaybackBit, 0);
    EXPECT_EQ(PlaybackTimeToFrames(a.playback_time) + PlaybackTimeToFrames(b.playback_time),
              PlaybackTimeToFrames(whole.playback_time));
    EXPECT_EQ(chain.positions[first + 1].cell_id, 3);
  }
  EXPECT_EQ(chain.program_map, (std::vector<uint8_t>{1, 2}));  // the first half leads program 2
}

TEST(VtsiPatch, MarksTheCellBeforeABreakOnACellStart) {
  VtsiPatchFile file(FileOf(AuthoredVtsi()));
  ASSERT_TRUE(file.ApplyLayerBreak(0, 81, 0));
  // A break on a cell start needs no split: the chain keeps its 4 cells and no id is given out.
  EXPECT_EQ(file.new_cell_id(), kNoCellId);
  const dvd::ProgramChain& chain = file.tables()->title_chains.chains.at(0);
  EXPECT_EQ(chain.cell_count, 4);
  EXPECT_EQ(chain.playback[0].category[0],
            dvd::kSeamlessAngleChangeBit);  // cell 1 ends at the break
  // 130 lies between the VOBU starts 129 and 179, and a layer can begin just on a VOBU.
  EXPECT_FALSE(VtsiPatchFile(FileOf(AuthoredVtsi())).ApplyLayerBreak(0, 130, 0));
}

TEST(VtsiPatch, RefusesWhatIsNoTitleSet) {
  VtsiPatchFile file(FileOf(std::string(8192, 'x')));
  EXPECT_FALSE(file.HasTables());
  EXPECT_FALSE(file.ApplyLayerBreak(3, 129, 0));
  EXPECT_EQ(file.FindLayerBreak(0, 100).sector, kNoSector);
}

// Fields that place tables or count entries, set to values that lie: the file is refused or
// edited, and never read or written outside its image.
TEST(VtsiPatch, LyingFieldsAreRefusedOrEditedInBounds) {
  const std::string vtsi = AuthoredVtsi();
  const auto be32 = [&](uint32_t at) {
    return uint32_t{static_cast<uint8_t>(vtsi[at])} << 24 |
           uint32_t{static_cast<uint8_t>(vtsi[at + 1])} << 16 |
           uint32_t{static_cast<uint8_t>(vtsi[at + 2])} << 8 | static_cast<uint8_t>(vtsi[at + 3]);
  };
  // The header gives the place of a table in sectors, while the table gives that of its chain in
  // bytes from its own start.
  const uint32_t chains = be32(0xCC) * 2048;
  const uint32_t chain = chains + be32(chains + 12);
  const uint32_t cells = be32(0xE0) * 2048;
  const uint32_t vobus = be32(0xE4) * 2048;
  const uint32_t fields[] = {0x0C,         0xC4,         0xCC,       0xD4,        0xE0,
                             0xE4,         chains,       chains + 4, chains + 12, chain,
                             chain + 0xE8, chain + 0xEA, cells + 4,  vobus,       cells + 16};
  const uint32_t values[] = {0, 1, 3, 0xFF, 0x7FFF, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF};
  for (const uint32_t at : fields) {
    for (const uint32_t value : values) {
      SCOPED_TRACE(std::to_string(at) + " " + std::to_string(value));
      std::string lying = vtsi;
      // Four bytes are written whatever the width of the field, high byte first: 0x10000 puts 1
      // into a 16-bit field and 0 into the two bytes behind it.
      for (int i = 0; i < 4; ++i) lying[at + i] = static_cast<char>(value >> (24 - 8 * i));
      for (const uint32_t sector : {81u, 129u, 0xFFFFFFFFu}) {
        VtsiPatchFile file(FileOf(lying));
        file.FindLayerBreak(0, 0x7FFFFFFF);
        if (file.ApplyLayerBreak(7, sector, kOneSecondAt25)) {
          EXPECT_EQ(file.size(), lying.size() + IfoImageFile::kExtraBytes + 7 * 2048);
        }
      }
    }
  }
}

}  // namespace
}  // namespace vorx::test
