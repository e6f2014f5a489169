#include "modules/mastering/later_tracks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "contracts/compilation/data_compilation.h"
#include "contracts/compilation/media_item.h"
#include "contracts/vcd/video_cd_engine.h"
#include "formats/cd/sector_codec.h"
#include "modules/mastering/image_plan.h"
#include "modules/mastering/mastering_error.h"
#include "modules/mastering/source_tree.h"
#include "platform/unicode.h"

namespace vorx::mastering {
namespace {

constexpr uint32_t kLastTrackNumber = 99;

uint32_t LengthOf(CTransferItem& item, const TrackProperties& record) {
  if (record.index_blocks[1] != 0) return record.index_blocks[1];
  // The record of a media item leaves its length to the item.
  auto* media = dynamic_cast<CAbstractMediaItem*>(&item);
  return media ? media->GetSizeInBlocks() : 0;
}

}  // namespace

LaterTrack::LaterTrack(CTransferItem& source, uint8_t number) : source_(source) {
  source_.GetTrackInfo(properties_);
  properties_.track_number = number;
  properties_.last_index = 1;
  const uint32_t blocks = LengthOf(source_, properties_);
  source_bytes_ = uint64_t{blocks} * properties_.block_size;
  properties_.index_blocks[1] = blocks == 0 ? 0 : std::max(blocks, kShortestTrack);
  for (int32_t i = 2; i < TrackProperties::kIndexCount; ++i) properties_.index_blocks[i] = 0;
  SetTrackNumber(number);
}

bool LaterTrack::Open() {
  position_ = 0;
  return source_.Open();
}

bool LaterTrack::Read(void* buffer, uint32_t size, uint32_t* read) {
  *read = 0;
  const uint32_t block = properties_.block_size;
  const uint64_t end = uint64_t{properties_.index_blocks[1]} * block;
  const auto wanted =
      static_cast<uint32_t>(std::min<uint64_t>(size / block * block, end - position_));
  auto* out = static_cast<uint8_t*>(buffer);
  if (position_ < source_bytes_) {
    uint32_t got = 0;
    const auto from_source =
        static_cast<uint32_t>(std::min<uint64_t>(wanted, source_bytes_ - position_));
    if (!source_.Read(out, from_source, &got)) return false;
    position_ += got;
    *read = got;
    // An item that ends early is followed by empty sectors, as a short one is.
    if (got < from_source) source_bytes_ = position_;
  }
  for (; *read + block <= wanted; *read += block, position_ += block) {
    uint8_t* sector = out + *read;
    std::memset(sector, 0, block);
    if (properties_.mode == TRM_DATA_MODE2_2336)
      std::ranges::copy(cd::kEmptyForm2Subheader, sector);
  }
  return true;
}

bool LaterTrack::GetTrackInfo(TrackProperties& track) {
  track = properties_;
  return true;
}

void LaterTrack::PlaceAt(uint32_t block) {
  if (auto* video = dynamic_cast<vcd_engine::IVideoItem*>(&source_)) {
    video->SetEngineValue(static_cast<int32_t>(block));
  }
}

std::unique_ptr<LaterTracks> LaterTracks::Of(CCompilation& compilation, uint8_t first_number) {
  auto* list = dynamic_cast<CGenerator*>(&compilation);
  CTransferItem* item = list ? list->GetItem(0) : nullptr;
  if (!item) return nullptr;
  auto tracks = std::make_unique<LaterTracks>();
  tracks->first_number_ = first_number;
  for (uint32_t number = first_number; item; item = item->GetNextItem(), ++number) {
    if (number > kLastTrackNumber) throw MasteringError("A CD holds at most 99 tracks.");
    auto track = std::make_unique<LaterTrack>(*item, static_cast<uint8_t>(number));
    if (track->length() == 0) {
      throw MasteringError("The track \"" + ToUtf8(track->GetName()) + "\" has no blocks.");
    }
    if (!tracks->tracks_.empty()) tracks->tracks_.back()->SetNext(track.get());
    tracks->tracks_.push_back(std::move(track));
  }
  return tracks;
}

uint32_t LaterTracks::Place(uint32_t data_end, uint32_t run_out, SourceTree& tree) {
  uint64_t block = data_end;
  std::vector<uint32_t> starts;
  for (const auto& track : tracks_) {
    block += run_out + track->pause();
    starts.push_back(static_cast<uint32_t>(block));
    track->PlaceAt(static_cast<uint32_t>(block));
    block += track->length();
    if (block > UINT32_MAX) throw MasteringError("The tracks do not fit on a disc.");
  }
  for (SourceNode& node : tree.nodes()) {
    if (!node.file || node.file->GetEntryKind() != EntryKind::Placed) continue;
    const uint32_t number = node.file->GetItemValue();
    if (number < first_number_ || number - first_number_ >= starts.size()) {
      node.Refuse("lies in track " + std::to_string(number) + ", which the disc does not have.");
    }
    node.start_block = starts[number - first_number_];
    node.item->SetStartBlock(node.start_block);
  }
  return static_cast<uint32_t>(block);
}

}  // namespace vorx::mastering
