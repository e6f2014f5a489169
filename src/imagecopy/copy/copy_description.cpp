/*
 * Turns the source's track records into a list of items, one a track, from which the copy engine
 * reads the blocks to write. Building fills the track properties of the items from the cue lines,
 * and classification then judges the layout by those properties. The items read through the copy
 * source that their owner points to, so it has to be set before building or opening, and to stay
 * alive while they are read.
 */
#include "imagecopy/copy/copy_description.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "platform/format.h"

namespace vorx {
namespace {

constexpr uint32_t kStandardPause = kStandardPauseBlocks;
// An audio pause this close to the standard one is taken for it.
constexpr uint32_t kPauseTolerance = 7;
constexpr uint8_t kZeroFilled = recording_state::kEmptyOrReserved;

// The pause: the length of index 0 of a track that has an index 1.
uint32_t PregapOf(const TrackProperties& track) {
  return track.last_index >= 1 ? track.index_blocks[0] : 0;
}

// Exact, unlike PauseIsUnusual: for a leading data track, a pause one block off already means
// NeedsRaw.
bool HasStandardPause(const TrackProperties& track) {
  return track.last_index >= 1 && track.index_blocks[0] == kStandardPause;
}

// Takes the smaller from the larger, since the lengths are unsigned and a pause below the standard
// would wrap to a huge difference. A pause 7 blocks off still passes, one 8 off does not.
bool PauseIsUnusual(const TrackProperties& track) {
  const uint32_t pause = PregapOf(track);
  return std::max(pause, kStandardPause) - std::min(pause, kStandardPause) > kPauseTolerance;
}

}  // namespace

CopyOptions InitCopyOptions() {
  CopyOptions options{};
  options[copy_option::kCopyIndexMarks] = 1;
  options[copy_option::kReadTimeoutSeconds] = 60;
  options[copy_option::kReadUnitsOf16Blocks] = 10;
  return options;
}

CCopyCompilation::CCopyCompilation() : read_options_(InitCopyOptions()) {
  SetMediumTypeMask(kInitialMedia);
}

CopyBuildResult CCopyCompilation::BuildItemsForSession(int32_t session) {
  if (!source_) return CopyBuildResult::MissingInput;
  auto record = std::make_unique<DaoInfoRecord>();
  std::vector<DaoLayoutInfo> cue;
  if (source_->GetDaoRecord(session, *record) != 0 || source_->GetCueRecords(session, cue) != 0) {
    return CopyBuildResult::MissingInput;
  }
  return BuildItemsFromDAO(record.get(), &cue, source_->GetFirstTrackIndex(session));
}

CopyBuildResult CCopyCompilation::BuildItemsFromDAO(const DaoInfoRecord* record,
                                                    const std::vector<DaoLayoutInfo>* cue,
                                                    int32_t first_track_index) {
  if (!record || !cue || cue->empty()) return CopyBuildResult::MissingInput;
  // Cleared before the count is checked: NoTrack leaves an empty list, while missing input leaves
  // the items of an earlier build in place.
  items_.clear();
  const int32_t count = int32_t{record->last_track} - record->first_track + 1;
  // The record has room for so many tracks, and no more.
  if (count <= 0 || count > static_cast<int32_t>(DaoInfoRecord::kMaxTracks)) {
    return CopyBuildResult::NoTrack;
  }
  const std::span<const DaoLayoutInfo> lines(*cue);
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t number = record->first_track + static_cast<uint32_t>(i);
    int32_t first_block = 0;
    for (const DaoLayoutInfo& line : lines.first(lines.size() - 1)) {
      if (line.GetTrackNumber() == number && line.GetIndexNumber() == 1) {
        first_block = line.address;
        break;
      }
    }
    auto* item = new (std::nothrow) CCopyItem(*this, first_track_index + i, first_block);
    if (!item) return CopyBuildResult::NoMemory;
    items_.emplace_back(item);

    TrackProperties& track = item->properties();
    // The last line closes the one before it, and has no length of its own.
    for (size_t j = 0; j + 1 < lines.size(); ++j) {
      // An index reaches to the next line, whichever track that belongs to. With index 0 at 10000,
      // index 1 at 10150 and the next track at 22000, the lengths are 150 and 11850.
      const DaoLayoutInfo& line = lines[j];
      if (line.GetTrackNumber() != number) continue;
      const uint32_t index = line.GetIndexNumber();
      if (index >= TrackProperties::kIndexCount) continue;
      track.index_blocks[index] = static_cast<uint32_t>(lines[j + 1].address - line.address);
      track.control = line.control_adr >> 4;
      track.recording_state = line.recording_state;
      track.last_index = std::max(track.last_index, static_cast<int32_t>(index));
    }
    // Entries are found by position, not by track number: when the first track is 5, track 5 has
    // entry 0.
    const DaoInfoRecord::Track& entry = record->tracks[static_cast<size_t>(i)];
    track.track_number = static_cast<uint8_t>(number);
    track.mode = static_cast<TRACKMODE>(entry.mode);
    track.source_mode = track.mode;
    track.data_mode = entry.configuration;
    track.isrc = entry.isrc;
    track.block_size = static_cast<uint32_t>(GetTrackModeBlockSize(track.mode));
    // The recorder writes each pause itself, as silence or zeros of the track's mode: a track
    // that began with its pause would move its index 1 there.
    track.delivers_pregap = false;
  }
  return CopyBuildResult::Built;
}

