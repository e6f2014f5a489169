// The commands that only ask. Whatever lengths a drive claims, answers end where its data end, and
// numbers that cannot be are refused as BadDriveAnswer.
#pragma once

#include <optional>

#include "contracts/drive/drive_records.h"
#include "formats/mmc/atip.h"
#include "formats/mmc/capacities.h"
#include "formats/mmc/configuration.h"
#include "formats/mmc/disc_information.h"
#include "formats/mmc/disc_structures.h"
#include "formats/mmc/mode_pages.h"
#include "formats/mmc/sub_channel_data.h"
#include "formats/mmc/toc.h"
#include "formats/mmc/track_information.h"
#include "modules/mmc/protocol/device.h"

namespace vorx::mmc {

struct Inquiry {
  std::string vendor;  // each without its padding
  std::string product;
  std::string revision;
};
Inquiry ReadInquiry(Device& device);

// GET CONFIGURATION for one feature, with its header.
Configuration ReadConfiguration(Device& device, uint16_t feature);
Profile ReadCurrentProfile(Device& device);
std::optional<FeatureDescriptor> ReadFeature(Device& device, Feature feature);
bool IsFeatureCurrent(Device& device, Feature feature);

// The page alone, without the mode parameter header.
Bytes ReadModePage(Device& device, ModePage page);

// The disc information, checked.
struct DiscState {
  using Status = DiscInformation::Status;

  Status status = Status::Empty;
  bool last_session_empty = true;
  bool last_session_complete = false;
  int32_t first_track = 0;
  int32_t first_track_of_last_session = 0;
  int32_t last_track = 0;  // on an appendable disc, the open-ended one
  FormatState::Status background_format = FormatState::Status::None;
};
DiscInformation ReadDiscRecord(Device& device);
DiscState ReadDiscInformation(Device& device);

// A track's information, checked, with the flags of CTrackInfo.
struct TrackState {
  int32_t number = 0;
  int32_t session = 0;
  uint8_t control = 0;  // the Q sub-channel's nibble on a CD
  uint8_t flags = 0;    // as CTrackInfo has them
  bool mode2 = false;
  int32_t start = 0;
  int32_t size = 0;
  int32_t free_blocks = 0;
  std::optional<int32_t> next_writable;
  std::optional<int32_t> last_recorded;

  bool is_blank() const { return flags & CTrackInfo::kBlank; }
  bool is_reserved() const { return flags & CTrackInfo::kReserved; }
  bool is_open() const { return flags & CTrackInfo::kOpen; }
  // Only the room behind the last real track.
  bool is_invisible() const { return is_blank() && !is_reserved(); }
  int32_t end() const { return start + size; }
};
TrackInformation ReadTrackRecord(Device& device, uint32_t number, TrackAddressing addressing);
TrackState ReadTrackInformation(Device& device, int32_t number);

// The number of blocks that can be read.
int32_t ReadCapacity(Device& device);

struct FormatOffers {
  bool formatted = false;
  int32_t blocks = 0;  // as it is formatted, or at most
  std::vector<FormatDescriptor> offers;

  std::optional<FormatDescriptor> Find(FormatType type) const;
};
FormatOffers ReadFormatCapacities(Device& device);
// Of a format that runs in the background.
uint32_t ReadFormatPercentage(Device& device);

// Of at most `size` bytes.
Toc ReadToc(Device& device, TocFormat format, uint8_t track_or_session, bool msf, size_t size);
FullToc ReadFullToc(Device& device);
// The lead-in's CD-TEXT, as much of it as one answer holds.
CdTextAnswer ReadCdTextPacks(Device& device);
// READ SUB-CHANNEL: the disc's catalogue number, or the ISRC of a track.
SubChannelData ReadSubChannel(Device& device, SubChannelData::Format format, uint8_t track = 0);
Atip ReadAtip(Device& device);
DiscStructureAnswer ReadDiscStructure(Device& device, const DiscStructureRequest& request);

// In the drive's kB/s of 1000 bytes, for the medium in the drive, in the drive's order.
std::vector<uint32_t> ReadWriteSpeeds(Device& device);

}  // namespace vorx::mmc
