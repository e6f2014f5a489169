/*
 * Traps if a boot sector's type or layout changes when written and parsed again, or if its table
 * is too small.
 */
#include "formats/fat/boot_sector.h"
#include "formats/fat/table_entry.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto parsed = fat::BootSector::Parse(input);
  if (!parsed) return 0;
  const auto again = fat::BootSector::Parse(parsed->Write());
  if (!again || again->type != parsed->type || again->ClusterCount() != parsed->ClusterCount() ||
      again->RootOffset() != parsed->RootOffset()) {
    __builtin_trap();
  }
  // Every cluster's entry lies inside a table.
  const fat::TableEntry last(parsed->type, parsed->ClusterCount() + fat::kFirstCluster - 1);
  // Clusters are numbered from 2, so 100 of them end at 101, and that entry must still fit.
  if (last.offset() + last.size() > uint64_t{parsed->table_sectors} * parsed->sector_size)
    __builtin_trap();
  return 1;
}

}  // namespace vorx::test
