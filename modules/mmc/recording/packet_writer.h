#pragma once

#include <optional>

#include "modules/mmc/medium/medium.h"
#include "modules/mmc/recording/options.h"

namespace vorx::mmc {

// Writes whole units of a DVD or Blu-ray disc wherever the caller wants them; the drive refuses
// what the medium does not allow.
class PacketWriter {
 public:
  // Prepares drive and disc. The unit is the caller's, in blocks.
  PacketWriter(Device& device, uint32_t unit, const RecordingOptions& options);

  void Write(const uint8_t* data, int32_t block, uint32_t count);
  // Puts what was written on the disc, so that it can be read and its track closed.
  void Flush();
  // Flush() for the one who wrote. It also fails when a Flush() has, since the last Confirm(): the
  // drive tells of lost data only once, perhaps to somebody who merely wanted to read.
  void Confirm();
  void Finish();

 private:
  void ApplyLayerBreak(const Medium& medium, int32_t last_of_layer0);

  Device& device_;
  const uint32_t unit_;
  bool overwritable_ = false;
  bool unflushed_ = false;
  std::optional<Failure> unconfirmed_failure_;
};

// Readies a sequential DVD or Blu-ray disc for recording in packets; fails for a CD.
void PrepareForPackets(Device& device, const Medium& medium, const RecordingOptions& options);

}  // namespace vorx::mmc
