// Reads ready MPEG files as the tracks of a Video CD, scan included, and writes their sectors one
// after the other: vcd_bench OUTPUT MPEG...
#include <cstdio>
#include <vector>

#include "audiovideo/vcd/video_cd_item.h"
#include "foundation/files/portable_file.h"
#include "platform/unicode.h"

int main(int argc, char** argv) {
  using namespace vorx;
  if (argc < 3) {
    std::fputs("usage: vcd_bench OUTPUT MPEG...\n", stderr);
    return 2;
  }
  CPortableFile output(FromUtf8(argv[1]), OpenMode::Write);
  std::vector<uint8_t> sectors(size_t{64} * CVCDFileItem::kSectorSize);
  for (int i = 2; i < argc; ++i) {
    CVCDFileItem item(FromUtf8(argv[i]), 0);
    if (!item.ScanSource() || !item.Open()) {
      std::fprintf(stderr, "%s cannot be read as a Video CD track\n", argv[i]);
      return 1;
    }
    uint32_t read = 0;
    uint32_t written = 0;
    while (item.Read(sectors.data(), static_cast<uint32_t>(sectors.size()), &read) && read > 0) {
      if (output.Write(sectors.data(), read, &written) != kFileOk) return 1;
    }
    item.Close();
  }
  return output.Close() == kFileOk ? 0 : 1;
}
