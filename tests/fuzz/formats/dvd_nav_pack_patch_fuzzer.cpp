#include <vector>

#include "dvdvideo/dual/nav_pack_patch.h"
#include "formats/dvd/ifo_tables.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// Sectors of a VOB, patched for a break given by the input's first bytes, as the title VOBs of a
// dual-layer disc are, with and without a new cell.
int ParseInput(ByteView input) {
  constexpr size_t kHead = 16;
  if (input.size() < kHead) return 0;
  std::vector<uint8_t> sectors(input.begin() + kHead, input.end());
  sectors.resize((sectors.size() + dvd::kSectorSize - 1) / dvd::kSectorSize * dvd::kSectorSize);
  const auto count = static_cast<uint32_t>(sectors.size() / dvd::kSectorSize);
  NavPackPatch patch;
  const NavPackPatch::Break at{
      .sector = input.Be32(0),
      .elapsed = input.Be32(4),
      .cell_id = input.Be16(8),
      .base = input.U8(10),
      .address_shift = input.U8(11) & 1 ? input.Be32(12) : NavPackPatch::kKeepAddresses,
      .renumbering = (input.U8(11) & 2) != 0};
  int packs = patch.Patch(sectors.data(), count, at) ? 1 : 0;
  patch.Seed(input.Be16(8), input.Be16(2));
  packs += patch.Patch(sectors.data(), count, {.sector = at.sector, .elapsed = at.elapsed}) ? 1 : 0;
  return packs;
}

}  // namespace vorx::test
