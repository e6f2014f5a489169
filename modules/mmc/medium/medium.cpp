/*
 * Asks the drive about the disc in it: kind, layers, formatting, tracks, emptiness, capacity and
 * protection. ReadMedium() gathers the state that the functions taking a Medium work from, and
 * they send further commands where that is not enough. Overwritable discs are judged by their
 * formatting and first blocks, the others by what the drive tells of their last track and session.
 */
#include "modules/mmc/medium/medium.h"

#include "contracts/drive/drive_property.h"
#include "formats/cd/address.h"
#include "modules/mmc/protocol/actions.h"

namespace vorx::mmc {
namespace {

constexpr uint16_t kStructureHeadSize = 32;
// Boot sectors, the ISO 9660 descriptors and UDF's recognition sequence all begin in these.
constexpr int32_t kRecognitionBlocks = 32;

Bytes ReadStructureHead(Device& device, const MediumKind& kind, DiscStructure format) {
  return ReadDiscStructure(
             device,
             {.format = ToNumber(format), .blu_ray = kind.is_bd(), .size = kStructureHeadSize})
      .data;
}

// ReadMedium() calls this with `disc` and `kind` filled in but `last_track` not yet. For a BD-R
// the answer is whether pseudo-overwrite is current. The format capacities are read only if the
// disc status is empty and the profile does not settle it.
bool IsFormatted(Device& device, const Medium& medium) {
  if (medium.kind.recording == Recording::BdR)
    return IsFeatureCurrent(device, Feature::PseudoOverwrite);
  if (!medium.is_overwritable()) return false;
  // Formatting destroys what is on the disc, so both of the drive's answers must call for it.
  return medium.disc.status != DiscState::Status::Empty ||
         medium.kind.profile == Profile::DvdRwOverwrite || ReadFormatCapacities(device).formatted;
}

int32_t OverwritableBlocks(Device& device, const Medium& medium) {
  if (medium.formatted && medium.kind.profile != Profile::DvdRwOverwrite)
    return ReadCapacity(device);
  if (medium.formatted) {  // after a quick format it grows as it is written
    const TrackState track = ReadTrackInformation(device, medium.disc.last_track);
    // With a track end of 5000, a next writable block of 5000 and 95000 free blocks, the answer is
    // 100000.
    return std::max(track.end(), track.next_writable.value_or(0) + track.free_blocks);
  }
  // An unformatted disc is measured by what a default format would leave, or by the plain block
  // count if the drive offers none.
  const FormatOffers capacities = ReadFormatCapacities(device);
  const auto with_spares = capacities.Find(FormatType::Default);
  return with_spares ? with_spares->blocks : capacities.blocks;
}

int32_t BlocksWhenEmpty(Device& device, const MediumKind& kind) {
  if (!kind.is_cd()) return ReadFormatCapacities(device).blocks;
  const Msf end = ReadAtip(device).last_lead_out_start;
  // A lead-out at 79:59:74 is frame (79 * 60 + 59) * 75 + 74 = 359999; less the pause of 150
  // frames, that makes 359849 blocks.
  return (end[0] * 60 + end[1]) * cd::kFramesPerSecond + end[2] - cd::kPauseFrames;
}

}  // namespace

MediumKind ReadMediumKind(Device& device) { return KindOf(ReadCurrentProfile(device)); }

// Only Blu-ray discs and DVD-ROMs need a command, as the type of other discs settles it. A DVD-ROM
// answer that cannot be parsed counts as one layer.
int ReadLayerCount(Device& device, const MediumKind& kind) {
  if (HasAny(kind.type, DISC_MEDIA_TYPE::DVD_DL)) return 2;
  if (!kind.is_bd() && kind.profile != Profile::DvdRom) return 1;
  const Bytes head = ReadStructureHead(device, kind, DiscStructure::Physical);
  if (kind.is_bd()) return std::max<int>(ParseBluRayLayers(head), 1);
  const auto format = DvdPhysicalFormat::Parse(head);
  return format ? format->layers : 1;
}

DISC_MEDIA_TYPE ReadMediumType(Device& device) {
  const MediumKind kind = ReadMediumKind(device);
  int layers = 1;
  // If the layers cannot be read, the type for one layer is good enough, so the failure is not
  // passed on.
  if (kind.is_bd()) Attempt([&] { layers = ReadLayerCount(device, kind); });
  return WithLayers(kind.type, layers);
}

// The steps build on each other: IsFormatted() needs the disc information and the kind. For an
// overwritable disc `last_track` keeps its defaults and must not be relied on.
Medium ReadMedium(Device& device) {
  Medium medium{.disc = ReadDiscInformation(device)};
  medium.kind = ReadMediumKind(device);
  Require(medium.kind.type != DISC_MEDIA_TYPE::NONE, DriveError::MediumNotSupported);
  medium.formatted = IsFormatted(device, medium);
  if (!medium.is_overwritable())
    medium.last_track = ReadTrackInformation(device, medium.disc.last_track);
  return medium;
}

std::vector<TrackState> ReadAllTracks(Device& device, const Medium& medium) {
  std::vector<TrackState> tracks;
  // The loop stops short of the last track, which ReadMedium() has read already: with tracks 1 to
  // 3 it asks for 1 and 2.
  for (int32_t number = medium.disc.first_track; number < medium.disc.last_track; ++number) {
    tracks.push_back(ReadTrackInformation(device, number));
  }
  tracks.push_back(medium.last_track);
  return tracks;
}

std::vector<TrackState> ReadUnfinishedTracks(Device& device, const Medium& medium) {
  std::vector<TrackState> tracks;
  const DiscState& disc = medium.disc;
  if (medium.is_overwritable() || disc.last_session_empty || disc.last_session_complete)
    return tracks;
  // The last track is asked for again here, not taken from `medium`, so its state is current.
  for (int32_t number = disc.first_track_of_last_session; number <= disc.last_track; ++number) {
    const TrackState track = ReadTrackInformation(device, number);
    if (track.is_open() && !track.is_invisible()) tracks.push_back(track);
  }
  return tracks;
}

bool IsEmpty(Device& device, const Medium& medium) {
  if (!medium.is_overwritable()) return medium.is_untouched();
  if (!medium.formatted) return true;
  Bytes blocks(kRecognitionBlocks * kBlockSize);
  try {
    ReadBlocks(device, 0, blocks);
  } catch (const Failure& failure) {
    if (failure.error == DriveError::ReadError) return false;  // damaged is not empty
    // Blocks beyond the end of the disc mean that nothing is there; other errors say nothing about
    // the content and go to the caller.
    if (failure.error != DriveError::AddressOutOfRange) throw;
    return true;
  }
  // Only the first blocks count: data further on do not make the disc non-empty if these are all
  // zero.
  return std::ranges::all_of(blocks, [](uint8_t byte) { return byte == 0; });
}

int32_t GetDiscFlags(const Medium& medium, bool empty) {
  if (HasAny(medium.kind.type, DISC_MEDIA_TYPE::READ_ONLY)) return disc_flag::kPressed;
  const bool writable = medium.is_overwritable() || medium.is_appendable();
  return (empty ? disc_flag::kEmpty : 0) | (writable ? disc_flag::kWritable : disc_flag::kFixed) |
         (medium.kind.is_rewritable() ? disc_flag::kRewritable : 0);
}

DiscCapacity ReadDiscCapacity(Device& device, const Medium& medium) {
  const TrackState& track = medium.last_track;
  const int32_t usable = medium.is_overwritable() ? OverwritableBlocks(device, medium)
                         : medium.is_appendable() ? *track.next_writable + track.free_blocks
                                                  : track.end();
  DiscCapacity capacity{.usable = usable, .total = usable};
  // Emptiness has no bearing on kFixed, the one flag tested, so `false` saves finding it out.
  const int32_t flags = GetDiscFlags(medium, false);
  if (flags & disc_flag::kFixed) {
    // A disc that takes no more data may have been closed early, so its total is what it held when
    // blank, but never less than what is usable. If that cannot be read, both stay equal.
    Attempt([&] { capacity.total = std::max(usable, BlocksWhenEmpty(device, medium.kind)); });
  }
  return capacity;
}

int32_t ReadLayer0Blocks(Device& device, const Medium& medium) {
  const int layers = ReadLayerCount(device, medium.kind);
  Require(layers > 1, DriveError::ModeNotSupported);
  // The layers of a Blu-ray disc are equally large, so the total is shared out evenly.
  if (medium.kind.is_bd()) return ReadDiscCapacity(device, medium).total / layers;
  const bool pressed = medium.kind.profile == Profile::DvdRom;
  const Bytes head = ReadStructureHead(
      device, medium.kind, pressed ? DiscStructure::Physical : DiscStructure::LayerBoundary);
  int32_t blocks = 0;
  if (pressed) {
    // With parallel track paths each layer has an end of its own.
    const DvdPhysicalFormat format = DvdPhysicalFormat::Parse(head).value_or(DvdPhysicalFormat{});
    const int32_t end = format.opposite_track_path ? format.layer0_end : format.data_end;
    // The end is the last block itself, hence the 1: data from 1000 to 4999 are 4000 blocks.
    blocks = end - static_cast<int32_t>(format.data_start) + 1;
  } else if (const auto boundary = LayerBoundary::Parse(head)) {
    // Capped before the cast, as a larger count would not fit a signed 32-bit number.
    blocks = static_cast<int32_t>(std::min<uint32_t>(boundary->layer0_blocks, INT32_MAX));
  }
  // Also catches an answer that could not be parsed, which leaves 0 here.
  Require(blocks > 0, DriveError::BadDriveAnswer);
  return blocks;
}

int32_t ReadProtectionSystem(Device& device, const MediumKind& kind) {
  return kind.is_dvd()
             ? ParseProtectionSystem(ReadStructureHead(device, kind, DiscStructure::Copyright))
             : 0;
}

}  // namespace vorx::mmc
