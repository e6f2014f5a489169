/*
 * Checks whether a recorder can write a chain of tracks, and lays such a chain out as cue sheet
 * lines and a table of byte positions for disc-at-once writing. The check asks the driver for a
 * mode, block size and flags per track, and can store the answers in the transfer items. The
 * layout then reads pauses, block sizes and flags back from the same items, so a check that is to
 * influence the layout has to run before it. A layout can also continue earlier sessions, when the
 * caller passes in the lines and the record already built.
 */
#include "burn/dao/cue_sheet_builder.h"

#include <algorithm>
#include <cstring>

#include "contracts/drive/drive_driver.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr std::u16string_view kSourceName = u"DAOLib";
// A fixed number reported with the error in place of __LINE__, so it stays the same when the code
// around it moves.
constexpr int32_t kChangedParametersLine = 660;

constexpr uint32_t kRawBlockSize = 2352;
constexpr int32_t kPregapAllowance = 150;
constexpr int32_t kFirstLeadOut = 6750;  // blocks from a session's lead-out to the next session
constexpr int32_t kLaterLeadOut = 2250;
constexpr int32_t kContinuedLeadIn = 4500;
constexpr uint32_t kLeadOutPoint = 0xAA;
constexpr uint8_t kAdrPosition = 1;
constexpr uint8_t kControlData = 0x4;
constexpr uint8_t kControlCopyPermitted = 0x2;
constexpr int32_t kStandardPause = 150;
constexpr int32_t kLongPause = 225;

// Media by the way a next session starts on them.
constexpr uint32_t kCdMedia = 0x7000;
constexpr uint32_t kDvdMinusMedia = 0x8006;
constexpr uint32_t kDvdMinusExceptions = 0x4885E;
constexpr uint32_t kHdDvdRecordable = 0x4000000;
constexpr uint32_t kBdRecordable = 0x40A10000;
constexpr int32_t kHdDvdFirstStart = 0x1FE00;
constexpr int32_t kHdDvdInnerEnd = 0x1A0DFF;
constexpr int32_t kHdDvdMiddleEnd = 0x240DFF;
constexpr int32_t kHdDvdInnerGap = 15904;
constexpr int32_t kHdDvdMiddleGap = 17184;
constexpr int32_t kHdDvdOuterGap = 18784;
constexpr int32_t kDvdGap = 2048;
// The type that the layouts of DVD and later media record.
constexpr auto kNonCdTocType = static_cast<DISC_TOC_TYPE>(0x40);

bool Has(uint32_t mask, uint32_t bits) { return (mask & bits) != 0; }

// A negative limit takes the whole chain, a limit of 0 takes nothing, and a null first item gives
// an empty list.
std::vector<CTransferItem*> Chain(CTransferItem* first, int32_t max_tracks) {
  std::vector<CTransferItem*> items;
  for (CTransferItem* item = first; item && (max_tracks < 0 || std::ssize(items) < max_tracks);
       item = item->GetNextItem()) {
    items.push_back(item);
  }
  return items;
}

struct TrackCap {
  TRACKMODE mode = TRM_ILLEGAL_MODE;
  uint32_t block_size = 0;
  int32_t flags = 0;
};

// The value works both ways: the caller puts the key of the question in, such as a track mode, and
// finds the answer in the same variable. It therefore has to be set before each call.
bool Ask(CDRDriver& driver, DriveProperty property, int32_t& value) {
  return driver.QueryProperty(property, &value) == DriveError::Ok;
}

// Modes not named here, audio among them, come back unchanged.
TRACKMODE RawModeOf(TRACKMODE mode) {
  if (mode == TRM_DATA_MODE1) return TRM_DATA_RAW_MODE1;
  if (mode == TRM_DATA_MODE2_FORM1_SUB || mode == TRM_DATA_MODE2_FORM1_NOSUB ||
      mode == TRM_DATA_MODE2_2336 || mode == TRM_DATA_MODE2_2332) {
    return TRM_DATA_RAW_MODE2;
  }
  return mode;
}

