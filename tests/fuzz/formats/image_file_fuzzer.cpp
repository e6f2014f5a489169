// The reader of the engine's own image files, over an image in memory, and the dump of its
// description area.
#include "foundation/files/mem_pfile.h"
#include "imagecopy/image/image_errors.h"
#include "imagecopy/image/image_reader.h"
#include "imagecopy/image/image_track_layout.h"
#include "support/errors/error_list.h"
#include "tests/fuzz/formats/parser_harness.h"

namespace vorx::test {

int ParseInput(ByteView input) {
  DumpImageDescription(input);
  CMemPFile file(input.data(), static_cast<uint32_t>(input.size()));
  const std::optional<ImageContents> image = ReadImageFile(&file);
  ERRClearErrors();
  if (!image) return 0;
  // The questions that the compilation asks of the layout.
  for (size_t session = 0; session <= image->sessions.size(); ++session) {
    GetImageSessionLength(*image, session);
    GetSessionKind(*image, session);
  }
  GetImageTotalBlocks(*image);
  for (const ImageTrack& track : image->tracks) {
    if (track.data_begin > track.data_end || track.data_end > input.size()) __builtin_trap();
    GetImageTrackStart(*image, track.properties.track_number, 1);
  }
  const std::unique_ptr<CTrackInfo> disc = CreateImageTrackInfo(*image);
  for (int32_t i = 0; i <= disc->GetTrackCount(); ++i) disc->GetTrackStart(i);
  return 1;
}

}  // namespace vorx::test
