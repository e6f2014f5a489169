#include "formats/mmc/sub_channel_data.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  const auto data = mmc::SubChannelData::Parse(input);
  if (!data) return 0;
  // What was written must parse again.
  return mmc::SubChannelData::Parse(data->Write()) ? 1 : 0;
}

}  // namespace vorx::test
