#include "formats/mpeg/program_stream.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

// A program stream: every header found at a start code; a pack header must write back as read.
int ParseInput(ByteView input) {
  int parsed = 0;
  for (uint64_t at = 0; at + mpeg::kStartCodeSize <= input.size(); ++at) {
    if (!mpeg::IsStartCodePrefix(input, at)) continue;
    const ByteView rest = input.Sub(at);
    if (const auto pack = mpeg::PackHeader::Parse(rest)) {
      const auto again = mpeg::PackHeader::Parse(pack->Write());
      if (!again || again->Write() != pack->Write()) __builtin_trap();
      ++parsed;
    }
    parsed += mpeg::SystemHeader::Parse(rest).has_value();
    parsed += mpeg::SequenceHeader::Parse(rest).has_value();
    for (const bool mpeg2 : {false, true}) {
      if (const auto packet = mpeg::PacketHeader::Parse(rest, mpeg2)) {
        if (packet->payload_offset > packet->Size()) __builtin_trap();
        ++parsed;
      }
    }
    parsed += mpeg::AudioFrameHeader::Find(rest, mpeg::kStartCodeSize).has_value();
  }
  return parsed;
}

}  // namespace vorx::test