// Works in two rounds: first it collects the driver's mode and size for each track, then it
// confirms the modes finally chosen. The list may be partly filled when it returns false.
bool CheckForDao(const std::vector<CTransferItem*>& items, CDRDriver& driver,
                 std::vector<TrackCap>& caps) {
  for (CTransferItem* item : items) {
    TrackProperties track;
    item->GetTrackInfo(track);
    int32_t mode = track.mode;
    if (!Ask(driver, DriveProperty::DaoTrackMode, mode) || mode == TRM_ILLEGAL_MODE) return false;
    int32_t size = mode;
    if (!Ask(driver, DriveProperty::ModeBlockSize, size) || size == 0) return false;
    caps.push_back({static_cast<TRACKMODE>(mode), static_cast<uint32_t>(size)});
  }
  int32_t can_mix = 0;
  if (!Ask(driver, DriveProperty::CanMixBlockSizes, can_mix)) return false;
  // Comparing neighbours is enough, because a list with two different sizes has at least one place
  // where they change: 2048, 2048, 2352 is caught at the second pair.
  const bool mixed = std::ranges::adjacent_find(caps, [](const TrackCap& a, const TrackCap& b) {
                       return a.block_size != b.block_size;
                     }) != caps.end();
  if (can_mix == 0 && mixed) {
    // If the recorder cannot mix sizes, all tracks become raw with 2352 bytes per block. The flags
    // fall back to 0 here and are asked for again below.
    for (TrackCap& cap : caps) cap = {RawModeOf(cap.mode), kRawBlockSize};
  }
  for (TrackCap& cap : caps) {
    int32_t mode = cap.mode;
    // The driver must now return the very mode it is asked about. Another mode in reply would no
    // longer match the block size settled above, so it counts as a refusal.
    if (!Ask(driver, DriveProperty::DaoTrackMode, mode) || mode != static_cast<int32_t>(cap.mode)) {
      return false;
    }
    // Unlike the mode, the size and the flags are optional in this round: without a usable answer
    // the earlier values stay.
    int32_t size = mode;
    if (Ask(driver, DriveProperty::ModeBlockSize, size) && size != 0) cap.block_size = size;
    int32_t flags = mode;
    if (Ask(driver, DriveProperty::DaoTrackFlags, flags)) cap.flags = flags;
  }
  return true;
}

bool CheckForTao(const std::vector<CTransferItem*>& items, CDRDriver& driver,
                 std::vector<TrackCap>& caps) {
  for (CTransferItem* item : items) {
    TrackProperties track;
    item->GetTrackInfo(track);
    TRACKMODE wanted = track.mode;
    // Runs at most twice per track. A refused TRM_DATA_MODE2_FORM1_NOSUB is tried again as
    // TRM_DATA_MODE2_2336, and a second refusal fails because the wanted mode is no longer the
    // first one.
    for (;;) {
      int32_t mode = wanted;
      const DriveError asked = driver.QueryProperty(DriveProperty::TaoTrackMode, &mode);
      int32_t size = mode;
      // Only an unknown property counts as a failed query here, besides an illegal mode or a zero
      // size. The flags below are stricter and need a plain Ok.
      const bool refused = asked == DriveError::UnknownProperty || mode == TRM_ILLEGAL_MODE ||
                           driver.QueryProperty(DriveProperty::ModeBlockSize, &size) ==
                               DriveError::UnknownProperty ||
                           size == 0;
      if (refused) {
        if (wanted != TRM_DATA_MODE2_FORM1_NOSUB) return false;
        wanted = TRM_DATA_MODE2_2336;
        continue;
      }
      int32_t flags = mode;
      if (!Ask(driver, DriveProperty::TaoTrackFlags, flags)) return false;
      caps.push_back({static_cast<TRACKMODE>(mode), static_cast<uint32_t>(size), flags});
      break;
    }
  }
  return true;
}

