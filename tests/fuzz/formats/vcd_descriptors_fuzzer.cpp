#include "formats/vcd/descriptors.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

namespace {

template <typename Descriptor>
int RoundTrip(ByteView input) {
  const auto parsed = Descriptor::Parse(input);
  if (!parsed) return 0;
  const auto again = Descriptor::Parse(parsed->Write());
  if (!again || again->Write() != parsed->Write()) __builtin_trap();
  return 1;
}

}  // namespace

// One of a Video CD's descriptors: what parses must write back as it was read.
int ParseInput(ByteView input) {
  return RoundTrip<vcd::InfoDescriptor>(input) + RoundTrip<vcd::EntriesDescriptor>(input) +
         RoundTrip<vcd::TracksDescriptor>(input) + RoundTrip<vcd::SearchDescriptor>(input) +
         RoundTrip<vcd::ScanDescriptor>(input);
}

}  // namespace vorx::test
