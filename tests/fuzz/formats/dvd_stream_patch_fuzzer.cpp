/*
 * Patches the sectors as VOB data first, then hands the break that this reports, or else one from
 * the input, to the patcher of the information file.
 */
#include <vector>

#include "dvdvideo/dual/streaming_patchers.h"
#include "formats/dvd/ifo_tables.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// Sectors of a title set streamed through both patchers, in buffers of a size that the input's
// first byte gives, for a break that its next bytes place.
int ParseInput(ByteView input) {
  constexpr size_t kHead = 8;
  if (input.size() < kHead) return 0;
  std::vector<uint8_t> sectors(input.begin() + kHead, input.end());
  // Rounds up to whole sectors with zeros: at 2048 bytes each, 2049 bytes become 4096.
  sectors.resize((sectors.size() + dvd::kSectorSize - 1) / dvd::kSectorSize * dvd::kSectorSize);
  const auto count = static_cast<uint32_t>(sectors.size() / dvd::kSectorSize);
  // From 1 to 32 sectors, never 0, which would keep the loop below from advancing.
  const uint32_t buffer = input.U8(0) % 32 + 1;
  DualLayerVobPatcher vob(input.U8(1), input.U8(1) + input.U8(2));
  std::vector<uint8_t> pending(16 * dvd::kSectorSize);
  int packs = 0;
  for (uint32_t at = 0; at < count; at += buffer) {
    // The last buffer may be short: 40 sectors in buffers of 32 go as 32 and 8.
    vob.Patch(&sectors[uint64_t{at} * dvd::kSectorSize], std::min(buffer, count - at));
    vob.TakePending(pending.data(), 16);
  }
  const auto info = vob.GetBreakInfo();
  packs += info ? 1 : 0;
  DualLayerVtsiPatcher vtsi({.title_vobs_start = input.U8(3) + 1u,
                             .ifo_start = input.U8(4),
                             .break_sector = info ? info->sector : input.U8(5),
                             .elapsed = info ? info->elapsed : 0,
                             .new_cell_id = info ? info->cell_id : uint16_t{input.U8(6)},
                             .padding = input.U8(7) % 16u});
  // Copied afresh from the input, since `sectors` was handed to the first patcher to be changed.
  std::vector<uint8_t> image(input.begin() + kHead, input.end());
  image.resize(sectors.size());
  packs += vtsi.Patch(image.data(), count) ? 1 : 0;
  return packs;
}

}  // namespace vorx::test
