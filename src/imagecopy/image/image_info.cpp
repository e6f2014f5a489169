/*
 * Turns a disc image or cue sheet into the table of contents that the public VORX_DISC_INFO
 * carries. DescribeDiscImage picks the route by file name: a cue sheet goes through
 * CCDRWINCompilation, another file through OpenImageForInfo, and both routes end in a CTrackInfo
 * whose tracks are copied out. OpenImageForInfo lets ReadImageFile look first and hands a file
 * without a description of its own to TakeIsoImage, which works out block size, mode, run-out and
 * medium from the size and a few bytes.
 */
#include "imagecopy/image/image_info.h"

#include <algorithm>

#include "contracts/compilation/image_formats.h"
#include "core/versions/medium_masks.h"
#include "foundation/files/split_file.h"
#include "foundation/paths/path_syntax.h"
#include "imagecopy/cue/cue_compilation.h"
#include "imagecopy/image/image_track_layout.h"
#include "platform/text_case.h"
#include "support/errors/error_list.h"
#include "support/media_info.h"

namespace vorx {
namespace {

constexpr uint32_t kIsoBlock = 2048;
constexpr uint32_t kRawBlock = 2352;
constexpr uint64_t kRunOutBytes = 300 * 1024;  // where a disc's last data may hide
constexpr uint32_t kRunOutBlocks = 150;
constexpr size_t kSectorModeOffset = 15;  // of a raw block's header
constexpr uint8_t kSectorMode2 = 2;
constexpr DISC_MEDIA_TYPE kLargerThanDvd = static_cast<DISC_MEDIA_TYPE>(0xC1E30000);

bool ReadAt(PFile& file, uint64_t position, std::vector<uint8_t>& bytes) {
  return file.Seek(SeekOrigin::Start, static_cast<int64_t>(position)) == kFileOk &&
         file.ReadExactly(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Raw blocks whose first header says mode 2.
bool HoldsRawMode2(PFile& file) {
  // Sixteen bytes reach just far enough: 12 of sync, 3 of address, then the mode at offset 15. A
  // failed read gives false, which the caller takes as raw mode 1.
  std::vector<uint8_t> header(kSectorModeOffset + 1);
  return ReadAt(file, 0, header) && header[kSectorModeOffset] == kSectorMode2;
}

// A file that ends in zeros keeps its run-out; one without, or shorter than it, gets one.
bool HasDataInLast300KB(PFile& file, uint64_t size) {
  // This test also keeps the subtraction below from wrapping under zero.
  if (size < kRunOutBytes) return true;
  std::vector<uint8_t> tail(kRunOutBytes);
  if (!ReadAt(file, size - kRunOutBytes, tail)) return false;
  return std::ranges::any_of(tail, [](uint8_t byte) { return byte != 0; });
}

// An ISO image is one data track of whole blocks.
bool TakeIsoImage(ImageContents& image, PFile& file) {
  ImageTrack& track = image.tracks.front();
  const uint64_t size = track.DataLength();
  uint32_t block = kIsoBlock;
  TRACKMODE mode = TRM_DATA_MODE1;
  // The 2048-byte reading wins when both fit: 301056 bytes are 147 blocks of 2048 as well as 128
  // of 2352, and are taken as the former.
  if (size % kIsoBlock != 0 && size % kRawBlock == 0) {
    block = kRawBlock;
    mode = HoldsRawMode2(file) ? TRM_DATA_RAW_MODE2 : TRM_DATA_RAW_MODE1;
  }
  // The margin of 150 blocks keeps the run-out added below from overflowing the 32-bit block
  // count.
  if (size % block != 0 || size / block > UINT32_MAX - kRunOutBlocks) return false;
  track.record.track_mode = mode;
  image.sessions = {1};
  if (!FinishTrackLayout(image)) return false;
  if (HasDataInLast300KB(file, size)) track.properties.index_blocks[1] += kRunOutBlocks;
  const uint32_t blocks = track.properties.index_blocks[1];
  // The run-out is already counted here, so it can push an image onto the larger medium. An
  // unknown capacity counts as 0, which makes any image with blocks exceed it.
  if (blocks > GetNum2kBlocksOfMedium(DISC_MEDIA_TYPE::CD).value_or(0)) {
    image.medium = {.is_mask = true, .value = DISC_MEDIA_TYPE::DVD_ANY};
    if (blocks > GetNum2kBlocksOfMedium(DISC_MEDIA_TYPE::DVD_ANY).value_or(0)) {
      image.medium.value = kLargerThanDvd;
    }
  }
  return true;
}

// Names that the cue-sheet compilation reads.
bool IsCueSheetInfoName(std::u16string_view name) {
  const std::u16string_view extension = ExtensionOf(LeafOf(name));
  return EqualsNoCase(extension, u".cue") || EqualsNoCase(extension, u".txt");
}

int32_t TypeOf(const CTrackInfo& disc, int32_t track) {
  if (disc.GetTrackMode(track) >= TRM_ILLEGAL_MODE) return VORX_TRACK_UNKNOWN;
  return disc.IsDataTrack(track) ? VORX_TRACK_DATA : VORX_TRACK_AUDIO;
}

}  // namespace

std::optional<ImageContents> OpenImageForInfo(std::u16string_view name) {
  CSplittedImageFile file(name, /*write=*/false);
  if (file.GetError() != kFileOk) return std::nullopt;
  const ErrorMark quiet;  // what the reader says of a plain file is no error here
  std::optional<ImageContents> image = ReadImageFile(&file);
  quiet.RollBack();
  // Contents with a description are complete as they are; a plain file still lacks its track mode
  // and layout, which TakeIsoImage fills in while the file is open.
  if (!image || !image->plain) return image;
  if (!IsIsoImageName(name) || !TakeIsoImage(*image, file)) return std::nullopt;
  return image;
}

TrackedPtr<VORX_DISC_INFO> DescribeDiscImage(std::u16string_view name) {
  std::unique_ptr<CTrackInfo> disc;
  DISC_MEDIA_TYPE medium = DISC_MEDIA_TYPE::CD;
  if (IsCueSheetInfoName(name)) {
    CCDRWINCompilation sheet;
    if (!sheet.ReadCueFile(name)) return nullptr;
    disc = sheet.CreateTrackInfo(true);
    medium = sheet.GetMediumTypeMask();
  } else {
    const std::optional<ImageContents> image = OpenImageForInfo(name);
    if (!image) return nullptr;
    disc = CreateImageTrackInfo(*image, image->plain);
    medium = image->medium.value;
  }
  const int32_t count = disc->GetTrackCount();
  // The tracks follow the fixed part in one allocation. Room for at least one entry is kept, so a
  // count of 0 still gives a whole structure.
  const size_t size =
      offsetof(VORX_DISC_INFO, tracks) + std::max(count, 1) * sizeof(VORX_TRACK_INFO);
  auto info = MakeTracked<VORX_DISC_INFO>(u"VorxGetDiscImageInfo", size);
  info->kind = VORX_DISC_READ_ONLY;
  info->medium = ConvertMediumTypeToAPI(medium);
  info->track_count = static_cast<uint32_t>(count);
  for (int32_t i = 0; i < count; ++i) {
    VORX_TRACK_INFO& track = info->tracks[i];
    track.session = static_cast<uint32_t>(disc->GetTrackSession(i));
    track.number = static_cast<uint32_t>(i + 1);
    track.type = TypeOf(*disc, i);
    track.start_block = static_cast<uint32_t>(disc->GetTrackStart(i));
    track.block_count = static_cast<uint32_t>(disc->GetTrackLength(i));
    track.block_size = static_cast<uint32_t>(GetTrackModeBlockSize(disc->GetTrackMode(i)));
  }
  return info;
}

// The image compilation makes no write proposal of its own, so nothing is switched.
bool IsImageMediumSwitchable(std::u16string_view) { return false; }

}  // namespace vorx
