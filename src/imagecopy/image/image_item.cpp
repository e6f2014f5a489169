/*
 * Serves one track of a disc image to the burn as a stream of bytes and finds out what the track
 * holds. The stream is the Apple partition map, if one was set, followed by the track's byte range
 * in the image file, seen through window_. Open() fixes the stream's length, Seek() moves the
 * stream and the window together, and Read() relies on the two being in step. Content detection
 * and relocation work on the same window, so they belong before the reading, not between two
 * reads.
 */
#include "imagecopy/image/image_item.h"

#include <algorithm>
#include <cstring>

#include "foundation/message_texts.h"
#include "imagecopy/image/image_compilation.h"
#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr uint32_t kRawBlock = 2352;
constexpr std::array<uint8_t, 12> kSyncPattern = {0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                  0xFF, 0xFF, 0xFF, 0xFF, 0};  // ECMA-130 14.1
// The interface text whose lines name the contents of tracks, by ImageContent.
constexpr int32_t kContentNamesText = 12;
constexpr size_t kApplePartitionEntry = 512;  // the map's first two entries follow block 0
constexpr std::string_view kApplePartitionSignature = "PM";
constexpr uint32_t kUserBytes = 2048;
constexpr DISC_MEDIA_TYPE kDvdMedia = DISC_MEDIA_TYPE::DVD_FAMILY;
constexpr DISC_MEDIA_TYPE kBdMedia = DISC_MEDIA_TYPE::BD_ANY;
constexpr DISC_MEDIA_TYPE kHdDvdMedia = DISC_MEDIA_TYPE::HD_DVD_ANY;

uint32_t BlocksIn(uint64_t bytes, uint32_t block_size) {
  return block_size == 0 ? 0 : static_cast<uint32_t>(bytes / block_size);
}

}  // namespace

// The members are built in the order of their declaration, which this list depends on: Mode() and
// record() need compilation_ and index_, and the relocator is given the address of window_. The
// relocator's end block counts whole blocks, so a partial one at the end is left out. Until the
// content is detected, the name is just the number, "1" for index 0.
CImageItem::CImageItem(CImageCompilation& compilation, int32_t index)
    : compilation_(compilation),
      index_(index),
      window_(compilation.GetImageSource(), compilation.contents().tracks[size_t(index)].data_begin,
              compilation.contents().tracks[size_t(index)].DataLength()),
      relocator_(&window_, Mode(), record().start_block,
                 record().start_block + BlocksIn(window_.GetWindowLength(), GetBlockSize()),
                 false) {
  name_ = FormatStringW(u"%d", index + 1);
}

// Looked up by index on each call instead of held as a reference, so the item stays valid if the
// track vector reallocates.
const ImageTrackRecord& CImageItem::record() const {
  return compilation_.contents().tracks[size_t(index_)].record;
}

ImageTrackRecord& CImageItem::record() {
  return compilation_.contents().tracks[size_t(index_)].record;
}

bool CImageItem::GetTrackInfo(TrackProperties& track) {
  track = compilation_.contents().tracks[size_t(index_)].properties;
  return true;
}

// A changed block count reaches Read() at the next Open(), which is where the length is computed.
void CImageItem::SetTrackInfo(const TrackProperties& track) {
  compilation_.contents().tracks[size_t(index_)].properties = track;
}

const std::vector<uint8_t>& CImageItem::hfs_data() const {
  return compilation_.contents().tracks[size_t(index_)].hfs_data;
}

// The block count is rounded up: 1536 bytes on a track of 2048-byte blocks add (1536 + 2047) /
// 2048 = 1 block. Set the data before Open(), because Read() looks at its size directly while the
// stream's length stays as Open() computed it.
void CImageItem::SetHfsData(std::vector<uint8_t> data) {
  ImageTrack& track = compilation_.contents().tracks[size_t(index_)];
  const uint32_t block_size = GetBlockSize();
  if (block_size != 0) {
    track.properties.index_blocks[1] +=
        static_cast<uint32_t>((data.size() + block_size - 1) / block_size);
  }
  track.hfs_data = std::move(data);
}

// Gives 0 for a mode without a positive block size; code that divides by the result has to test
// for that.
uint32_t CImageItem::GetBlockSize() const {
  const int32_t size = GetTrackModeBlockSize(Mode());
  return size > 0 ? static_cast<uint32_t>(size) : 0;
}

