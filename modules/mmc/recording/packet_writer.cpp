/*
 * Writes whole units to a DVD or Blu-ray disc at addresses the caller picks, keeping no track
 * state of its own. Construction readies drive and disc, Write sends blocks to the drive, and
 * Flush empties the drive's cache. Write sets a flag that Flush takes, and a failed Flush leaves
 * its failure for Confirm. Finish comes last, as it also settles an overwritable disc.
 */
#include "modules/mmc/recording/packet_writer.h"

#include <utility>

#include "modules/mmc/medium/speeds.h"
#include "modules/mmc/protocol/actions.h"
#include "modules/mmc/recording/preparing.h"

namespace vorx::mmc {

void PrepareForPackets(Device& device, const Medium& medium, const RecordingOptions& options) {
  Require(medium.kind.recording != Recording::None && !medium.kind.is_cd(),
          DriveError::MediumNotSupported);
  if (medium.kind.recording != Recording::DvdMinus) return;
  Require(medium.disc.status != DiscState::Status::Finalized, DriveError::DiscFull);
  EnsureIncremental(device, medium);
  SetWriteParameters(device, {.type = WriteParameters::Type::Incremental,
                              .underrun_protection = options.underrun_protection});
}

PacketWriter::PacketWriter(Device& device, uint32_t unit, const RecordingOptions& options)
    : device_(device), unit_(unit) {
  Require(unit > 0, DriveError::InvalidParameter);
  device_.Send(Cdb(Opcode::TestUnitReady), Manner::Wait);
  Medium medium = ReadMedium(device_);
  overwritable_ = medium.is_overwritable();
  PrepareForPackets(device_, medium, options);
  ApplyLayerBreak(medium, options.layer_break);
  EnsureFormatted(device_, medium, options);
  Attempt([&] { SetSpeeds(device_, medium.kind, 0, options.speed); });
}

// A blank DVD+R DL takes the end of layer 0 that the host chose, once, before it is written.
void PacketWriter::ApplyLayerBreak(const Medium& medium, int32_t last_of_layer0) {
  if (last_of_layer0 <= 0 || medium.kind.profile != Profile::DvdPlusRDualLayer ||
      !medium.is_untouched())
    return;
  // The option names a block, the drive wants a count: last block 1,913,759 makes 1,913,760
  // blocks.
  const int32_t layer0_blocks = last_of_layer0 + 1;
  if (layer0_blocks != ReadLayer0Blocks(device_, medium)) SetLayerBoundary(device_, layer0_blocks);
}

void PacketWriter::Write(const uint8_t* data, int32_t block, uint32_t count) {
  Require(block >= 0 && count % unit_ == 0, DriveError::InvalidWriteAddress);
  // Set before the command, so that a write that fails partway is still flushed.
  unflushed_ = true;
  WriteBlocks(device_, block, {data, size_t{count} * kBlockSize});
}

void PacketWriter::Flush() {
  // The flag is taken before the cache is emptied, so after a failure the next Flush returns at
  // once instead of trying again.
  if (!std::exchange(unflushed_, false)) return;
  try {
    SynchronizeCache(device_);
  } catch (const Failure& failure) {
    unconfirmed_failure_ = failure;
    throw;
  }
}

void PacketWriter::Confirm() {
  // Flush has stored what it threw, so the line below throws the latest failure, and only once.
  Attempt([&] { Flush(); });
  if (const auto failure = std::exchange(unconfirmed_failure_, std::nullopt)) throw *failure;
}

void PacketWriter::Finish() {
  Flush();
  if (overwritable_) SettleOverwritable(device_);
}

}  // namespace vorx::mmc
