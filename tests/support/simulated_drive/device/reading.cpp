#include "tests/support/simulated_drive/device/commands.h"

#include <algorithm>

#include "formats/cd/sector_codec.h"
#include "formats/mmc/cdb.h"
#include "tests/support/simulated_drive/device/cd_layout.h"
#include "tests/support/simulated_drive/device/rw_channels.h"

namespace vorx::test {
namespace {

// The track in which all the blocks of the request are recorded, or the first of them where
// tracks follow each other without a gap.
const Track& RequireRecorded(const Request& request) {
  const Disc& disc = request.disc;
  Require(!disc.is_overwritable() || disc.formatted, Sense::MediumNotFormatted);
  // A recorder that is writing sequentially cannot seek away to read.
  Require(!request.drive.cache_dirty || !disc.obeys_write_parameters(),
          Sense::CommandSequenceError);

  const uint64_t end = uint64_t{request.block()} + request.count();
  const Track* first = nullptr;
  uint32_t block = request.block();
  for (const Track& track : disc.tracks) {
    // Unrecorded clusters of a pseudo-overwrite disc read as zeros.
    const uint32_t readable_end = disc.has_pseudo_overwrite() ? track.end() : track.next_writable();
    // A CD's pause in front of a recorded track reads too.
    const bool pause_reads = disc.is_cd() && track.recorded > 0 && track.start >= track.pregap;
    const uint32_t readable_start = pause_reads ? track.start - track.pregap : track.start;
    if (block < readable_start || block >= readable_end) continue;
    if (!first) first = &track;
    block = readable_end;
    if (block >= end) return *first;
  }
  throw Refusal{block < disc.tracks.back().start ||
                        (disc.finalized && block < disc.tracks.back().end())
                    ? Sense::EndOfUserArea
                    : Sense::BlockOutOfRange};
}

void Append(Reply& reply, std::span<const uint8_t> bytes) {
  reply.insert(reply.end(), bytes.begin(), bytes.end());
}

// More data than the host made room for is a fault on the bus.
size_t Place(const Reply& reply, std::span<uint8_t> room) {
  Require(reply.size() <= room.size(), Sense::InvalidFieldInCdb);
  std::copy(reply.begin(), reply.end(), room.data());
  return reply.size();
}

}  // namespace

// A drive reads samples only with READ CD.
size_t ReadInPlace(const Request& request, std::span<uint8_t> room) {
  if (request.count() == 0) return 0;
  Require(!RequireRecorded(request).audio(), Sense::IllegalModeForTrack);
  Require(!request.disc.at_once.active, Sense::CommandSequenceError);
  const size_t size = request.count() * size_t{kSectorSize};
  // More data than the host made room for is a fault on the bus.
  Require(size <= room.size(), Sense::InvalidFieldInCdb);
  request.sectors.Read(uint64_t{request.block()} * kSectorSize, room.first(size));
  return size;
}

Reply Read(const Request& request) {
  Reply reply(request.count() * size_t{kSectorSize});
  reply.resize(ReadInPlace(request, reply));
  return reply;
}

// The sub-channels that READ CD gives behind a block.
void AppendSubChannel(Reply& reply, const Request& request, int32_t block, uint8_t selection) {
  using Command = mmc::ReadCdCommand;
  const Disc& disc = request.disc;
  switch (selection) {
    case Command::kRawPw: {
      std::array<uint8_t, cd::kSubChannelSize> channels = RawSubChannelOf(disc, block);
      const cd::RwBlock rw = RwChannelsOf(request.files, block);
      for (size_t i = 0; i < channels.size(); ++i) channels[i] |= rw[i];
      Append(reply, channels);
      break;
    }
    case Command::kFormattedQ:
      Append(reply, QOf(disc, block));
      reply.insert(reply.end(), Command::kFormattedQSize - cd::SubChannelQ::kSize, 0);
      break;
    case Command::kRw: Append(reply, RwChannelsOf(request.files, block)); break;
    default: break;
  }
}

// A closed first session's lead-in reads as silence, with the table of contents in Q and the
// CD-TEXT packs in R to W, as drives give it to those who ask.
Reply ReadLeadIn(const Request& request, const mmc::ReadCdCommand& command) {
  using Command = mmc::ReadCdCommand;
  const Disc& disc = request.disc;
  const auto first = static_cast<int32_t>(command.block);
  const int64_t end = int64_t{first} + command.count;
  Require(first >= kLeadInStart && end <= -static_cast<int64_t>(kCdPreGap) && disc.tracks[0].closed,
          Sense::BlockOutOfRange);
  Require(command.fields == 0 || command.fields == Command::kUserData, Sense::InvalidFieldInCdb);
  const std::vector<cd::PackBytes> packs = CdTextPacks(request.files, disc);
  const auto rw_of = [&](int32_t block) {
    return packs.empty() ? cd::RwBlock{}
                         : cd::LeadInRw(packs, static_cast<uint32_t>(block - kLeadInStart));
  };
  Reply reply;
  for (int32_t block = first; block < end; ++block) {
    if (command.fields != 0) reply.insert(reply.end(), kRawSectorSize, 0);
    const auto q = LeadInQOf(disc, block);
    switch (command.sub_channel) {
      case Command::kRw: Append(reply, rw_of(block)); break;
      case Command::kFormattedQ:
        Append(reply, q);
        reply.insert(reply.end(), Command::kFormattedQSize - q.size(), 0);
        break;
      case Command::kRawPw: {
        constexpr size_t kChannelSize = cd::kSubChannelSize / 8;
        std::array<uint8_t, cd::kSubChannelSize> channels{};
        std::ranges::copy(q, channels.begin() + kChannelSize);
        cd::ConvertPackedToRawSubChannel(channels);
        const cd::RwBlock rw = rw_of(block);
        for (size_t i = 0; i < channels.size(); ++i) channels[i] |= rw[i];
        Append(reply, channels);
        break;
      }
      default: break;
    }
  }
  return reply;
}

// Samples are stored little-endian; a drive that swaps them answers each big-endian.
void SwapSampleBytes(std::span<uint8_t> samples) {
  for (size_t i = 0; i + 1 < samples.size(); i += 2) std::swap(samples[i], samples[i + 1]);
}

// The samples of the blocks alone go straight into the host's buffer.
size_t ReadAudio(const Request& request, const mmc::ReadCdCommand& command,
                 std::span<uint8_t> room) {
  using Command = mmc::ReadCdCommand;
  constexpr uint8_t kAllFields = Command::kSync | Command::kSubHeader | Command::kHeader |
                                 Command::kUserData | Command::kEdcEcc;
  Require(command.expected == Command::SectorType::Any ||
              command.expected == Command::SectorType::Audio,
          Sense::IllegalModeForTrack);
  Require(
      command.fields == 0 || command.fields == Command::kUserData || command.fields == kAllFields,
      Sense::InvalidFieldInCdb);
  const uint64_t first_byte = uint64_t{request.block()} * kRawSectorSize;
  const size_t size = size_t{request.count()} * kRawSectorSize;
  if (command.fields != 0 && command.sub_channel == Command::kNoSubChannel) {
    Require(size <= room.size(), Sense::InvalidFieldInCdb);
    request.files.raw.Read(first_byte, room.first(size));
    if (request.drive.traits.swaps_audio_bytes) SwapSampleBytes(room.first(size));
    return size;
  }
  Reply samples(size);
  request.files.raw.Read(first_byte, samples);
  if (request.drive.traits.swaps_audio_bytes) SwapSampleBytes(samples);
  Reply reply;
  for (uint32_t i = 0; i < request.count(); ++i) {
    if (command.fields != 0) {
      Append(reply, std::span(samples).subspan(i * size_t{kRawSectorSize}, kRawSectorSize));
    }
    AppendSubChannel(reply, request, static_cast<int32_t>(request.block() + i),
                     command.sub_channel);
  }
  return Place(reply, room);
}

// Only the user data are stored: the error detection and correction fields read as zeros.
size_t ReadCdInPlace(const Request& request, std::span<uint8_t> room) {
  using Command = mmc::ReadCdCommand;
  using enum Command::Field;
  using Type = Command::SectorType;
  constexpr uint8_t kReservedBit = 0x01;
  Require(request.disc.is_cd(), Sense::CannotReadIncompatibleFormat);
  const Command command = Command::Parse(request.cdb);
  const uint8_t fields = command.fields;
  const uint8_t sub_channel = command.sub_channel;
  Require((fields & (kErrorFlags | kReservedBit)) == 0 &&
              (sub_channel == Command::kNoSubChannel || sub_channel == Command::kRawPw ||
               sub_channel == Command::kFormattedQ || sub_channel == Command::kRw),
          Sense::InvalidFieldInCdb);
  if (request.count() == 0) return 0;
  Require(!request.disc.at_once.active, Sense::CommandSequenceError);
  if (static_cast<int32_t>(command.block) < -static_cast<int32_t>(kCdPreGap)) {
    return Place(ReadLeadIn(request, command), room);
  }
  const Track& track = RequireRecorded(request);
  request.drive.last_read = static_cast<int32_t>(request.block() + request.count() - 1);
  // One kind of track in one answer.
  const std::optional<CdPosition> last =
      PositionOf(request.disc, static_cast<int32_t>(request.block() + request.count() - 1));
  Require(last && request.disc.tracks[last->track_index].audio() == track.audio(),
          Sense::IllegalModeForTrack);
  if (track.audio()) return ReadAudio(request, command, room);
  const bool mode2 = track.mode2;
  Require(command.expected == Type::Any || command.expected == (mode2 ? Type::Form1 : Type::Mode1),
          Sense::IllegalModeForTrack);

  const Reply user_data = Read(request);
  Reply reply;
  for (uint32_t i = 0; i < request.count(); ++i) {
    const auto block = user_data.begin() + i * kSectorSize;
    const cd::SectorHeader header{static_cast<int32_t>(request.block() + i),
                                  static_cast<uint8_t>(mode2 ? 2 : 1)};
    if (fields & kSync) reply.insert(reply.end(), cd::kSync.begin(), cd::kSync.end());
    if (fields & kHeader) Append(reply, header.Write());
    if (fields & kSubHeader && mode2) Append(reply, cd::kDataSubheader);
    if (fields & kUserData) reply.insert(reply.end(), block, block + kSectorSize);
    if (fields & kEdcEcc) {
      reply.insert(reply.end(), mode2 ? cd::kForm1TrailerSize : cd::kMode1TrailerSize, 0);
    }
    AppendSubChannel(reply, request, static_cast<int32_t>(request.block() + i), sub_channel);
  }
  return Place(reply, room);
}

}  // namespace vorx::test