// One track in either of the two mode 2 forms settles the answer, whatever the pauses are.
// Otherwise audio alone, one data track alone, and one data track ahead of audio are judged by
// their pauses, and other mixtures by the medium. Without disc information such a mixture counts
// as NeedsRaw.
CopyTrackLayout CCopyCompilation::ClassifyTrackLayout() {
  if (items_.empty()) return CopyTrackLayout::NoTracks;
  size_t data = 0;
  for (const auto& item : items_) {
    const TRACKMODE mode = item->properties().source_mode;
    if (mode == TRM_DATA_RAW_MODE2 || mode == TRM_DATA_MODE2_2336) return CopyTrackLayout::NeedsRaw;
    if (!item->is_audio()) ++data;
  }
  const auto any_unusual_audio_pause = [&] {
    return std::ranges::any_of(items_, [](const auto& item) {
      return item->is_audio() && PauseIsUnusual(item->properties());
    });
  };
  if (data == 0) {
    return any_unusual_audio_pause() ? CopyTrackLayout::UnusualPauses : CopyTrackLayout::Standard;
  }
  const TrackProperties& first = items_.front()->properties();
  if (data == 1 && items_.size() == 1) {
    return HasStandardPause(first) ? CopyTrackLayout::Standard : CopyTrackLayout::NeedsRaw;
  }
  if (data == 1 && !items_.front()->is_audio()) {
    return !HasStandardPause(first)    ? CopyTrackLayout::NeedsRaw
           : any_unusual_audio_pause() ? CopyTrackLayout::UnusualPauses
                                       : CopyTrackLayout::Standard;
  }
  // Sessions and tracks of data lie apart only on media that write them where they are asked to.
  constexpr DISC_MEDIA_TYPE kPlacedMedia = DISC_MEDIA_TYPE::BD_ANY_R | DISC_MEDIA_TYPE::DVD_M;
  const CTrackInfo* disc = source_ ? source_->GetDiscInfo() : nullptr;
  return disc && HasAny(disc->GetMediumType(), kPlacedMedia) ? CopyTrackLayout::Standard
                                                             : CopyTrackLayout::NeedsRaw;
}

CCopyItem* CCopyCompilation::GetItemForTrack(int32_t track_index) {
  if (items_.empty()) return nullptr;
  if (track_index == -1) return items_.front().get();
  // Widened before subtracting, so that extreme arguments cannot overflow. When the items begin at
  // track index 12, index 13 is position 1 and index 11 gives null.
  const int64_t position = int64_t{track_index} - items_.front()->track_index();
  if (position < 0 || position >= static_cast<int64_t>(items_.size())) return nullptr;
  return items_[static_cast<size_t>(position)].get();
}

std::u16string_view CCopyItem::GetName() const {
  name_ = FormatStringW(u"%d - %s", track_index_ + 1, GetTrackModeName(properties_.mode));
  return name_;
}

bool CCopyItem::Open() {
  CopySource* source = owner_.GetCopySource();
  if (!source || source->OpenTrack(track_index_) != 0) return false;
  const uint32_t pregap = delivers_pregap() ? properties_.index_blocks[0] : 0;
  // Reading begins at index 1, or earlier by the pause when the item delivers it: at 10000 for an
  // index 1 at 10150 and a pause of 150. The end is the same either way.
  position_ = int64_t{first_block_} - pregap;
  end_ = int64_t{first_block_} + static_cast<int64_t>(SumIndexLengthsAfterIndex0(properties_));
  kept_.clear();
  kept_offset_ = 0;
  open_ = true;
  return true;
}