bool CImageItem::IsDataTrack() const {
  return GetTrackModeDataKind(Mode()) != TrackDataKind::Audio;
}

bool CImageItem::IsMode2Track() const {
  return GetTrackModeDataKind(Mode()) == TrackDataKind::Mode2;
}

bool CImageItem::Open() {
  open_ = false;
  position_ = 0;
  TrackProperties track;
  GetTrackInfo(track);
  // The pre-gap, index 0, counts only for a track that delivers it. With index 0 of 150 blocks and
  // index 1 of 1000, the stream has 1150 blocks or 1000.
  const uint64_t blocks =
      track.delivers_pregap ? SumIndexLengths(track) : SumIndexLengthsAfterIndex0(track);
  length_ = blocks * track.block_size;
  if (window_.Seek(SeekOrigin::Start, 0) != kFileOk) {
    AddVisibleError(FormatStringW(u"Track %d of the image cannot be read.", index_ + 1));
    return false;
  }
  open_ = true;
  return true;
}

bool CImageItem::Read(void* buffer, uint32_t size, uint32_t* read) {
  *read = 0;
  if (!open_) return false;
  auto* bytes = static_cast<uint8_t*>(buffer);
  // At the end of the stream this is 0, and the call succeeds with nothing read.
  const auto count = static_cast<uint32_t>(std::min<uint64_t>(size, length_ - position_));
  // The Apple partition map comes first, then the window's bytes.
  const uint64_t hfs = HfsBytes();
  uint32_t done = 0;
  if (position_ < hfs) {
    done = static_cast<uint32_t>(std::min<uint64_t>(count, hfs - position_));
    std::memcpy(bytes, hfs_data().data() + position_, done);
  }
  // If the request ends inside the partition map, this subtraction wraps to a huge value. That
  // does no harm: wanted is then 0 and the window is not read.
  const uint64_t at = position_ + done - hfs;
  const uint64_t window_length = window_.GetWindowLength();
  const uint32_t wanted = count - done;
  // The part of the request that the image itself must supply. With a window of 4096 bytes, a
  // position of 2048 and 4096 bytes wanted, that is 2048; any other delivered count is an error.
  const uint64_t expected = at < window_length ? std::min<uint64_t>(wanted, window_length - at) : 0;
  uint32_t delivered = 0;
  if (wanted > 0 &&
      (window_.Read(bytes + done, wanted, &delivered) != kFileOk || delivered != expected)) {
    AddVisibleError(FormatStringW(u"The image ends inside its track %d: %s.", index_ + 1,
                                  window_.GetFileName()));
    return false;
  }
  if (sync_rewrite_ && Mode() == TRM_DATA_RAW_MODE2) {
    // Blocks are counted from the start of the buffer, so a read has to begin on a block boundary
    // for the pattern to land right. Of 5000 bytes, the blocks at 0 and 2352 are patched and the
    // last 296 bytes stay as read.
    for (uint32_t block = 0; block + kRawBlock <= count; block += kRawBlock) {
      std::memcpy(bytes + block, kSyncPattern.data(), kSyncPattern.size());
    }
  }
  position_ += count;
  *read = count;
  return true;
}

void CImageItem::Close() {
  window_.Close();
  open_ = false;
}

bool CImageItem::Seek(uint64_t byte) {
  if (!open_ || byte > length_) return false;
  // Past the window's end come zeros; the window then stands at its end.
  const uint64_t inside = std::min(byte - std::min(byte, HfsBytes()), window_.GetWindowLength());
  if (window_.Seek(SeekOrigin::Start, static_cast<int64_t>(inside)) != kFileOk) return false;
  position_ = byte;
  return true;
}

CTransferItem* CImageItem::GetNextItem() { return compilation_.GetNextItemInSession(index_); }

