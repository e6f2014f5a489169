/*
 * Turns a generator's items into a list of checked tracks and delivers their bytes chunk by chunk,
 * from the items or from a cache file. A TrackSource goes through the list once: track_ and block_
 * mark where the next chunk begins, and no chunk crosses the end of a track. An item is opened at
 * its first read and closed after its last block, while the cache is read as one run of bytes from
 * its start.
 */
#include "modules/transfer/track_source.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "modules/transfer/transfer_error.h"

namespace vorx::transfer {
namespace {

constexpr uint32_t kLargestBlock = 2448;
constexpr uint64_t kMostBlocks = INT32_MAX;  // drives address blocks with signed 32 bits
// Audio items read their sources through a chain whose stages pass at most this much at once.
constexpr uint32_t kLargestAudioRead = 65536;

// Where indexes 2 and later begin, from the track's first block after its pause. Indexes of no
// length begin nowhere.
std::vector<uint32_t> IndexMarksOf(const TrackProperties& properties, uint64_t blocks) {
  std::vector<uint32_t> marks;
  const int32_t last_index = std::min(properties.last_index, TrackProperties::kIndexCount - 1);
  uint64_t at = 0;
  // Lengths of 1000, 500, 0 and 200 for indexes 1 to 4 give the marks 1000 and 1500; the empty
  // index 3 adds none of its own.
  for (int32_t index = 1; index < last_index; ++index) {
    const uint64_t previous = at;
    at += properties.index_blocks[index];
    if (at > previous && at < blocks) marks.push_back(static_cast<uint32_t>(at));
  }
  return marks;
}

std::string IsrcOf(const TrackProperties& properties) {
  const auto& isrc = properties.isrc;
  // An ISRC that fills the array has no terminator; the search then stops at its end.
  return {isrc.begin(), std::find(isrc.begin(), isrc.end(), '\0')};
}

std::optional<Track> DescribeTrack(CTransferItem& item) {
  TrackProperties properties;
  if (!item.GetTrackInfo(properties) || properties.mode >= TRM_ILLEGAL_MODE) return std::nullopt;
  const uint32_t pause = properties.index_blocks[0];
  const uint64_t blocks = SumIndexLengths(properties) - pause;
  // Checked in 64 bits before the count is narrowed below. The pause counts towards the limit only
  // when the item delivers it.
  if (blocks == 0 || blocks + (properties.delivers_pregap ? pause : 0) > kMostBlocks) {
    return std::nullopt;
  }
  return Track{.item = &item,
               .session = item.GetSessionNumber(),
               .block_size = static_cast<uint32_t>(GetTrackModeBlockSize(properties.mode)),
               .plan = {.mode = properties.mode,
                        .pause_blocks = pause,
                        .blocks = static_cast<uint32_t>(blocks),
                        .control = properties.control,
                        .index_marks = IndexMarksOf(properties, blocks),
                        .isrc = IsrcOf(properties),
                        .pause_from_host = properties.delivers_pregap}};
}

}  // namespace

std::optional<Tracks> ListTracks(CAbstractGenerator& generator) {
  Tracks tracks;
  for (CTransferItem* item = generator.GetFirstItem(); item; item = item->GetNextItem()) {
    // One unusable track voids the whole list; the error entry counts tracks from 1.
    const std::optional<Track> track = DescribeTrack(*item);
    if (!track) {
      Fail(Failure::UnusableTrack, tracks.size() + 1);
      return std::nullopt;
    }
    tracks.push_back(*track);
  }
  if (!tracks.empty()) return tracks;
  Fail(Failure::NoTracks);
  return std::nullopt;
}

uint64_t CountBlocks(const Tracks& tracks) {
  // Summed in 64 bits, as each track alone may come near the 32-bit limit.
  return std::accumulate(tracks.begin(), tracks.end(), uint64_t{0},
                         [](uint64_t sum, const Track& t) { return sum + t.delivered_blocks(); });
}

uint64_t CountBytes(const Tracks& tracks) {
  return std::accumulate(tracks.begin(), tracks.end(), uint64_t{0},
                         [](uint64_t sum, const Track& t) { return sum + t.bytes(); });
}

// The chunk size is raised to the largest block, since a chunk that held no whole block would
// never move the reading on.
TrackSource::TrackSource(const Tracks& tracks, PFile* cache, uint32_t chunk_size)
    : tracks_(tracks), cache_(cache), chunk_size_(std::max(chunk_size, kLargestBlock)) {}

bool TrackSource::Read(Chunk& chunk) {
  const Track& track = tracks_[track_];
  // A slot that comes with enough memory from an earlier pass keeps it.
  if (chunk.capacity < chunk_size_) {
    chunk.data = AllocateBlockMemory(chunk_size_);
    chunk.capacity = chunk_size_;
  }
  chunk.track = track_;
  chunk.first_block = block_;
  // With 65536-byte chunks and 2352-byte blocks, 27 blocks fit: a track of 100 blocks comes as 27,
  // 27, 27 and 19.
  chunk.block_count = std::min(chunk_size_ / track.block_size, track.delivered_blocks() - block_);
  chunk.size = chunk.block_count * track.block_size;
  if (!(cache_ ? ReadFromCache(chunk) : ReadFromItem(chunk))) return false;

  // The position moves only after a successful read.
  blocks_read_ += chunk.block_count;
  block_ += chunk.block_count;
  if (block_ == track.delivered_blocks()) {
    // Does nothing when reading from the cache, where no item was opened.
    CloseTrack();
    ++track_;
    block_ = 0;
  }
  return true;
}

bool TrackSource::ReadFromItem(Chunk& chunk) {
  if (!open_item_) {
    if (!tracks_[track_].item->Open()) return false;
    open_item_ = tracks_[track_].item;
  }
  // In whole blocks, since an item may rework each block it delivers (a CD+G track's sub-channels).
  const Track& track = tracks_[track_];
  // Audio with 2352-byte blocks is read in pieces of 27 blocks, 63504 bytes; a block larger than
  // the limit still goes as one piece. Other tracks get the chunk in one read.
  const uint32_t piece_size =
      track.is_audio() ? std::max(kLargestAudioRead / track.block_size, 1u) * track.block_size
                       : chunk.size;
  for (uint32_t at = 0; at < chunk.size;) {
    const uint32_t piece = std::min(piece_size, chunk.size - at);
    uint32_t read = 0;
    if (!open_item_->Read(chunk.data.get() + at, piece, &read)) return false;
    // A short read means that the item holds less than its track information promised.
    if (read != piece) return Fail(Failure::TrackEndedEarly, track_ + 1);
    at += piece;
  }
  return true;
}

bool TrackSource::ReadFromCache(Chunk& chunk) {
  uint32_t read = 0;
  // Only the first read seeks; each later one continues where the last ended, across tracks too.
  const bool ok = (blocks_read_ > 0 || cache_->Seek(SeekOrigin::Start, 0) == kFileOk) &&
                  cache_->Read(chunk.data.get(), chunk.size, &read) == kFileOk &&
                  read == chunk.size;
  return ok || Fail(Failure::CacheFileFailed);
}

void TrackSource::CloseTrack() {
  if (CTransferItem* item = std::exchange(open_item_, nullptr)) item->Close();
}

}  // namespace vorx::transfer
