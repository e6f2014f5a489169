/*
 * Tries the input as both kinds of information file, follows the sector numbers found there to
 * further tables, and counts what parses.
 */
#include "formats/dvd/ifo_tables.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// An information file: its management table, and the tables that it points at.
int ParseInput(ByteView input) {
  using namespace dvd;
  // Multiplies in 64 bits, because a sector number from the input can be anything: with 2048-byte
  // sectors, 0x200000 would wrap to 0 in 32 bits.
  const auto table_at = [&](uint32_t sector) { return input.Sub(uint64_t{sector} * kSectorSize); };
  int parsed = 0;
  if (const std::optional<VmgiMat> vmgi = VmgiMat::Parse(input)) {
    ++parsed;
    if (TitleSearchTable::Parse(table_at(vmgi->title_search_table_sector))) ++parsed;
    if (const auto cells = CellAddressTable::Parse(table_at(vmgi->menu_cell_table_sector))) {
      parsed += cells->Extent() < UINT64_MAX;
    }
  }
  if (const std::optional<VtsiMat> vtsi = VtsiMat::Parse(input)) {
    ++parsed;
    for (const uint32_t sector : {vtsi->menu_cell_table_sector, vtsi->title_cell_table_sector}) {
      if (const auto cells = CellAddressTable::Parse(table_at(sector))) {
        parsed += cells->Extent() < UINT64_MAX;
      }
    }
  }
  return parsed;
}

}  // namespace vorx::test
