/*
 * Presents a track as one run of bytes: generated pause blocks, the bytes of the source, then
 * generated blocks for as long as the caller reads on. The constructor opens the source once to
 * learn the data length and fills the track description from it; if either step fails, the item is
 * not usable. position_ decides which of the three regions Read() serves, and Open() sets it back
 * to 0. SetFirstBlock() has to come before reading, since the addresses in generated blocks count
 * from that block.
 */
#include "imagecopy/cue/cue_image_item.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "contracts/drive/drive_records.h"
#include "formats/cd/empty_sector.h"
#include "formats/cd/sub_channel.h"
#include "formats/cue/cue_sheet_text.h"

namespace vorx {
namespace {

constexpr uint32_t kUserDataSize = 2048;
// A sector with its sub-channel bytes behind it. Read() recognises data that needs its
// sub-channels converted by this block size.
constexpr uint32_t kSubChannelBlockSize = cd::kRawSectorSize + cd::kSubChannelSize;
// Index 0 and index 1 come first; the marks after them take the rest of the record.
constexpr size_t kMostIndexLengths = TrackProperties::kIndexCount - 2;

uint8_t ControlOf(uint8_t flags, TRACKMODE mode) {
  uint8_t control = 0;
  if (flags & cue::track_flag::kCopyPermitted) control |= track_control::kCopyPermitted;
  if (flags & cue::track_flag::kFourChannels) control |= track_control::kFourChannels;
  if (flags & cue::track_flag::kPreEmphasis) control |= track_control::kPreEmphasis;
  // The data bit follows from the mode; no flag of the sheet sets it.
  if (GetTrackModeDataKind(mode) != TrackDataKind::Audio) control |= track_control::kData;
  return control;
}

}  // namespace

CCDRWINImageItem::CCDRWINImageItem(std::unique_ptr<CAbstractDataSource> source,
                                   const CueTrackLayout& layout)
    : source_(std::move(source)), layout_(layout) {
  const int32_t block_size = GetTrackModeBlockSize(layout_.mode);
  block_size_ = block_size > 0 ? static_cast<uint32_t>(block_size) : 0;
  control_ = ControlOf(layout_.flags, layout_.mode);
  empty_.resize(block_size_);
  // The number of index lengths is tested first because Describe() stores them without a check of
  // its own: three lengths fill slots 0 to 4. Open() also sets data_length_, which Describe()
  // needs.
  usable_ = block_size_ > 0 && layout_.index_lengths.size() <= kMostIndexLengths && Open();
  Close();
  usable_ = usable_ && Describe();
}

CCDRWINImageItem::~CCDRWINImageItem() { Close(); }

uint64_t CCDRWINImageItem::GetTotalBlocks() const {
  // index0 is not added, because its blocks already lie in the data.
  return GetDataBlocks() + layout_.postgap + layout_.pregap;
}

// The index lengths from the sheet, and a last one that takes what is left of the track.
bool CCDRWINImageItem::Describe() {
  TrackProperties track;
  track.mode = layout_.mode;
  track.source_mode = layout_.mode;
  track.block_size = block_size_;
  track.control = control_;
  if (layout_.flags & cue::track_flag::kCopyPermitted)
    track.data_mode |= TrackProperties::kCopyPermitted;
  track.delivers_pregap = true;
  std::ranges::copy_n(layout_.isrc.begin(), std::min(layout_.isrc.size(), track.isrc.size()),
                      track.isrc.begin());
  // Slot 0 is the whole pause, generated and read from the data alike. With pregap 150, index0 0,
  // one index length of 300, 1000 data blocks and no postgap, the slots become 150, 300 and 1150 -
  // 450 = 700.
  track.index_blocks[0] = GetPregapLength();
  int32_t last = 0;
  for (const uint32_t length : layout_.index_lengths) track.index_blocks[++last] = length;
  const uint64_t before = std::accumulate(track.index_blocks.begin(),
                                          track.index_blocks.begin() + last + 1, uint64_t{0});
  const uint64_t total = GetTotalBlocks();
  // Refuses index marks that lie past the end of the track, where the subtraction would wrap. A
  // last index of 0 blocks is accepted.
  if (before > total || total - before > UINT32_MAX) return false;
  track.index_blocks[++last] = static_cast<uint32_t>(total - before);
  track.last_index = last;
  SetTrackInfo(track);
  return true;
}

bool CCDRWINImageItem::Open() {
  // The source is opened last, so a failure in this chain leaves nothing to close.
  if (open_ || !source_ || !source_->IsValid() || !source_->GetLength(data_length_) ||
      !source_->Open()) {
    return false;
  }
  position_ = 0;
  return open_ = true;
}

void CCDRWINImageItem::Close() {
  if (!open_) return;
  source_->Close();
  open_ = false;
}

bool CCDRWINImageItem::MakeEmptyBlock(uint8_t* block, int64_t number) const {
  // For the modes that reach the default case, zeros are the whole block.
  std::memset(block, 0, block_size_);
  const auto at = static_cast<int32_t>(number);
  switch (layout_.mode) {
    case TRM_ILLEGAL_MODE: return false;
    case TRM_DATA_MODE2_2336: {
      const std::array<uint8_t, kUserDataSize> zeros{};
      cd::Convert2kToMode2Form1With2336(
          zeros, cd::kDataSubheader,
          std::span<uint8_t, cd::kMode2SectorSize>(block, cd::kMode2SectorSize));
      return true;
    }
    // These sectors carry their own address, hence the block number, which is negative in the
    // first track's pause.
    case TRM_DATA_RAW_MODE1:
    case TRM_DATA_RAW_MODE2:
      return cd::GenRawEmptySector(cd::RawSector(block, cd::kRawSectorSize), layout_.mode, at);
    case TRM_AUDIO_ULTRARAW96:
      cd::GenEmptyAudio96Sector(
          std::span<uint8_t, kSubChannelBlockSize>(block, kSubChannelBlockSize), 0, control_, at,
          1);
      return true;
    default: return true;
  }
}

// Blocks are numbered by their place on the disc.
bool CCDRWINImageItem::CopyEmpty(uint8_t* out, uint32_t count) {
  for (uint32_t done = 0; done < count;) {
    // A request may start or end inside a block. With blocks of 2048 bytes, position 3000, count
    // 2000 and first_block_ -150, the first piece is 1096 bytes from offset 952 of block -149, the
    // second 904 bytes from the start of block -148.
    const uint64_t at = position_ + done;
    const uint64_t in_block = at % block_size_;
    const auto piece =
        static_cast<uint32_t>(std::min<uint64_t>(block_size_ - in_block, count - done));
    const int64_t number = first_block_ + static_cast<int64_t>(at / block_size_);
    if (!MakeEmptyBlock(empty_.data(), number)) return false;
    std::memcpy(out + done, empty_.data() + in_block, piece);
    done += piece;
  }
  return true;
}

bool CCDRWINImageItem::Read(void* buffer, uint32_t size, uint32_t* read) {
  // A null buffer is accepted for a size of 0. When a later step fails, *read stays 0, though
  // position_ has moved past the pieces already copied.
  if (!open_ || !read || (!buffer && size > 0)) return false;
  *read = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  // Widened before multiplying, since a 32-bit product could wrap. With 2 pregap blocks of 2352
  // bytes and 1 data block, a read of 4 blocks gets 4704 generated bytes, 2352 from the source and
  // 2352 generated ones.
  const uint64_t pregap_end = uint64_t{layout_.pregap} * block_size_;
  const uint64_t data_end = pregap_end + data_length_;
  for (uint32_t left = size; left > 0;) {
    uint32_t piece = left;
    if (position_ < pregap_end) {
      piece = static_cast<uint32_t>(std::min<uint64_t>(left, pregap_end - position_));
      if (!CopyEmpty(out, piece)) return false;
    } else if (position_ < data_end) {
      // The cut at data_end keeps requests within the source's length, as the audio source expects
      // of its caller.
      piece = static_cast<uint32_t>(std::min<uint64_t>(left, data_end - position_));
      if (!source_->Read(out, piece)) return false;
      if (block_size_ == kSubChannelBlockSize) {
        // Whole blocks only: a block split between two reads is left as it is.
        const uint64_t in_data = position_ - pregap_end;
        // Distance to the next block start; the outer modulo makes it 0 when the piece begins on
        // one. With blocks of 2448 bytes and 1000 data bytes already delivered, it is 1448.
        uint64_t skip = (block_size_ - in_data % block_size_) % block_size_;
        for (; skip + block_size_ <= piece; skip += block_size_) {
          cd::ConvertPackedToRawSubChannel(std::span<uint8_t, cd::kSubChannelSize>(
              out + skip + cd::kRawSectorSize, cd::kSubChannelSize));
        }
      }
    } else {
      // Past the data: the gap after it, and empty blocks beyond.
      if (!CopyEmpty(out, piece)) return false;
    }
    // Moves on after the copy, because CopyEmpty() works out its block numbers from the old
    // position.
    position_ += piece;
    out += piece;
    left -= piece;
  }
  *read = size;
  return true;
}

}  // namespace vorx
