/*
 * Takes one input through two paths, MpegFilter and MpegSimpleReader, each followed by a scan
 * whose I-frame index must stay within the sectors that it counted.
 */
#include "audiovideo/vcd/mpeg_filter.h"
#include "audiovideo/vcd/mpeg_scanner.h"
#include "audiovideo/vcd/mpeg_simple_reader.h"
#include "foundation/files/mem_pfile.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// An MPEG file as a Video CD track: rebuilt and scanned; indexed, scanned, and read sector by
// sector.
int ParseInput(ByteView input) {
  CMemPFile file(input.data(), static_cast<uint32_t>(input.size()));
  {
    MpegFilter filter(file);
    filter.Prepare(nullptr);
    MpegScanner scanner(filter);
    scanner.Scan(nullptr, true);
    const MpegStreamInfo& info = scanner.info();
    for (const IFramePosition& entry : info.iframes.entries) {
      // Sectors count from 0: of 10 sectors, 9 is the last that an entry may name.
      if (entry.sector >= info.sector_count) __builtin_trap();
    }
  }
  MpegSimpleReader reader(&file);
  // A file that was refused or repaired stops here with 0, after the filter's pass.
  if (!reader.Prepare(nullptr) || reader.WasRepaired()) return 0;
  MpegScanner scanner(reader);
  scanner.Scan(nullptr, true);
  const MpegStreamInfo& info = scanner.info();
  for (const IFramePosition& entry : info.iframes.entries) {
    if (entry.sector >= info.sector_count) __builtin_trap();
  }
  reader.Attach(&file);
  std::vector<uint8_t> sector(kVideoSectorDataSize);
  uint32_t sectors = 0;
  while (reader.ReadSector(sector.data()) != SectorKind::End) ++sectors;
  // The reader may end before the scan's count, but must not go beyond it.
  if (sectors > info.sector_count) __builtin_trap();
  return 1;
}

}  // namespace vorx::test
