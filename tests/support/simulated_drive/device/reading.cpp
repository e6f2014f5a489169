#include "tests/support/simulated_drive/device/commands.h"

#include "formats/cd/sector_codec.h"
#include "formats/mmc/cdb.h"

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
    if (block < track.start || block >= readable_end) continue;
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

}  // namespace

Reply Read(const Request& request) {
  if (request.count() == 0) return {};
  RequireRecorded(request);
  Reply reply(request.count() * size_t{kSectorSize});
  request.sectors.Read(uint64_t{request.block()} * kSectorSize, reply);
  return reply;
}

// Only the user data are stored: the error detection and correction fields read as zeros.
Reply ReadCd(const Request& request) {
  using Command = mmc::ReadCdCommand;
  using enum Command::Field;
  using Type = Command::SectorType;
  constexpr uint8_t kReservedBit = 0x01;
  Require(request.disc.is_cd(), Sense::CannotReadIncompatibleFormat);
  const Command command = Command::Parse(request.cdb);
  const uint8_t fields = command.fields;
  Require((fields & (kErrorFlags | kReservedBit)) == 0 && command.sub_channel == 0,
          Sense::InvalidFieldInCdb);
  const bool mode2 = RequireRecorded(request).mode2;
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
  }
  return reply;
}

}  // namespace vorx::test
