// Encodes a video file for a PAL Video CD through the installed plug-in, as a burn does before it
// writes: encoding_bench SOURCE FOLDER. The encoded file is left in FOLDER.
#include <cstdio>

#include "audiovideo/vcd/source_encoding.h"
#include "platform/unicode.h"
#include "support/errors/error_list.h"

int main(int argc, char** argv) {
  using namespace vorx;
  if (argc != 3) {
    std::fprintf(stderr, "usage: encoding_bench SOURCE FOLDER\n");
    return 2;
  }
  SourceEncoding encoding(FromUtf8(argv[1]));
  const EncodingSettings settings{.temp_folder = FromUtf8(argv[2])};
  EncodingEstimate estimate;
  CProgress progress;
  if (!encoding.Scan(settings, &estimate) ||
      encoding.Encode(progress, 0, 100, settings) != EncodingOutcome::Encoded) {
    std::fprintf(stderr, "%s\n", ToUtf8(GetLatestErrorDescription(true)).c_str());
    return 1;
  }
  return 0;
}
