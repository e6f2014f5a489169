// The arguments and answers of a drive driver. Addresses and sizes are in blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contracts/drive/track_info.h"
#include "formats/mmc/codes.h"

namespace vorx {

enum class InterfaceKind : int32_t { Scsi = 0, Ide = 1, Usb = 2, FireWire = 3, Unknown = 24 };

struct MediumTypes {
  DISC_MEDIA_TYPE writable = DISC_MEDIA_TYPE::NONE;
  DISC_MEDIA_TYPE in_drive = DISC_MEDIA_TYPE::NONE;
  DISC_MEDIA_TYPE readable = DISC_MEDIA_TYPE::NONE;
};

// Both count from block 0.
struct DiscCapacity {
  int32_t usable = 0;  // what can be recorded in all; of a closed disc, what is
  int32_t total = 0;   // what the medium would hold when empty
};

enum class AddressMethod : int32_t {
  TrackAtOnce = 1,
  DiscAtOnce = 2,  // an empty CD may answer -150, where its first pause begins
};

// Speeds are multiples of 1x.
struct RewritableInfo {
  int32_t recorder_max_speed = 0;
  int32_t recorder_min_speed = 0;
  int32_t highest_speed = 0;
  int32_t lowest_speed = 0;
  int32_t cd_rw_kind = 0;  // the ATIP's sub-type
};

enum class TrackAddressing : int32_t { Number = 1, FirstOpenFrom = 5 };

struct DiscStructureRequest {
  uint8_t format = 0;
  uint8_t layer = 0;
  uint32_t address = 0;
  bool blu_ray = false;
  uint16_t size = 2052;  // the most bytes of the answer that are wanted
};

// The four bits of a CD track's Q sub-channel that its players obey (ECMA-130 22.3.1).
namespace track_control {
inline constexpr uint8_t kPreEmphasis = 0x01;  // audio
inline constexpr uint8_t kCopyPermitted = 0x02;
inline constexpr uint8_t kData = mmc::kDataControl;
inline constexpr uint8_t kFourChannels = 0x08;  // audio
inline constexpr uint8_t kAll = 0x0F;
}  // namespace track_control

struct TrackPlan {
  TRACKMODE mode = TRM_DATA_MODE1;  // of the blocks that WriteSectors() gets
  // Index 0. The driver or the drive writes it: silence in front of an audio track, zeros in the
  // track's own mode in front of a data track.
  uint32_t pause_blocks = 0;
  uint32_t blocks = 0;
  uint8_t control = 0;  // track_control bits
  // Where the indexes from 2 on begin, in blocks from the track's first block after its pause:
  // rising, each above 0 and below `blocks`. At most 98; only a CD written at once records them.
  std::vector<uint32_t> index_marks;
  std::string isrc;  // the 12 characters of ISO 3901 without hyphens, or empty
  // The host sends the pause's blocks, in front of the track's own and in its mode; only a CD
  // written at once takes them.
  bool pause_from_host = false;

  bool operator==(const TrackPlan&) const = default;
};

// How a session on a CD is written. Other media are written at once or not by `disc_at_once`.
enum class CdWriting : int32_t {
  TrackAtOnce = 0,  // the drive writes each pause, of 150 blocks, and one index per track
  // At once, after the drive has been told the layout (MMC's cue sheet), or as raw blocks with
  // sub-channels where the drive can only do that. Pauses, index marks, ISRC, the media catalogue
  // number and CD-TEXT are recorded. Only the first session of a blank disc is written at once,
  // and only of audio, mode 1 and mode 2 tracks: of 2336 bytes (CD-ROM XA: sub-header and what
  // follows, the codes made after the sub-header's form), of 2352 bytes, or form 1 of 2048 bytes
  // of user data, with or without their sub-header in front.
  CueSheet = 1,
  // At once, as raw blocks of 2352 bytes and their 96 sub-channel bytes, which the driver makes;
  // the disc is closed.
  Raw = 2,
};

struct SessionPlan {
  std::vector<TrackPlan> tracks;
  bool disc_at_once = false;
  bool simulate = false;
  bool close_disc = true;
  int32_t speed = 0;  // KB/s
  CdWriting cd_writing = CdWriting::TrackAtOnce;
  std::string mcn;  // the media catalogue number: 13 digits, or empty
  std::vector<uint8_t>
      cd_text;  // 18-byte packs with their CRC, for a CD's lead-in; written at once
};

// What READ CD returns of the sub-channels behind each block of 2352 bytes.
enum class SubChannelMode : int32_t {
  Q = 1,         // 16 bytes: the Q channel, with its CRC, and four zeros
  RawPW = 2,     // 96 bytes as recorded: each byte holds one bit of every channel P to W
  None = 3,      // nothing
  PackedRW = 4,  // 96 bytes: the R to W packs, deinterleaved and corrected by the drive
};
// Bytes behind each block: -1 for a value that is no mode.
int32_t GetSubChannelSize(SubChannelMode mode);

enum class CloseFunction : int32_t {
  Track = 1,
  Session = 2,  // the disc stays open
  Disc = 3,
  DiscPadded = 4,  // to the radius that old players need
};

enum class EraseMode : int32_t { Full = 0, Quick = 1 };

// The sub-types of a DVD+RW's format, which runs in the background.
enum class DvdPlusRwFormat : uint8_t {
  Start = 0,
  QuickStart = 1,  // writable sooner
  Resume = 2,
  Suspend = 3,
  SuspendPadded = 4,  // so that players can read the disc
};

// FORMAT UNIT's descriptor.
struct FormatRequest {
  mmc::Profile profile = mmc::Profile::None;  // the medium that it is meant for
  uint8_t format_type = 0;
  uint8_t sub_type = 0;
  bool wait = false;  // until the format is complete, not only until the drive takes commands again
};

struct FormatState {
  enum class Status : uint32_t { None = 0, Suspended = 1, Running = 2, Complete = 3 };
  Status status = Status::None;
  uint32_t percent = 0;
};

}  // namespace vorx
