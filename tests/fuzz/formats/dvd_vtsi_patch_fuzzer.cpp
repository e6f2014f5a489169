#include <vector>

#include "dvdvideo/dual/vtsi_patch.h"
#include "foundation/files/mem_pfile.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// A title set's information file, asked for a layer break and edited for one; the edits go to the
// cell starts and VOBUs that it lists, with a padding taken from its first byte.
int ParseInput(ByteView input) {
  const auto open = [&] {
    return std::make_unique<CMemPFile>(input.data(), static_cast<uint32_t>(input.size()));
  };
  const VtsiPatchFile probe(open());
  if (!probe.HasTables()) return 0;
  const uint32_t padding = input.U8(0) % 16;
  const VtsiBreak found = probe.FindLayerBreak(0, UINT32_MAX / 2);
  std::vector<uint32_t> sectors = {found.sector};
  for (const auto& piece : probe.tables()->title_cells.pieces)
    sectors.push_back(piece.first_sector);
  for (const uint32_t start : probe.tables()->title_vobus.starts) sectors.push_back(start);
  int edited = 1;
  for (size_t i = 0; i < sectors.size() && i < 8; ++i) {
    VtsiPatchFile file(open());
    if (file.ApplyLayerBreak(padding, sectors[i], input.Be32(1))) {
      edited += dvd::VtsiTables::Parse(ByteView(file.image().data(), file.image().size())) ? 1 : 0;
    }
  }
  return edited;
}

}  // namespace vorx::test
