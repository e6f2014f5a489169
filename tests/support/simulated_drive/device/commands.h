// The commands of the simulated drive, by MMC-6. Each throws Refusal, before it changes anything.
#pragma once

#include <vector>

#include "formats/mmc/answer.h"
#include "foundation/bytes/byte_view.h"
#include "platform/scsi.h"
#include "tests/support/simulated_drive/device/store.h"

namespace vorx::test {

using Reply = std::vector<uint8_t>;

struct Request {
  DriveState& drive;
  Disc& disc;  // the drive's
  const SectorFile& sectors;
  const DiscFiles& files;
  ByteView cdb;
  ByteView data;  // from the host

  bool has_medium() const { return disc.present() && !drive.tray_open; }
  bool is_test_write() const {
    return drive.parameters.test_write && disc.obeys_write_parameters();
  }

  // The first block and the block count of a read or a write.
  uint32_t block() const;
  uint32_t count() const;

  // With the Immed bit the command returns at once, and the drive stays busy for a moment.
  void FinishInBackground(bool immediate, Sense reason) const;
};

// Carries out one command block.
platform::ScsiResult Execute(DriveState& drive, const DiscFiles& files,
                             const platform::ScsiCommand& command);

// unit.cpp: the drive itself.
Reply Inquiry(const Request& request);
Reply RequestSense(const Request& request);
Reply StartStopUnit(const Request& request);
Reply PreventAllowRemoval(const Request& request);
Reply ModeSense(const Request& request);
Reply ModeSelect(const Request& request);
Reply GetPerformance(const Request& request);
Reply SetCdSpeed(const Request& request);
Reply SetStreaming(const Request& request);
Reply ReadBufferCapacity(const Request& request);
void OpenTray(DriveState& drive);
void CloseTray(DriveState& drive);

// disc_stack.cpp: with blank discs waiting, the disc in the open tray is put aside and the next
// one loaded.
void LoadFromStack(DriveState& drive, const DiscFiles& files);
// The file, beside the disc's, of the disc that was put aside `n`th, from 1.
std::string StackedDiscName(const std::string& disc_name, uint32_t n);

// features.cpp
Reply GetConfiguration(const Request& request);

// disc_reports.cpp
Reply ReadCapacity(const Request& request);
Reply ReadDiscInformation(const Request& request);
Reply ReadTrackInformation(const Request& request);
Reply ReadToc(const Request& request);
Reply ReadDiscStructure(const Request& request);
mmc::Msf ToMsf(int32_t block);

// reading.cpp
Reply Read(const Request& request);
size_t ReadInPlace(const Request& request, std::span<uint8_t> room);
Reply ReadCd(const Request& request);

// recording.cpp
Reply Write(const Request& request);
Reply SynchronizeCache(const Request& request);
Reply ReserveTrack(const Request& request);
Reply CloseTrackSession(const Request& request);
Reply SendOpcInformation(const Request& request);
Reply SendDiscStructure(const Request& request);
void RequireWritable(const Request& request);
void CloseSession(const Request& request, bool finalize);
void AddOpenEndedTrack(Disc& disc, uint32_t start, uint32_t session);

// at_once.cpp: sessions written at once, from a cue sheet or raw.
Reply SendCueSheet(const Request& request);
void BeginRawSession(const Request& request);
Reply WriteAtOnce(const Request& request);
// Ends the session once its last block has come.
void FlushAtOnce(const Request& request);

// audio_reports.cpp
Reply ReadSubChannel(const Request& request);

// formatting.cpp
Reply Blank(const Request& request);
Reply ReadFormatCapacities(const Request& request);
Reply FormatUnit(const Request& request);

}  // namespace vorx::test
