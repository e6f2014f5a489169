#include "modules/imagerecorder/engine_image_writer.h"

#include <algorithm>

#include "foundation/track_mode.h"

namespace vorx::imagerecorder {
namespace {

constexpr uint8_t kAdrPosition = 0x01;  // the Q sub-channel's mode 1: positions
constexpr uint8_t kLeadOutPoint = 0xAA;
constexpr uint8_t kPauseIndex = 0;
constexpr uint8_t kFirstIndex = 1;
constexpr uint8_t kCdRomTocType = 0x00;
constexpr uint8_t kCdRomXaTocType = 0x20;  // a track with headers of mode 2
constexpr uint32_t kCloseDisc = 0;
constexpr uint32_t kLeaveOpen = 1;

uint8_t ToBcd(uint32_t number) { return static_cast<uint8_t>(number / 10 << 4 | number % 10); }

bool IsMode2(TRACKMODE mode) {
  return mode < TRM_ILLEGAL_MODE && GetTrackModeDataKind(mode) == TrackDataKind::Mode2;
}

template <size_t kSize>
std::array<char, kSize> Characters(std::string_view text) {
  std::array<char, kSize> field{};
  std::copy_n(text.begin(), std::min(text.size(), kSize), field.begin());
  return field;
}

}  // namespace

EngineImageWriter::EngineImageWriter(const SessionPlan& plan, DISC_MEDIA_TYPE medium,
                                     uint32_t layer0_last_block)
    : plan_(plan), medium_(medium), layer0_last_block_(layer0_last_block) {
  int64_t next = 0;
  uint64_t offset = 0;
  for (size_t i = 0; i < plan_.tracks.size(); ++i) {
    const TrackPlan& track = plan_.tracks[i];
    if (i > 0) next += track.pause_blocks;
    starts_.push_back(static_cast<int32_t>(next));
    offsets_.push_back(offset);
    next += track.blocks;
    offset += (uint64_t{LeadBlocks(i)} + track.blocks) * BlockSize(i);
  }
  offsets_.push_back(offset);
}

bool EngineImageWriter::CanDescribe(const SessionPlan& plan) {
  constexpr size_t kMostTracks = 99;
  return !plan.tracks.empty() && plan.tracks.size() <= kMostTracks &&
         std::ranges::all_of(plan.tracks,
                             [](const TrackPlan& track) { return track.mode < TRM_ILLEGAL_MODE; });
}

uint32_t EngineImageWriter::LeadBlocks(size_t track) const {
  const TrackPlan& plan = plan_.tracks[track];
  return plan.pause_from_host ? plan.pause_blocks : 0;
}

uint32_t EngineImageWriter::BlockSize(size_t track) const {
  return static_cast<uint32_t>(GetTrackModeBlockSize(plan_.tracks[track].mode));
}

bool EngineImageWriter::IsWrittenAtOnce() const {
  return plan_.disc_at_once || plan_.cd_writing != CdWriting::TrackAtOnce;
}

std::vector<uint8_t> EngineImageWriter::Describe() const {
  image::DescriptionWriter out(offsets_.back());
  if (IsWrittenAtOnce()) {
    AddDiscAtOnce(out);
  } else {
    AddTrackList(out);
  }
  using namespace image::chunk;
  out.Add(kSinf, image::WriteWord(kSinf, static_cast<uint32_t>(plan_.tracks.size())));
  out.Add(kDinf, image::WriteWord(kDinf, plan_.close_disc ? kCloseDisc : kLeaveOpen));
  if (!plan_.cd_text.empty()) out.Add(kCdtx, plan_.cd_text);
  out.Add(kMtyp, image::WriteWord(kMtyp, static_cast<uint32_t>(medium_)));
  if (layer0_last_block_ != 0) out.Add(kLbrk, image::WriteWord(kLbrk, layer0_last_block_));
  return out.Finish();
}

// Each track's pause, its index 1 and its later indexes are lines of the cue sheet, and the
// lead-out the last one. The file holds a pause only where the host sent it: elsewhere its
// positions of index 0 and 1 are the same.
void EngineImageWriter::AddDiscAtOnce(image::DescriptionWriter& out) const {
  std::vector<image::CueEntry> cues;
  image::DiscAtOnceSession session{.catalog_number = Characters<13>(plan_.mcn),
                                   .toc_type = kCdRomTocType,
                                   .finalized = plan_.close_disc,
                                   .first_track = 1,
                                   .last_track = static_cast<uint8_t>(plan_.tracks.size())};
  const auto line = [&cues](uint8_t control, uint8_t track_bcd, uint32_t index, int32_t address) {
    cues.push_back({.control_adr = static_cast<uint8_t>(control << 4 | kAdrPosition),
                    .track_bcd = track_bcd,
                    .index_bcd = ToBcd(index),
                    .address = address});
  };
  for (size_t i = 0; i < plan_.tracks.size(); ++i) {
    const TrackPlan& track = plan_.tracks[i];
    const uint8_t number = ToBcd(static_cast<uint32_t>(i + 1));
    const int32_t start = starts_[i];
    if (track.pause_blocks > 0) {
      line(track.control, number, kPauseIndex, start - static_cast<int32_t>(track.pause_blocks));
    }
    line(track.control, number, kFirstIndex, start);
    for (size_t mark = 0; mark < track.index_marks.size(); ++mark) {
      line(track.control, number, static_cast<uint32_t>(kFirstIndex + 1 + mark),
           start + static_cast<int32_t>(track.index_marks[mark]));
    }
    if (IsMode2(track.mode)) session.toc_type = kCdRomXaTocType;
    session.tracks.push_back(
        {.isrc = Characters<12>(track.isrc),
         .block_size = static_cast<uint16_t>(BlockSize(i)),
         .mode = static_cast<uint8_t>(track.mode),
         .first_index = track.pause_blocks > 0 ? kPauseIndex : kFirstIndex,
         .last_index = static_cast<uint8_t>(kFirstIndex + track.index_marks.size()),
         .index0_position = offsets_[i],
         .index1_position = offsets_[i] + uint64_t{LeadBlocks(i)} * BlockSize(i),
         .end_position = offsets_[i + 1]});
  }
  const TrackPlan& last = plan_.tracks.back();
  line(last.control, kLeadOutPoint, kFirstIndex,
       starts_.back() + static_cast<int32_t>(last.blocks));
  out.Add(image::chunk::kCuex, image::WriteShortCueEntries(cues));
  out.Add(image::chunk::kDaox, image::WriteDiscAtOnceSession(session));
}

void EngineImageWriter::AddTrackList(image::DescriptionWriter& out) const {
  std::vector<image::TrackEntry> entries;
  for (size_t i = 0; i < plan_.tracks.size(); ++i) {
    const TrackPlan& track = plan_.tracks[i];
    const uint64_t data = offsets_[i] + uint64_t{LeadBlocks(i)} * BlockSize(i);
    entries.push_back({.file_offset = data,
                       .length = offsets_[i + 1] - data,
                       .track_mode = static_cast<uint16_t>(track.mode),
                       .start_block = static_cast<uint32_t>(starts_[i]),
                       .block_count = track.blocks});
  }
  out.Add(image::chunk::kEtn2, image::WriteTrackEntries(entries));
}

}  // namespace vorx::imagerecorder