// The pauses that one track mode may have after another when the recorder does not say.
int32_t DefaultPauseLimit(TRACKMODE previous, TRACKMODE mode, bool first) {
  // The first track has no predecessor, so the previous mode means nothing and must not be
  // classified.
  if (first) return kStandardPause;
  const TrackDataKind before = GetTrackModeDataKind(previous);
  const TrackDataKind now = GetTrackModeDataKind(mode);
  using enum TrackDataKind;
  // Audio after audio gets 150 blocks, and data after audio 225. Below, a change between Mode 1
  // and Mode 2 also gets 225, while audio after data gets 150.
  if (before == Audio) return now == Audio ? kStandardPause : kLongPause;
  if (before == Mode1) return now == Mode2 ? kLongPause : kStandardPause;
  return now == Mode1 ? kLongPause : kStandardPause;
}

bool PauseFits(CDRDriver& driver, TRACKMODE previous, TRACKMODE mode, bool first, uint32_t pause) {
  int32_t abilities = 0;
  const bool asks = Ask(driver, DriveProperty::TaoAbilities, abilities) &&
                    (abilities & tao_ability::kVariablePause) != 0;
  // The question packs both modes into one number, the previous one in the upper 16 bits: modes 2
  // and then 5 give 0x20005. Each limit needs its own copy, since the answer overwrites it.
  const int32_t key = static_cast<int32_t>(previous) << 16 | (mode & 0xFFFF);
  int32_t shortest = key;
  int32_t longest = key;
  if (!asks || !Ask(driver, DriveProperty::MinPause, shortest) ||
      !Ask(driver, DriveProperty::MaxPause, longest)) {
    // If either answer is missing, both limits are replaced by one value, so the pause must match
    // exactly: with a default of 150, a pause of 151 does not fit.
    shortest = longest = DefaultPauseLimit(previous, mode, first);
  }
  return pause >= static_cast<uint32_t>(shortest) && pause <= static_cast<uint32_t>(longest);
}

uint8_t ControlOf(const TrackProperties& track) {
  uint8_t control = GetTrackModeDataKind(track.mode) != TrackDataKind::Audio ? kControlData : 0;
  if ((track.data_mode & TrackProperties::kCopyPermitted) != 0) control |= kControlCopyPermitted;
  return control;
}

// Control goes into the upper four bits and the address type into the lower: a data track that may
// be copied has control 0x6 and gives 0x61.
uint8_t ControlAdr(uint8_t control) { return static_cast<uint8_t>(control << 4 | kAdrPosition); }

// Where a session after the lead-out at `address` begins.
int32_t NextStart(int32_t address, bool first_session, const DaoLayoutRequest& request,
                  int32_t allowance) {
  // This path does not subtract the allowance. A first lead-out at 10000 puts the next session at
  // 16750, a later one at 12250.
  if (request.toc_type != kNonCdTocType) {
    return address + (first_session ? kFirstLeadOut : kLaterLeadOut);
  }
  const auto media = static_cast<uint32_t>(request.media);
  int32_t start = address + kDvdGap;
  // A mask equal to kDvdMinusExceptions shares bits with this family but is kept out of it. It
  // matches neither branch below, so it keeps the plain gap of 2048 blocks.
  if (Has(media, kDvdMinusMedia) && media != kDvdMinusExceptions) {
    start = static_cast<int32_t>(NextSessionStart(first_session ? 1 : 2, address - 1));
  } else if (Has(media, kHdDvdRecordable)) {
    // A short session is first moved up to the minimum start, and the gap is then chosen by the
    // moved address: a lead-out at 100000 becomes 130560, and with 15904 added 146464.
    start = std::max(address, kHdDvdFirstStart);
    start += start <= kHdDvdInnerEnd    ? kHdDvdInnerGap
             : start <= kHdDvdMiddleEnd ? kHdDvdMiddleGap
                                        : kHdDvdOuterGap;
  } else if (Has(media, kBdRecordable)) {
    start = address;
  }
  return start - allowance;
}

}  // namespace

