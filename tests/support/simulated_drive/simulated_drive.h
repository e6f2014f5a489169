// A recorder for tests. It answers command blocks as the MMC standard says, and refuses what the
// standard forbids: writes out of order, off a packet boundary, to a closed track or past the end.
//
//   SimulatedDrive drive("dvd+r");            // now E: and CdRom0, before the engine scans
//   ... burn ...
//   EXPECT_EQ(drive.Refused(), "");
//   MustRun("xorriso -indev " + Quote(drive.HostFile()) + " -find");
//
// A medium is a kind, optionally with ":BLOCKS" as its capacity and "+BLOCKS" that can be
// overburned
// ("cd-r:1000+200"). Gaps between sessions keep their real size, so a second session needs room.
//
//   blank         cd-r cd-rw dvd-r dvd-r-dl dvd-rw dvd+r dvd+r-dl bd-r bd-r-dl
//   unformatted   dvd+rw bd-re bd-re-dl
//   formatted     dvd+rw-formatted dvd-rw-formatted dvd-ram bd-re-formatted bd-r-pow
//   pressed       cd-rom dvd-rom bd-rom
//   no disc       empty
//
// A CD is also kept as a cue sheet file with its raw sectors, for outside readers of audio CDs:
//
//   MustRun("cd-info --no-device-info --cue-file " + Quote(drive.HostCueFile()));
//
// It writes audio and data track-at-once, a session at once after SEND CUE SHEET, and raw with
// the host's sub-channels; DriveTraits make it swap the bytes of the samples it reads, or keep it
// to track-at-once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/simulated_drive/device/state.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {

// A disc outside the drive. It lives as long as the drive that it came from.
struct RemovedDisc {
  Disc disc;
  std::u16string file;
  std::string host_file;
};

// The first object is E: and CdRom0, the second F: and CdRom1, and so on; destroy them in reverse.
// The state is shared with other processes. Any thread may call the members.
class SimulatedDrive {
 public:
  // `image` is the content of a pressed or formatted disc.
  explicit SimulatedDrive(std::string_view medium = "dvd+r", std::string_view image = {});
  ~SimulatedDrive();

  char letter() const;
  int number() const { return number_; }
  int host() const;
  int target() const;
  std::string name() const;  // "CdRom0"

  // The disc's sectors, flat: for the engine, and for the host's tools.
  std::u16string File() const;
  std::string HostFile() const;
  // Goes in front of Program() to give a child process all the drives.
  static std::string Environment();
  // FILE.cue names FILE.bin, with the raw sectors of a CD from block 0 on, and FILE.cdt with its
  // CD-TEXT packs. They show the tracks of closed sessions.
  std::string HostCueFile() const;
  std::string HostBinFile() const;
  std::string HostCdTextFile() const;

  // What a person does at the drive. Insert() takes out what is there and closes the tray.
  void Insert(std::string_view medium, std::string_view image = {});
  void Insert(const RemovedDisc& disc);
  RemovedDisc TakeOut();  // leaves the tray open
  void CloseTray();
  // Puts blank discs on the spindle, at most 16: each time the host opens the tray, the disc in it
  // is put aside as StackedDiscHostFile(n), from 1, its raw sectors, CD-TEXT and R to W channels
  // beside it under that name, and the next blank is loaded.
  void StackBlanks(const std::vector<std::string>& media);
  std::string StackedDiscHostFile(uint32_t n) const;
  void Unplug();
  void Plug();

  void SetTraits(const DriveTraits& traits);
  void Inject(const Fault& fault);
  // The next write that touches the block fails. Reads of the block fail until ClearFaults().
  void FailWrite(uint32_t block, Sense sense = Sense::WriteError);
  void FailReads(uint32_t block, Sense sense = Sense::UnrecoveredReadError);
  // The next commands that need a ready drive are turned away.
  void StayBusy(uint32_t commands, Sense reason = Sense::BecomingReady);
  // Turns every command away until the drive is told to start (MMC's initializing command).
  void SpinDown();
  // Every such command is answered with these bytes, at most 256, in place of the truth.
  void ForgeReply(Opcode opcode, const std::vector<uint8_t>& reply);
  void ClearFaults();

  // Inverts a byte of the disc: now, or silently when the block is next written.
  void FlipByte(uint32_t block, uint32_t offset = 0);
  void FlipByteWhenWritten(uint32_t block, uint32_t offset = 0);

  DriveState State() const;
  // The sectors as they lie on the disc, whatever the drive would say to reading them.
  std::string ReadBlocks(uint32_t first, uint32_t count) const;
  uint32_t CommandCount(Opcode opcode) const;
  // A line for each command that broke the standard's rules: its bytes and the sense code. Reads of
  // unrecorded blocks, which probing brings about, are listed only on request.
  std::string Refused(bool with_reads = false) const;

 private:
  void Update(const auto& change) const;

  TempFolder folder_;
  const int number_;
};

}  // namespace vorx::test
