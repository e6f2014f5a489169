#include <algorithm>
#include <array>
#include <vector>

#include "foundation/files/mem_pfile.h"
#include "imagecopy/image/track_relocator.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {
namespace {

// Of the sector types that a track can be walked in; byte 0 of an input picks one.
constexpr std::array kModes = {TRM_DATA_MODE1,           TRM_DATA_RAW_MODE1,
                               TRM_DATA_MODE2_2336,      TRM_DATA_RAW_MODE2,
                               TRM_DATA_MODE2_FORM1_SUB, TRM_DATA_MODE2_2332,
                               TRM_AUDIO_NOPRE,          TRM_DATA_ULTRARAW_MODE2_FORM1};
constexpr size_t kPieceSize = 64;
constexpr size_t kLargestTrack = 8 << 20;
constexpr int64_t kNewStart = 1000;

// The input lists the pieces of a track that are not zero, as scripts/fuzz-pack writes them: 1 byte
// (here the sector type), 3 bytes with the track's size in pieces, then pieces: each 3 bytes of its
// number and its 64 bytes.
uint32_t U24(ByteView input, size_t at) { return input.Le32(at) & 0xFFFFFF; }

std::vector<uint8_t> Unpack(ByteView input) {
  const size_t size = std::min<size_t>(U24(input, 1) * kPieceSize, kLargestTrack);
  std::vector<uint8_t> track(size);
  for (size_t at = 4; at + 3 + kPieceSize <= input.size(); at += 3 + kPieceSize) {
    const size_t offset = size_t{U24(input, at)} * kPieceSize;
    if (offset + kPieceSize > size) continue;
    std::copy_n(input.begin() + static_cast<ptrdiff_t>(at + 3), kPieceSize,
                track.begin() + static_cast<ptrdiff_t>(offset));
  }
  return track;
}

}  // namespace

// Walks the track for a move, and reads it back moved.
int ParseInput(ByteView input) {
  if (input.size() < 4) return 0;
  const TRACKMODE mode = kModes[input.U8(0) / 2 % kModes.size()];
  std::vector<uint8_t> track = Unpack(input);
  CMemPFile reader(track.data(), static_cast<uint32_t>(track.size()));
  const int32_t block_size = GetTrackModeBlockSize(mode);
  CTrackRelocator relocator(&reader, mode, 0, static_cast<uint32_t>(track.size() / block_size),
                            input.U8(0) & 1);
  relocator.SetAllowBefore(true);
  relocator.HasBootRecord();
  relocator.HasJolietVolume();
  try {
    relocator.Relocate(kNewStart, nullptr);
  } catch (const RelocationFailure&) {
    return 0;
  }
  std::vector<CPatchEntry> patches;
  relocator.ExportPatches(patches);
  if (reader.Seek(SeekOrigin::Start, 0) != kFileOk) return 0;
  std::vector<uint8_t> moved(track.size() / 3 + 1);
  for (uint32_t read = 1; read > 0;) {
    if (relocator.ReadPatched(moved.data(), static_cast<uint32_t>(moved.size()), &read) != kFileOk)
      break;
  }
  return patches.empty() ? 0 : 1;
}

}  // namespace vorx::test