// Unless partition data was set, this moves the window and leaves it at 0 without touching
// position_, so a stream being read needs a Seek() afterwards.
bool CImageItem::HasApplePartitionMap() {
  if (HasHfsData()) return true;
  const int32_t offset = GetTrackModeUserDataOffset(Mode());
  std::array<uint8_t, kUserBytes> head;
  uint32_t read = 0;
  const bool read_all = window_.Seek(SeekOrigin::Start, std::max(offset, 0)) == kFileOk &&
                        window_.Read(head.data(), kUserBytes, &read) == kFileOk &&
                        read == kUserBytes;
  window_.Seek(SeekOrigin::Start, 0);
  const auto signature_at = [&](size_t at) {
    return std::memcmp(&head[at], kApplePartitionSignature.data(), 2) == 0;
  };
  // read_all is tested first because head holds no defined bytes after a failed or short read.
  return read_all && signature_at(kApplePartitionEntry) && signature_at(2 * kApplePartitionEntry);
}

ImageContent CImageItem::GetContentType() {
  // Each branch of the detection sets track_content_ to something other than Unknown, so it runs
  // once.
  if (track_content_ == ImageContent::Unknown) DetectContentType();
  return file_system_content_;
}

void CImageItem::DetectContentType() {
  // The detection reads the track's own blocks, behind the pre-gap that a disc-at-once track
  // carries.
  const uint64_t start = window_.GetWindowStart();
  TrackProperties track;
  GetTrackInfo(track);
  if (compilation_.HoldsDiscAtOnceTracks() && track.delivers_pregap) {
    // Blocks of 2048 bytes and a pre-gap of 150 shift the window by 307200 bytes. The relocator
    // reads through this same window, so its volume tests see the shift too; the old start is put
    // back below.
    window_.SetWindow(start + uint64_t{GetBlockSize()} * track.index_blocks[0],
                      window_.GetWindowLength());
  }
  const DISC_MEDIA_TYPE media = compilation_.GetMediumTypeMask();
  // The medium is asked first, so the file system of a DVD, BD or HD DVD image is not probed.
  if (HasAny(media, kDvdMedia)) {
    track_content_ = file_system_content_ = ImageContent::DvdData;
  } else if (HasAny(media, kBdMedia)) {
    track_content_ = file_system_content_ = ImageContent::BdData;
  } else if (HasAny(media, kHdDvdMedia)) {
    track_content_ = file_system_content_ = ImageContent::HdDvdData;
  } else if (IsDataTrack()) {
    track_content_ = IsMode2Track() ? ImageContent::Mode2Data : ImageContent::Mode1Data;
    const bool iso = HasIsoVolume();
    const bool apple = HasApplePartitionMap();
    // The order decides: a track with ISO and Apple structures is IsoAndApple even if it also has
    // a Joliet volume, which is then not looked for.
    file_system_content_ = iso && apple               ? ImageContent::IsoAndApple
                           : iso && HasJolietVolume() ? ImageContent::IsoAndJoliet
                           : iso                      ? ImageContent::Iso9660
                           : apple                    ? ImageContent::ApplePartitions
                                                      : ImageContent::Mode1Data;
  } else {
    track_content_ = file_system_content_ = ImageContent::Audio;
  }
  window_.SetWindow(start, window_.GetWindowLength());
  window_.Seek(SeekOrigin::Start, 0);
  NameAfterContent();
}

void CImageItem::NameAfterContent() {
  const std::u16string names = LoadApiString(kContentNamesText);
  const auto name_of = [&](ImageContent content) {
    return LineOf(names, static_cast<size_t>(content));
  };
  std::u16string track = name_of(track_content_);
  if (track.empty()) track = u"?";
  // Gives "2 - " and the content's name for the second track, with the file system's name after a
  // comma when it differs.
  name_ = FormatStringW(u"%d - %s", index_ + 1, track);
  const std::u16string file_system = name_of(file_system_content_);
  if (file_system_content_ != track_content_ && !file_system.empty()) name_ += u", " + file_system;
}

bool CImageItem::Relocate(CAbstractUnspecProgress* progress) {
  // Cleared first, so that a call that fails leaves GetPatchInfos() returning null instead of an
  // earlier call's patches. An audio track succeeds with an empty list, which is not null.
  patch_state_ = 0;
  patches_.clear();
  if (IsAudioTrack()) {
    patch_state_ = 1;  // audio is never patched
    return true;
  }
  if (compilation_.IsIncrementalWrite()) return false;
  relocator_.SetAllowBefore(true);
  try {
    relocator_.Relocate(-1, progress);
  } catch (const RelocationFailure&) {
    return false;
  }
  relocator_.ExportPatches(patches_);
  patch_state_ = 1;
  return true;
}

}  // namespace vorx
