/*
 * Answers READ SUB-CHANNEL from the layout of the simulated disc: where the last read ended, the
 * disc's catalog number, or the ISRC of a track. ReadSubChannel() checks the request, fills one
 * record and cuts the reply down when the host wants no Q data.
 */
#include "formats/cd/address.h"
#include "formats/mmc/cdb.h"
#include "formats/mmc/sub_channel_data.h"
#include "tests/support/simulated_drive/device/cd_layout.h"
#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

using Format = mmc::ReadSubChannelCommand::Format;

// As a time, the minute, second and frame take the low three bytes: 00:02:00 becomes 0x000200.
uint32_t Address(int32_t block, bool msf) {
  if (!msf) return static_cast<uint32_t>(block);
  const mmc::Msf time = ToMsf(block);
  return uint32_t{time[0]} << 16 | uint32_t{time[1]} << 8 | time[2];
}

// The head rests where the last READ CD left it.
mmc::SubChannelData CurrentPosition(const Request& request, bool msf) {
  const Disc& disc = request.disc;
  const int32_t block = request.drive.last_read;
  mmc::SubChannelData data{.format = Format::CurrentPosition, .absolute = Address(block, msf)};
  const std::optional<CdPosition> position = PositionOf(disc, block);
  // Outside the tracks only the absolute address is given.
  if (!position) return data;
  const Track& track = disc.tracks[position->track_index];
  data.control = track.control;
  data.track = static_cast<uint8_t>(position->track_index + 1);
  data.index = position->index;
  // Negative in the pause: ten blocks before the start gives -10, or 0xFFFFFFF6 as a block
  // address.
  const int32_t relative = block - static_cast<int32_t>(track.start);
  // Taking off the pause cancels the two seconds that ToMsf() adds, so the start of a track reads
  // 00:00:00.
  data.relative =
      msf ? Address(relative - cd::kPauseFrames, true) : static_cast<uint32_t>(relative);
  return data;
}

}  // namespace

Reply ReadSubChannel(const Request& request) {
  const auto command = mmc::ReadSubChannelCommand::Parse(request.cdb);
  const Disc& disc = request.disc;
  Require(disc.is_cd(), Sense::CannotReadIncompatibleFormat);
  Require(command.format >= static_cast<uint8_t>(Format::CurrentPosition) &&
              command.format <= static_cast<uint8_t>(Format::Isrc),
          Sense::InvalidFieldInCdb);
  const Format format{command.format};
  // The number of closed tracks in front of the first open one. With two closed and one open it is
  // 2, and asking for the ISRC of track 3 is refused.
  const auto fixed = std::ranges::find(disc.tracks, false, &Track::closed) - disc.tracks.begin();
  mmc::SubChannelData data{.format = format};
  if (format == Format::CurrentPosition) {
    data = CurrentPosition(request, command.msf);
  } else if (format == Format::CatalogNumber) {
    const auto catalog = CatalogNumberOf(disc);
    data.valid = catalog.has_value();
    data.number = catalog.value_or("");
  } else {
    Require(command.track >= 1 && command.track <= fixed, Sense::InvalidFieldInCdb);
    const Track& track = disc.tracks[command.track - 1];
    const auto isrc = IsrcOf(track);
    data.control = track.control;
    data.track = command.track;
    data.valid = isrc.has_value();
    data.number = isrc.value_or("");
  }
  Reply reply = data.Write();
  constexpr size_t kHeaderSize = 4;
  if (!command.sub_q) {
    reply.resize(kHeaderSize);
    // Bytes 2 and 3 hold the length of what follows the header, which is now nothing.
    reply[2] = reply[3] = 0;
  }
  return reply;
}

}  // namespace vorx::test
