#include "formats/cd/sub_channel_numbers.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto number = cd::SubChannelNumber::Parse(input);
  if (!number) return 0;
  // What was written must parse again.
  const auto written = number->Write();
  return written && cd::SubChannelNumber::Parse(*written) ? 1 : 0;
}

}  // namespace vorx::test
