/*
 * Checks the RIFF header by itself, then walks the chunks from the fixed header size on, even if
 * that header did not parse. Only format chunks are parsed further.
 */
#include "formats/riff/wave.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// A RIFF header, then chunks: what parses must write back as it was read.
int ParseInput(ByteView input) {
  int parsed = 0;
  if (const auto riff = riff::RiffHeader::Parse(input)) {
    if (riff->Write() != riff::RiffHeader::Parse(riff->Write())->Write()) __builtin_trap();
    ++parsed;
  }
  for (uint64_t at = riff::RiffHeader::kSize; at < input.size();) {
    const auto chunk = riff::ChunkHeader::Parse(input.Sub(at));
    if (!chunk) break;
    const ByteView data = input.Sub(at + riff::ChunkHeader::kSize, chunk->size);
    if (chunk->id == riff::kFormatId) {
      if (const auto format = riff::WaveFormat::Parse(data)) {
        if (riff::WaveFormat::Parse(format->Write())->Write() != format->Write()) __builtin_trap();
        ++parsed;
      }
    }
    // The data is stepped over with its padding: RIFF chunks begin at even offsets, so 5 bytes
    // take up 6.
    at += riff::ChunkHeader::kSize + chunk->PaddedSize();
  }
  return parsed;
}

}  // namespace vorx::test