// Whole blocks go straight into the buffer; a block that the buffer ends in is kept, so that the
// next read begins with the rest of it.
bool CCopyItem::Read(void* buffer, uint32_t size, uint32_t* read) {
  if (read) *read = 0;
  if (size == 0) return true;
  CopySource* source = owner_.GetCopySource();
  const uint32_t block_size = properties_.block_size;
  if (!buffer || !read || !source || !open_ || block_size == 0) return false;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = TakeKept(out, size);
  while (done < size && position_ < end_) {
    // With blocks of 2352 bytes and 5000 bytes wanted, two blocks go straight into the buffer, a
    // third is kept and gives 296 bytes, and its other 2056 wait for the next call.
    const uint32_t whole = (size - done) / block_size;
    if (whole > 0) {
      const auto blocks = static_cast<uint32_t>(std::min<int64_t>(whole, end_ - position_));
      if (!ReadSource(*source, out + done, blocks)) return false;
      done += blocks * block_size;
    } else {
      // The block kept before is used up by now, since TakeKept gave less than was asked, so
      // overwriting it loses nothing.
      kept_.resize(block_size);
      if (!ReadSource(*source, kept_.data(), 1)) return false;
      kept_offset_ = 0;
      done += TakeKept(out + done, size - done);
    }
  }
  *read = done;
  return true;
}

bool CCopyItem::ReadSource(CopySource& source, uint8_t* buffer, uint32_t blocks) {
  const size_t bytes = size_t{blocks} * properties_.block_size;
  if (properties_.recording_state & kZeroFilled) {
    std::memset(buffer, 0, bytes);
  } else if (source.ReadBlocks(buffer, static_cast<int32_t>(position_), blocks,
                               properties_.block_size) != 0) {
    return false;
  }
  position_ += blocks;
  return true;
}

uint32_t CCopyItem::TakeKept(uint8_t* buffer, uint32_t size) {
  const auto count = static_cast<uint32_t>(std::min<size_t>(size, kept_.size() - kept_offset_));
  if (count == 0) return 0;  // nothing is kept, and an empty store may have no bytes at all
  std::memcpy(buffer, kept_.data() + kept_offset_, count);
  kept_offset_ += count;
  return count;
}

void CCopyItem::Close() {
  // The flag is cleared first, so a second Close does nothing and CloseTrack is not called without
  // a successful Open.
  if (std::exchange(open_, false)) {
    if (CopySource* source = owner_.GetCopySource()) source->CloseTrack(track_index_);
  }
}

CTransferItem* CCopyItem::GetNextItem() { return owner_.GetItemForTrack(track_index_ + 1); }

int32_t CCopyItem::GetSessionNumber() {
  CopySource* source = owner_.GetCopySource();
  return source ? source->GetSessionNumber(track_index_) : 1;
}

PFileLocation CCopyItem::GetDriveLocation() {
  CopySource* source = owner_.GetCopySource();
  return source ? source->GetDriveLocation() : PFileLocation{};
}

bool CCopyItem::SetPregapLength(uint32_t blocks) {
  if (!owner_.GetCopySource()) return false;
  properties_.delivers_pregap = false;
  const uint32_t old_pregap = properties_.index_blocks[0];
  properties_.index_blocks[0] = blocks;
  // The first track has to leave here: for -1, GetItemForTrack would give the first item, which is
  // this one, and not null.
  if (track_index_ == 0 || !is_audio()) return true;
  CCopyItem* previous = owner_.GetItemForTrack(track_index_ - 1);
  // The items begin with this track, so none of them can take its old pause, and the standard
  // pause replaces `blocks`.
  if (!previous) {
    properties_.index_blocks[0] = kStandardPause;
  } else if (previous->is_audio()) {
    TrackProperties& before = previous->properties();
    // The whole old pause goes to the previous track, whatever the new length, because its blocks
    // follow that track on the source. An old pause of 150 makes a last index of 11850 blocks
    // 12000 long. After a data track it goes to no item.
    before.index_blocks[static_cast<size_t>(std::max(before.last_index, 0))] += old_pregap;
  }
  return true;
}

}  // namespace vorx
