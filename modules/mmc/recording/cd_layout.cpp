/*
 * Works out the block addresses of a CD session and describes them in two forms, a cue sheet for
 * the drive or sub-channels for each raw block. LayOutCd checks the plan and places the tracks one
 * behind the other; MakeCueSheet and SubChannelMaker then rely on those checks and on the layout
 * belonging to the same plan. SubChannelMaker prepares the table of contents and the CD-TEXT packs
 * once, and At builds the 96 bytes of a block from its address alone, so blocks may be asked for
 * in any order.
 */
#include "modules/mmc/recording/cd_layout.h"

#include <algorithm>

#include "formats/cd/address.h"
#include "formats/cd/cd_text.h"
#include "formats/cd/sub_channel_numbers.h"
#include "modules/mmc/protocol/device.h"

namespace vorx::mmc {
namespace {

using cd::CueSheetEntry;

constexpr size_t kMostTracks = 99;
constexpr size_t kMostIndexMarks = 98;  // indexes 2 to 99
// Four seconds are 300 blocks.
constexpr int32_t kShortestTrack = 4 * cd::kFramesPerSecond;
constexpr int64_t kLongestDisc = 100 * 60 * cd::kFramesPerSecond;  // the Q channel's times
constexpr size_t kTocRepeats = 3;  // consecutive blocks of each item in the lead-in
// Where in every hundred blocks the Q channel gives the catalogue number and the ISRC in place of
// the position, as it must at least once in a hundred.
constexpr int32_t kCatalogNumberBlock = 25;
constexpr int32_t kIsrcBlock = 75;
constexpr int32_t kNumbersPeriod = 100;

bool IsAudio(TRACKMODE mode) { return GetTrackModeDataKind(mode) == TrackDataKind::Audio; }

// The data bit follows from the mode, whatever the plan's control says. A data track keeps only
// the copy bit of that control, while an audio track loses the data bit and gains pre-emphasis if
// its mode has it.
uint8_t ControlOf(const TrackPlan& track) {
  using namespace track_control;
  if (!IsAudio(track.mode)) return kData | (track.control & kCopyPermitted);
  return (track.control & kAll & ~kData) | (track.mode == TRM_AUDIO_PRE ? kPreEmphasis : 0);
}

// The search finds a neighbour that is not larger, so marks must rise strictly: 10, 20 passes and
// 10, 10 does not. With that order known, testing the first and the last is enough to keep all
// inside the track. A mark at 0 would fall on index 1.
bool AreIndexMarks(const std::vector<uint32_t>& marks, uint32_t blocks) {
  return marks.size() <= kMostIndexMarks &&
         std::ranges::adjacent_find(marks, std::greater_equal<>()) == marks.end() &&
         (marks.empty() || (marks.front() > 0 && marks.back() < blocks));
}

void CheckTrack(const TrackPlan& track) {
  Require(IsAtOnceCdMode(track.mode), DriveError::IllegalTrackMode);
  // Holding both counts to 450000 blocks also keeps LayOutCd's sums within 32 bits.
  Require(track.blocks > 0 && track.blocks <= kLongestDisc && track.pause_blocks <= kLongestDisc,
          DriveError::InvalidParameter);
  Require(track.isrc.empty() || cd::IsIsrc(track.isrc), DriveError::InvalidParameter);
  Require(AreIndexMarks(track.index_marks, track.blocks), DriveError::InvalidParameter);
}

CueSheetEntry Position(uint8_t control, uint8_t track, uint8_t index, uint8_t form, int32_t block) {
  return {.control = control,
          .adr = CueSheetEntry::kPosition,
          .track = track,
          .index = index,
          .data_form = form,
          .block = block};
}

// Some items of the table of contents carry numbers where others have a time: the track number in
// place of the minute, the kind of disc in place of the second. Twelve tracks give 0x12, 0, 0.
std::array<uint8_t, 3> NumbersTime(int number, int second) {
  return {cd::ToBcd(number), cd::ToBcd(second), 0};
}

}  // namespace

// Asking for the data form keeps the two answers together: a mode added to the switch below is
// accepted at once.
bool IsAtOnceCdMode(TRACKMODE mode) { return AtOnceDataForm(mode).has_value(); }

bool HasHostRwChannels(TRACKMODE mode) { return mode == TRM_AUDIO_ULTRARAW96; }

std::optional<uint8_t> AtOnceDataForm(TRACKMODE mode) {
  switch (mode) {
    case TRM_AUDIO_NOPRE:
    case TRM_AUDIO_PRE: return cd::kAudio;
    case TRM_AUDIO_ULTRARAW96: return cd::kAudio;  // written raw only, see HasHostRwChannels
    case TRM_DATA_MODE1: return cd::kMode1;
    case TRM_DATA_RAW_MODE1: return cd::kRawMode1;
    // The writer turns both form 1 modes into 2336-byte blocks before they are sent, so all three
    // share one form.
    case TRM_DATA_MODE2_FORM1_NOSUB:
    case TRM_DATA_MODE2_FORM1_SUB:
    case TRM_DATA_MODE2_2336: return cd::kXa;
    case TRM_DATA_RAW_MODE2: return cd::kRawMode2;
    default: return std::nullopt;
  }
}

// Take a first track with a pause of 150, 1000 blocks and a mark at 400, then a second with a
// pause of 150 and 200 blocks. The first has its pause at -150, its start at 0, index 2 at 400 and
// its end at 1000. The second has its pause at 1000, its start at 1150 and its end at 1450 rather
// than 1350, as it is padded to 300 blocks. The lead-out is then at 1450.
CdLayout LayOutCd(const SessionPlan& plan) {
  Require(!plan.tracks.empty() && plan.tracks.size() <= kMostTracks, DriveError::InvalidParameter);
  // The layout begins at block -150, so a shorter pause would put the first track's start at a
  // negative address.
  Require(plan.tracks.front().pause_blocks >= cd::kPauseFrames, DriveError::InvalidParameter);
  Require(plan.mcn.empty() || cd::IsCatalogNumber(plan.mcn), DriveError::InvalidParameter);
  Require(plan.cd_text.size() % cd::CdTextPack::kSize == 0, DriveError::InvalidParameter);
  CdLayout layout;
  int64_t next = -cd::kPauseFrames;
  for (const TrackPlan& track : plan.tracks) {
    CheckTrack(track);
    TrackLayout& placed = layout.tracks.emplace_back();
    placed.pause_start = static_cast<int32_t>(next);
    placed.start = static_cast<int32_t>(next + track.pause_blocks);
    for (const uint32_t mark : track.index_marks)
      placed.index_starts.push_back(placed.start + mark);
    next = int64_t{placed.start} + std::max<int64_t>(track.blocks, kShortestTrack);
    // Tested after every track, so that `next` is small enough for the narrowing casts here and in
    // the next round.
    Require(next <= kLongestDisc, DriveError::DiscFull);
    placed.end = static_cast<int32_t>(next);
    placed.control = ControlOf(track);
  }
  layout.lead_out = static_cast<int32_t>(next);
  return layout;
}

// The order is part of the format: the catalogue number, the lead-in, then for each track its ISRC
// and its indexes by rising address, and the lead-out last.
std::vector<CueSheetEntry> MakeCueSheet(const SessionPlan& plan, const CdLayout& layout) {
  using namespace cd;
  std::vector<CueSheetEntry> sheet;
  const auto append = [&](const auto& entries) {
    sheet.insert(sheet.end(), entries.begin(), entries.end());
  };
  if (!plan.mcn.empty()) append(CatalogNumberEntries(plan.mcn));
  const uint8_t lead_in_form = plan.cd_text.empty() ? kGeneratedAudio : kLeadInWithCdText;
  sheet.push_back(Position(layout.tracks.front().control, CueSheetEntry::kLeadIn, 0, lead_in_form,
                           CueSheetEntry::kLeadInBlock));
  for (size_t i = 0; i < plan.tracks.size(); ++i) {
    const TrackPlan& track = plan.tracks[i];
    const TrackLayout& placed = layout.tracks[i];
    const auto number = static_cast<uint8_t>(i + 1);
    // Taken without a test, because LayOutCd has refused modes that have no data form.
    const uint8_t form = *AtOnceDataForm(track.mode);
    if (!track.isrc.empty()) append(IsrcEntries(placed.control, number, track.isrc));
    // Without a pause both addresses are equal, and an index 0 entry would describe a stretch of
    // no blocks.
    if (placed.pause_start < placed.start)
      sheet.push_back(Position(placed.control, number, 0, form, placed.pause_start));
    sheet.push_back(Position(placed.control, number, 1, form, placed.start));
    // The first mark in the list is index 2, hence the offset.
    for (size_t mark = 0; mark < placed.index_starts.size(); ++mark) {
      sheet.push_back(Position(placed.control, number, static_cast<uint8_t>(mark + 2), form,
                               placed.index_starts[mark]));
    }
  }
  sheet.push_back(Position(layout.tracks.back().control, CueSheetEntry::kLeadOut, 1,
                           kGeneratedAudio, layout.lead_out));
  return sheet;
}

// Plan and layout are kept by reference and must outlive the maker. The items stand in the order
// in which the lead-in repeats them: one for each track, then the first track, the last track and
// the lead-out, so two tracks give five.
SubChannelMaker::SubChannelMaker(const SessionPlan& plan, const CdLayout& layout,
                                 int32_t lead_in_start)
    : plan_(plan), layout_(layout), lead_in_start_(lead_in_start) {
  using cd::LeadInQ;
  const auto item = [&](uint8_t control, uint8_t point, std::array<uint8_t, 3> time) {
    toc_.push_back({.control = control, .point = point, .point_time = time});
  };
  const size_t count = layout.tracks.size();
  for (size_t i = 0; i < count; ++i) {
    item(layout.tracks[i].control, cd::ToBcd(static_cast<int>(i + 1)),
         cd::BlockToBcdTime(layout.tracks[i].start));
  }
  const uint8_t first = layout.tracks.front().control, last = layout.tracks.back().control;
  // A session that begins with a mode 2 track is one of CD-ROM XA, as the drive says after a cue
  // sheet.
  const bool xa = GetTrackModeDataKind(plan.tracks.front().mode) == TrackDataKind::Mode2;
  item(first, LeadInQ::kFirstTrack, NumbersTime(1, xa ? LeadInQ::kCdRomXa : LeadInQ::kCdDaOrCdRom));
  item(last, LeadInQ::kLastTrack, NumbersTime(static_cast<int>(count), 0));
  item(last, LeadInQ::kLeadOut, cd::BlockToBcdTime(layout.lead_out));
  for (size_t at = 0; at + cd::CdTextPack::kSize <= plan.cd_text.size();
       at += cd::CdTextPack::kSize) {
    std::ranges::copy_n(&plan.cd_text[at], cd::CdTextPack::kSize, packs_.emplace_back().begin());
  }
}

// Block -150, the first of the first pause, already belongs to the program part. P and Q are
// written in the packed form and then spread over the 96 bytes; R to W are added after that, as
// LeadInRw gives them in the spread form already.
std::array<uint8_t, cd::kSubChannelSize> SubChannelMaker::At(int32_t block) const {
  std::array<uint8_t, cd::kSubChannelSize> sub_channels{};
  if (block < -cd::kPauseFrames) {
    AddLeadInQ(sub_channels, block);
  } else {
    AddProgramQ(sub_channels, block);
  }
  cd::ConvertPackedToRawSubChannel(sub_channels);
  if (block < -cd::kPauseFrames) AddRw(sub_channels, block);
  return sub_channels;
}

// In the packed form the channels follow one another, 12 bytes each: P, then Q.
constexpr size_t kChannelBytes = cd::kSubChannelSize / 8;

void SubChannelMaker::AddLeadInQ(std::array<uint8_t, cd::kSubChannelSize>& packed,
                                 int32_t block) const {
  const uint32_t frames = block - lead_in_start_;
  // With five items, frames 0 to 2 carry item 0, frames 12 to 14 item 4, and frame 15 begins again
  // with item 0. The item is copied, since only its running time differs from block to block.
  cd::LeadInQ item = toc_[frames / kTocRepeats % toc_.size()];
  item.frames = frames;
  std::ranges::copy(item.Write(), packed.begin() + kChannelBytes);
}

void SubChannelMaker::AddProgramQ(std::array<uint8_t, cd::kSubChannelSize>& packed,
                                  int32_t block) const {
  const auto& tracks = layout_.tracks;
  // Finds the first track that ends behind the block. As `end` is the first block after a track,
  // block 1000 belongs to the second track when the first ends at 1000. Finding none means the
  // lead-out.
  const auto track = std::ranges::upper_bound(tracks, block, {}, &TrackLayout::end);
  std::array<uint8_t, cd::SubChannelQ::kSize> q{};
  const uint8_t frame = cd::FromBcd(cd::BlockToBcdTime(block)[2]);
  // The remainder of a negative number is negative in C++, so 100 is added before the second one:
  // block -75 gives 25 and not -75.
  const int32_t in_period = (block % kNumbersPeriod + kNumbersPeriod) % kNumbersPeriod;
  if (track == tracks.end()) {
    q = cd::SubChannelQ{.control = tracks.back().control,
                        .track = cd::SubChannelQ::kLeadOutTrack,
                        .index = 1,
                        .track_frames = static_cast<uint32_t>(block - layout_.lead_out),
                        .block = block}
            .Write();
  } else {
    const size_t number = track - tracks.begin() + 1;
    const bool pause = block < track->start;
    const auto later_marks = std::ranges::upper_bound(track->index_starts, block);
    // With the start at 0 and a mark at 400, block 399 has no mark behind it and is index 1; block
    // 400 has one and is index 2.
    const auto index = pause ? 0 : 1 + (later_marks - track->index_starts.begin());
    // Readers find an index where the positions change, so its first and last block keep theirs.
    const int32_t index_start = pause                                        ? track->pause_start
                                : later_marks == track->index_starts.begin() ? track->start
                                                                             : *(later_marks - 1);
    const int32_t index_end = pause                                      ? track->start
                              : later_marks == track->index_starts.end() ? track->end
                                                                         : *later_marks;
    // With a mark at 76, block 75 is the last of index 1 and keeps its position, although an ISRC
    // would be due there.
    const bool inside = block != index_start && block + 1 != index_end;
    // The absolute value makes the track's time run down in the pause and up after it: 150 at the
    // pause's first block when it is 150 long, 1 just before the start, 0 at the start.
    q = cd::SubChannelQ{.control = track->control,
                        .track = static_cast<uint8_t>(number),
                        .index = static_cast<uint8_t>(index),
                        .track_frames = static_cast<uint32_t>(std::abs(block - track->start)),
                        .block = block}
            .Write();
    const std::string& isrc = plan_.tracks[number - 1].isrc;
    // The result is dereferenced below without a test, which relies on LayOutCd having checked the
    // catalogue number and the ISRCs.
    const auto number_q = [&](cd::SubChannelNumber::Mode mode, const std::string& text) {
      return cd::SubChannelNumber{
          .control = track->control, .mode = mode, .number = text, .frame = frame}
          .Write();
    };
    // The catalogue number belongs to the whole disc and may stand in a pause as well; the ISRC is
    // that of one track and is left out there.
    if (inside && in_period == kCatalogNumberBlock && !plan_.mcn.empty()) {
      q = *number_q(cd::SubChannelNumber::kCatalogNumber, plan_.mcn);
    } else if (inside && in_period == kIsrcBlock && !isrc.empty() && !pause) {
      q = *number_q(cd::SubChannelNumber::kIsrc, isrc);
    }
    // The P channel marks the pause in front of a track.
    if (pause) std::fill_n(packed.begin(), kChannelBytes, 0xFF);
  }
  std::ranges::copy(q, packed.begin() + kChannelBytes);
}

void SubChannelMaker::AddRw(std::array<uint8_t, cd::kSubChannelSize>& raw, int32_t block) const {
  if (packs_.empty()) return;
  // The offset is counted as in the writer's WriteLeadIn, so the CD-TEXT lies at the same place in
  // the lead-in either way.
  const cd::RwBlock rw = cd::LeadInRw(packs_, static_cast<uint32_t>(block - lead_in_start_));
  // Only P and Q were filled before the conversion, so the six low bits are still zero and can be
  // set with an OR. The mask keeps P and Q from being touched.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] |= rw[i] & cd::kRwMask;
}

}  // namespace vorx::mmc
