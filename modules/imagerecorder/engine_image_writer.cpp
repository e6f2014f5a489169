/*
 * Works out where each track of a session lies, on the disc in blocks and in the image file in
 * bytes, and builds the description that goes behind the track data. The constructor lays out the
 * first session and AppendSession() each later one, counting on from the end of the one before;
 * both leave the result in sessions_. Describe() then turns the whole list into chunks, so it
 * covers just the sessions added before the call. No file is touched here: the caller writes the
 * blocks in the order of the offsets.
 */
#include "modules/imagerecorder/engine_image_writer.h"

#include <algorithm>

#include "formats/cd/address.h"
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

bool IsMode2(TRACKMODE mode) {
  // The range test comes first, so TRM_ILLEGAL_MODE and above are not looked up and do not count
  // as mode 2.
  return mode < TRM_ILLEGAL_MODE && GetTrackModeDataKind(mode) == TrackDataKind::Mode2;
}

// The blocks of the track's pause that the host sends, which the file keeps.
uint32_t LeadBlocks(const TrackPlan& track) {
  return track.pause_from_host ? track.pause_blocks : 0;
}

uint32_t BlockSizeOf(const TrackPlan& track) {
  return static_cast<uint32_t>(GetTrackModeBlockSize(track.mode));
}

template <size_t kSize>
std::array<char, kSize> Characters(std::string_view text) {
  // Shorter text is filled up with zeros and longer text is cut; a text of exactly kSize
  // characters has no zero behind it.
  std::array<char, kSize> field{};
  std::copy_n(text.begin(), std::min(text.size(), kSize), field.begin());
  return field;
}

}  // namespace

EngineImageWriter::EngineImageWriter(const SessionPlan& plan, DISC_MEDIA_TYPE medium,
                                     uint32_t layer0_last_block)
    : medium_(medium), layer0_last_block_(layer0_last_block) {
  LayOut(plan, 0, 0, 1);
}

void EngineImageWriter::AppendSession(const SessionPlan& plan) {
  // The lead-out, the next lead-in and the first pause, as on a CD.
  constexpr int64_t kFirstSessionGap = 11400;
  constexpr int64_t kLaterSessionGap = 6900;
  const Session& last = sessions_.back();
  // The values are taken from last before LayOut() runs, since its push_back may move the sessions
  // and leave the reference dangling.
  const int64_t end = int64_t{last.starts.back()} + last.plan.tracks.back().blocks;
  // With one session so far that ends at block 1000, the next starts at 12400; with two or more it
  // would start at 7900 after the same end.
  const int64_t gap = sessions_.size() == 1 ? kFirstSessionGap : kLaterSessionGap;
  const auto first_track = static_cast<uint8_t>(last.first_track + last.plan.tracks.size());
  LayOut(plan, end + gap, last.offsets.back(), first_track);
}

void EngineImageWriter::LayOut(const SessionPlan& plan, int64_t first_start, uint64_t first_offset,
                               uint8_t first_track) {
  Session session{.plan = plan, .first_track = first_track};
  int64_t next = first_start;
  uint64_t offset = first_offset;
  for (size_t i = 0; i < plan.tracks.size(); ++i) {
    const TrackPlan& track = plan.tracks[i];
    // first_start already lies behind the first track's pause, so only later pauses move the
    // address.
    if (i > 0) next += track.pause_blocks;
    session.starts.push_back(static_cast<int32_t>(next));
    session.offsets.push_back(offset);
    next += track.blocks;
    // A pause made by the drive moves the address but takes no room in the file. After 1000 blocks
    // of 2048, a track with a pause of 150 starts at block 1150 and offset 2048000; only a pause
    // from the host would add 150 blocks to its bytes.
    offset += (uint64_t{LeadBlocks(track)} + track.blocks) * BlockSizeOf(track);
  }
  // The end of the data closes the list, so offsets[i + 1] is valid for the last track too.
  session.offsets.push_back(offset);
  sessions_.push_back(std::move(session));
}

bool EngineImageWriter::CanDescribe(const SessionPlan& plan) {
  constexpr size_t kMostTracks = 99;
  // An empty plan is refused because tracks.back() is taken of it later.
  return !plan.tracks.empty() && plan.tracks.size() <= kMostTracks &&
         std::ranges::all_of(plan.tracks,
                             [](const TrackPlan& track) { return track.mode < TRM_ILLEGAL_MODE; });
}

uint32_t EngineImageWriter::BlockSize(size_t track) const {
  return BlockSizeOf(sessions_.back().plan.tracks[track]);
}

int32_t EngineImageWriter::FirstWrittenBlock(size_t track) const {
  const Session& session = sessions_.back();
  // Can be negative: a host pause of 150 blocks before the disc's first track at 0 gives -150.
  return session.starts[track] - static_cast<int32_t>(LeadBlocks(session.plan.tracks[track]));
}

