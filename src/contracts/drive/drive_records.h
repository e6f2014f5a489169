// The arguments and answers of a drive driver. Addresses and sizes are in blocks.
#pragma once

#include <cstdint>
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

struct TrackPlan {
  TRACKMODE mode = TRM_DATA_MODE1;  // of the blocks that WriteSectors() gets
  uint32_t pause_blocks = 0;        // the driver or the drive writes them
  uint32_t blocks = 0;
  uint8_t control = 0;

  bool operator==(const TrackPlan&) const = default;
};

struct SessionPlan {
  std::vector<TrackPlan> tracks;
  bool disc_at_once = false;
  bool simulate = false;
  bool close_disc = true;
  int32_t speed = 0;               // KB/s
  std::vector<uint8_t> cue_sheet;  // for SEND CUE SHEET; empty unless a CD is written at once
  std::vector<uint8_t> cd_text;    // 18-byte packs for the lead-in
};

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