// Returns true only if the driver accepts all the tracks looked at. The items are changed only
// when pauses are checked as well; without that the call merely asks. With it, a late failure
// leaves the earlier items already changed.
bool CheckTrackCapabilities(CTransferItem* first, CDRDriver* driver, bool for_dao,
                            bool check_pauses, int32_t max_tracks) {
  if (!driver) return false;
  int32_t abilities = 0;
  if (for_dao) {
    if (!Ask(*driver, DriveProperty::DaoAbilities, abilities) ||
        (abilities & dao_ability::kCueSheet) == 0) {
      return false;
    }
  } else if (!Ask(*driver, DriveProperty::TaoAbilities, abilities) || abilities == 0) {
    return false;
  }

  const std::vector<CTransferItem*> items = Chain(first, max_tracks);
  std::vector<TrackCap> caps;
  if (!(for_dao ? CheckForDao(items, *driver, caps) : CheckForTao(items, *driver, caps))) {
    return false;
  }
  if (!check_pauses) return true;

  TRACKMODE previous = TRM_ILLEGAL_MODE;
  for (size_t i = 0; i < items.size(); ++i) {
    TrackProperties track;
    items[i]->GetTrackInfo(track);
    track.mode = caps[i].mode;
    track.write_flags = static_cast<uint8_t>(caps[i].flags);
    track.block_size = caps[i].block_size;
    items[i]->SetTrackInfo(track);
    TrackProperties kept;
    // The item is read back because the layout later relies on what it holds. An item that alters
    // the values would be laid out with parameters the recorder never accepted.
    items[i]->GetTrackInfo(kept);
    if (kept.mode != track.mode || kept.write_flags != track.write_flags ||
        kept.block_size != track.block_size) {
      AddTextError(u"internal error: transfer item changes write parameters", kSourceName,
                   kChangedParametersLine);
      return false;
    }
    // Pauses are compared with the recorder's limits for track-at-once only; disc-at-once tracks
    // pass with whatever pause they have.
    if (!for_dao && !PauseFits(*driver, previous, track.mode, i == 0, track.index_blocks[0])) {
      return false;
    }
    previous = track.mode;
  }
  return true;
}

