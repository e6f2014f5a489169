/*
 * Traps unless a free cluster count survives being written to an info sector and parsed again.
 */
#include "formats/fat/boot_sector.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto free_clusters = fat::ParseFreeClusters(input);
  if (!free_clusters) return 0;
  if (fat::ParseFreeClusters(fat::MakeInfoSector(*free_clusters)) != free_clusters)
    __builtin_trap();
  return 1;
}

}  // namespace vorx::test