std::vector<uint8_t> EngineImageWriter::Describe() const {
  using namespace image::chunk;
  image::DescriptionWriter out(sessions_.back().offsets.back());
  const std::vector<uint8_t>* cd_text = nullptr;
  for (const Session& session : sessions_) {
    const SessionPlan& plan = session.plan;
    if (plan.disc_at_once || plan.cd_writing != CdWriting::TrackAtOnce) {
      AddDiscAtOnce(session, out);
    } else {
      AddTrackList(session, out);
    }
    out.Add(kSinf, image::WriteWord(kSinf, static_cast<uint32_t>(plan.tracks.size())));
    if (!cd_text && !plan.cd_text.empty()) cd_text = &plan.cd_text;
  }
  // The packs of the first lead-in that has them: CD-TEXT describes the disc.
  const bool close_disc = sessions_.back().plan.close_disc;
  // Only the last session decides whether the disc is closed.
  out.Add(kDinf, image::WriteWord(kDinf, close_disc ? kCloseDisc : kLeaveOpen));
  if (cd_text) out.Add(kCdtx, *cd_text);
  out.Add(kMtyp, image::WriteWord(kMtyp, static_cast<uint32_t>(medium_)));
  if (layer0_last_block_ != 0) out.Add(kLbrk, image::WriteWord(kLbrk, layer0_last_block_));
  return out.Finish();
}

// Each track's pause, its index 1 and its later indexes are lines of the cue sheet, and the
// lead-out the last one. The file holds a pause only where the host sent it: elsewhere its
// positions of index 0 and 1 are the same.
void EngineImageWriter::AddDiscAtOnce(const Session& layout, image::DescriptionWriter& out) {
  const SessionPlan& plan = layout.plan;
  const std::vector<int32_t>& starts = layout.starts;
  const std::vector<uint64_t>& offsets = layout.offsets;
  std::vector<image::CueEntry> cues;
  image::DiscAtOnceSession session{
      .catalog_number = Characters<13>(plan.mcn),
      .toc_type = kCdRomTocType,
      .finalized = plan.close_disc,
      .first_track = layout.first_track,
      .last_track = static_cast<uint8_t>(layout.first_track + plan.tracks.size() - 1)};
  const auto line = [&cues](uint8_t control, uint8_t track_bcd, uint32_t index, int32_t address) {
    // Control goes into the upper four bits: 4 gives 0x41.
    cues.push_back({.control_adr = static_cast<uint8_t>(control << 4 | kAdrPosition),
                    .track_bcd = track_bcd,
                    .index_bcd = cd::ToBcd(static_cast<int>(index)),
                    .address = address});
  };
  for (size_t i = 0; i < plan.tracks.size(); ++i) {
    const TrackPlan& track = plan.tracks[i];
    const uint8_t number = cd::ToBcd(static_cast<int>(layout.first_track + i));
    const int32_t start = starts[i];
    if (track.pause_blocks > 0) {
      line(track.control, number, kPauseIndex, start - static_cast<int32_t>(track.pause_blocks));
    }
    line(track.control, number, kFirstIndex, start);
    for (size_t mark = 0; mark < track.index_marks.size(); ++mark) {
      // Marks count from the track's start, and the first one becomes index 2.
      line(track.control, number, static_cast<uint32_t>(kFirstIndex + 1 + mark),
           start + static_cast<int32_t>(track.index_marks[mark]));
    }
    // One mode 2 track is enough to give the whole session this type.
    if (IsMode2(track.mode)) session.toc_type = kCdRomXaTocType;
    session.tracks.push_back(
        {.isrc = Characters<12>(track.isrc),
         .block_size = static_cast<uint16_t>(GetTrackModeBlockSize(track.mode)),
         .mode = static_cast<uint8_t>(track.mode),
         .first_index = track.pause_blocks > 0 ? kPauseIndex : kFirstIndex,
         .last_index = static_cast<uint8_t>(kFirstIndex + track.index_marks.size()),
         .index0_position = offsets[i],
         .index1_position = offsets[i] + uint64_t{LeadBlocks(track)} * BlockSizeOf(track),
         .end_position = offsets[i + 1]});
  }
  const TrackPlan& last = plan.tracks.back();
  // The lead-out begins right behind the last track's blocks.
  line(last.control, kLeadOutPoint, kFirstIndex, starts.back() + static_cast<int32_t>(last.blocks));
  out.Add(image::chunk::kCuex, image::WriteShortCueEntries(cues));
  out.Add(image::chunk::kDaox, image::WriteDiscAtOnceSession(session));
}

void EngineImageWriter::AddTrackList(const Session& layout, image::DescriptionWriter& out) {
  std::vector<image::TrackEntry> entries;
  for (size_t i = 0; i < layout.plan.tracks.size(); ++i) {
    const TrackPlan& track = layout.plan.tracks[i];
    // A pause from the host is skipped, so neither the offset nor the length of the entry covers
    // its bytes.
    const uint64_t data = layout.offsets[i] + uint64_t{LeadBlocks(track)} * BlockSizeOf(track);
    entries.push_back({.file_offset = data,
                       .length = layout.offsets[i + 1] - data,
                       .track_mode = static_cast<uint16_t>(track.mode),
                       .start_block = static_cast<uint32_t>(layout.starts[i]),
                       .block_count = track.blocks});
  }
  out.Add(image::chunk::kEtn2, image::WriteTrackEntries(entries));
}

}  // namespace vorx::imagerecorder