// Builds on copies of the record and the cue lines and hands them over at the end, so a failure
// leaves both as the caller gave them. The items are not protected in this way: some may already
// carry new track numbers.
bool BuildDAOLayout(CTransferItem* first, const DaoLayoutRequest& request, DaoInfoRecord& record,
                    std::vector<DaoLayoutInfo>& cues, int64_t* length) {
  const std::vector<CTransferItem*> items = Chain(first, -1);
  // Nothing to lay out counts as success, and the record and the lines stay as they are.
  if (items.empty()) {
    if (length) *length = 0;
    return true;
  }
  const int32_t allowance =
      Has(static_cast<uint32_t>(request.media), kCdMedia) ? kPregapAllowance : 0;
  const bool continuing = !cues.empty();
  const int32_t existing = continuing ? std::max(record.last_track - record.first_track + 1, 0) : 0;
  // Checked before the table is touched, since the new entries are written behind the existing
  // ones without a further test.
  if (existing + items.size() > DaoInfoRecord::kMaxTracks) return false;

  uint64_t position = 0;
  int32_t address = request.start_address - allowance;
  if (continuing) {
    if (existing > 0) position = record.tracks[existing - 1].end_position;
    bool first_session = true;
    for (size_t i = 0; i < cues.size(); ++i) {
      const bool lead_out = cues[i].track_bcd == kLeadOutPoint;
      // Of several lead-out lines in a row only the last ends a session. Each session replaces the
      // address: CD lead-outs at 10000 and 30000 give 16750 and then 32250, where the new session
      // starts.
      if (!lead_out || (i + 1 < cues.size() && cues[i + 1].track_bcd == kLeadOutPoint)) continue;
      address = NextStart(cues[i].address, first_session, request, allowance);
      first_session = false;
    }
  }

  DaoInfoRecord built = record;
  std::vector<DaoLayoutInfo> lines = cues;
  const uint32_t first_number = continuing ? record.last_track + 1u : 0;
  TrackProperties first_track;
  items.front()->GetTrackInfo(first_track);
  // A continued layout numbers on from the last track. A new one starts with the first item's own
  // number, raised to 1 if that is 0.
  const uint32_t first_track_number =
      continuing ? first_number : std::max<uint32_t>(first_track.track_number, 1);

  const int32_t lead_in = continuing && allowance != 0 ? address + kContinuedLeadIn : address;
  lines.push_back(InitCueRecord(ControlAdr(ControlOf(first_track)), 0, 0, lead_in));

  // The size covers the header and the entries in use, not the whole table.
  built.size = static_cast<uint32_t>(DaoInfoRecord::kHeaderSize +
                                     (existing + items.size()) * sizeof(DaoInfoRecord::Track));
  built.catalog_number = {};
  // The number was cleared just above, so a shorter one leaves zeros behind it and a longer one is
  // cut to the field.
  std::copy_n(request.catalog_number.begin(),
              std::min(request.catalog_number.size(), built.catalog_number.size()),
              built.catalog_number.begin());
  built.toc_type = request.toc_type;
  built.finalized = request.finalize;
  if (!continuing) built.first_track = static_cast<uint8_t>(first_track_number);
  built.last_track = static_cast<uint8_t>(first_track_number + items.size() - 1);

  int64_t layout = 0;
  uint8_t last_control = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    TrackProperties track;
    items[i]->GetTrackInfo(track);
    // The index loop below reads index_blocks up to this value, so it has to lie inside the array.
    if (track.last_index < 0 || track.last_index >= TrackProperties::kIndexCount) return false;
    const uint32_t number = first_track_number + static_cast<uint32_t>(i);
    track.track_number = static_cast<uint8_t>(number);
    items[i]->SetTrackInfo(track);
    const uint8_t control = ControlOf(track);
    last_control = control;

    DaoInfoRecord::Track& entry = built.tracks[existing + i];
    entry.index0_position = position;
    uint32_t pause = track.index_blocks[0];
    // A new CD layout starts 150 blocks before the requested address, and a first pause of at
    // least 150 makes up for that: from start 0 the address runs from -150, and index 1 falls on 0
    // or later.
    if (i == 0 && !continuing && allowance != 0) pause = std::max<uint32_t>(pause, kStandardPause);
    entry.index1_position = position + uint64_t{pause} * track.block_size;

    const uint32_t indexed = static_cast<uint32_t>(SumIndexLengthsAfterIndex0(track));
    // A track marked empty or reserved still moves the disc address over all its blocks, but only
    // its pause counts towards the byte position and the length.
    const bool in_file = (track.recording_state & recording_state::kEmptyOrReserved) == 0;
    for (int32_t index = 0; index <= track.last_index; ++index) {
      // Despite the method's name, the item is handed the block address of its index 1. A track
      // whose last index is 0 does not get here.
      if (index == 1) items[i]->SetTrackNumber(address);
      DaoLayoutInfo line = InitCueRecord(ControlAdr(control), number, index, address);
      line.recording_state = track.recording_state;
      if (index > 0) {
        // The field named block_count carries an address here: that of the index, shifted by the
        // track's offset.
        line.block_count = static_cast<uint32_t>(address + track.address_offset);
        line.indexed_length = indexed;
      }
      lines.push_back(line);
      // Index 0 uses the pause as adjusted above and not the item's own value, so that address and
      // position agree with index1_position.
      const uint32_t blocks = index == 0 ? pause : track.index_blocks[index];
      address += static_cast<int32_t>(blocks);
      if (in_file || index == 0) {
        layout += blocks;
        position += uint64_t{blocks} * track.block_size;
      }
    }
    entry.block_size = static_cast<uint16_t>(track.block_size);
    entry.mode = static_cast<uint8_t>(track.source_mode);
    entry.configuration = track.write_flags;
    entry.first_index = 0;
    entry.last_index = static_cast<uint8_t>(track.last_index);
    entry.end_position = position;
    // An ISRC of nothing but zeros is not copied, so the entry keeps what the record held there.
    if (std::ranges::any_of(track.isrc, [](char c) { return c != 0; })) entry.isrc = track.isrc;
  }
  // The lead-out takes over the last track's control without the copy bit: after a track with 0x61
  // it is written as 0x41. Its address is the first block behind the last track.
  lines.push_back(
      InitCueRecord(ControlAdr(last_control & ~kControlCopyPermitted), kLeadOutPoint, 1, address));

  if (length) *length = allowance - request.start_address + layout;
  cues = std::move(lines);
  record = built;
  return true;
}

}  // namespace vorx
