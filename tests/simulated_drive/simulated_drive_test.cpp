// The simulated drive is the judge of other tests, so its strictness is tested with bare command
// blocks. The way to it, through the platform layer and kelsupport, is tested along.
#include "tests/support/simulated_drive/simulated_drive.h"

#include <gtest/gtest.h>

#include "foundation/bytes/endian.h"
#include "platform/optical_drives.h"
#include "platform/simulated_drives.h"
#include "support/scsi/device_handle.h"
#include "support/scsi/spti.h"

namespace vorx::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct Step {
  Bytes cdb;
  Bytes out;
  size_t in = 0;
};

// Both numbers go in big-endian, the block at bytes 2 to 5 and the count at 7 and 8. Write(32, 16)
// thus has 0x20 in byte 5, 0x10 in byte 8 and 16 * 2048 = 32768 bytes to send.
Step Transfer(uint8_t opcode, uint32_t block, uint16_t count) {
  Bytes cdb(10);
  cdb[0] = opcode;
  WriteBigEndian32(&cdb[2], block);
  WriteBigEndian16(&cdb[7], count);
  return opcode == 0x2A ? Step{cdb, Bytes(count * 2048, 0x5A)} : Step{cdb, {}, count * 2048u};
}
Step Write(uint32_t block, uint16_t count) { return Transfer(0x2A, block, count); }
Step Read(uint32_t block) { return Transfer(0x28, block, 1); }
Step Close(uint8_t function, uint8_t track = 0) {
  return {{0x5B, 0, function, 0, 0, track, 0, 0, 0, 0}};
}
// The size goes into the lowest byte of its field alone, so a reservation made here has at most
// 255 blocks.
Step Reserve(uint8_t blocks) { return {{0x53, 0, 0, 0, 0, 0, 0, 0, blocks, 0}}; }
// The 60 bytes are an 8-byte header and a page of 2 + 0x32 = 52 bytes. The length in the command
// block must agree with the size that `out` gets below.
Step WriteType(uint8_t type) {
  Step step{{0x55, 0x10, 0, 0, 0, 0, 0, 0, 60, 0},
            {0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x32, type, 0x05, 8}};
  step.out.resize(60);
  return step;
}
const Step kReady{Bytes(6)};
const Step kSync{{0x35, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
const Step kEject{{0x1B, 0, 0, 0, 2, 0}};
const Step kLoad{{0x1B, 0, 0, 0, 3, 0}};
const Step kPrevent{{0x1E, 0, 0, 0, 1, 0}};
const Step kQuickBlank{{0xA1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};

// Through a platform::ScsiTransport or a DeviceHandle.
uint32_t Send(auto& transport, const Step& step) {
  Bytes in(step.in);
  const platform::ScsiResult result = transport.Execute({step.cdb, in, step.out});
  // Packs key, code and qualifier into one number, so that 5, 0x21 and 0x02 become 0x052102. Zero
  // stands for success.
  return result.ok() ? 0 : result.sense[2] << 16 | ReadBigEndian16(&result.sense[12]);
}

TEST(SimulatedDrive, RefusesWhatTheStandardForbids) {
  // The success of the earlier steps is part of each check. With "cd-r:20+4" the 24 blocks from 0
  // must fit before block 24 is refused, and in the run-out case block 299 must be readable where
  // block 300 is not.
  const struct {
    const char* what;
    const char* medium;
    std::vector<Step> steps;  // all but the last succeed
    uint32_t sense;
  } cases[] = {
      {"a gap", "dvd+r", {Write(0, 16), Write(32, 16)}, 0x052102},
      {"a rewrite", "bd-r", {Write(0, 32), Write(0, 32)}, 0x052102},
      {"behind the padding", "dvd+r", {Write(0, 3), kSync, Write(3, 1)}, 0x052102},
      {"a closed track", "cd-r", {Write(0, 10), kSync, Write(10, 1)}, 0x052102},
      {"a finalized disc",
       "dvd+r",
       {Write(0, 16), kSync, Close(1, 1), Close(6), Write(32, 16)},
       0x052102},
      {"unaligned", "dvd-rw-formatted", {Write(0, 16), Write(8, 16)}, 0x052102},
      {"a hole on a DVD-RW", "dvd-rw-formatted", {Write(0, 16), Write(32, 16)}, 0x052102},
      {"over capacity", "cd-r:20+4", {Write(0, 24), Write(24, 1)}, 0x052100},
      {"past a reservation", "dvd+r", {Reserve(16), Write(0, 17)}, 0x056300},
      {"unformatted", "dvd+rw", {Write(0, 16)}, 0x053010},
      {"pressed", "dvd-rom", {Write(0, 16)}, 0x053005},
      {"a CD's write type", "dvd-r", {Write(0, 16)}, 0x056400},
      {"at once, unreserved", "dvd-r", {WriteType(2), Write(0, 16)}, 0x052C00},
      {"in packets after a quick blank",
       "dvd-rw",
       {kQuickBlank, WriteType(0), Write(0, 16)},
       0x056400},
      {"an open track", "dvd+r", {Write(0, 16), kSync, Close(2)}, 0x057203},
      {"an unflushed cache", "dvd+r", {Write(0, 16), Close(1, 1)}, 0x052C00},
      {"a run-out block", "cd-r", {Write(0, 10), kSync, Read(299), Read(300)}, 0x056300},
      {"a blank block", "dvd+r", {Read(0)}, 0x052100},
      {"blanking", "dvd+rw", {kQuickBlank}, 0x053005},
      {"a locked tray", "cd-r", {kPrevent, kEject}, 0x055302},
      {"an open tray", "cd-r", {kEject, kReady}, 0x023A02},
      {"a new medium", "cd-r", {kEject, kLoad, kReady}, 0x062800},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The drive must exist before number 0 is opened, and each case makes its own so that no
    // recorded block or closed track carries over.
    SimulatedDrive drive(c.medium);
    const auto transport = platform::OpenOpticalDrive(0);
    ASSERT_TRUE(transport);
    // A new drive answers its first command with the power-on attention. Taking it here keeps it
    // from spoiling the first step.
    EXPECT_EQ(Send(*transport, kReady), 0x062900u);
    for (const Step& step : c.steps) {
      // Compared by address, as the last step may equal an earlier one: the rewrite case sends
      // Write(0, 32) twice.
      EXPECT_EQ(Send(*transport, step), &step == &c.steps.back() ? c.sense : 0);
    }
    // Only sense key 5 counts as a refusal: 0x052102 >> 16 is 5 and must be on record, while the
    // open tray's 2 and the new medium's 6 must leave the record empty.
    EXPECT_EQ(drive.Refused(true).empty(), c.sense >> 16 != 5);
  }
}

// The drive keeps a run of writes to itself, and others see the run once the host pauses or sends
// another command.
TEST(SimulatedDrive, OthersSeeARunOfWritesOnceTheHostPausesOrGoesOn) {
  SimulatedDrive drive("dvd+r");
  const auto transport = platform::OpenOpticalDrive(0);
  ASSERT_TRUE(transport);
  EXPECT_EQ(Send(*transport, kReady), 0x062900u);
  EXPECT_EQ(Send(*transport, Write(0, 16)), 0u);
  EXPECT_EQ(Send(*transport, Write(16, 16)), 0u);
  // No command follows the second write, so this look depends on the pause alone.
  DriveState state = drive.State();
  EXPECT_EQ(state.disc.tracks[0].recorded, 32u);
  // Being visible to others is not being flushed: the cache stays dirty until the sync below.
  EXPECT_TRUE(state.cache_dirty);
  EXPECT_EQ(drive.ReadBlocks(31, 1), std::string(kSectorSize, 0x5A));

  EXPECT_EQ(Send(*transport, Write(32, 16)), 0u);
  EXPECT_EQ(Send(*transport, kSync), 0u);
  state = drive.State();
  EXPECT_EQ(state.disc.tracks[0].recorded, 48u);
  EXPECT_FALSE(state.cache_dirty);
  EXPECT_EQ(state.command_counts[0x2A], 3u);
  EXPECT_EQ(drive.Refused(), "");
}

TEST(SimulatedDrive, IsListedNamedAndAnnounced) {
  using enum platform::DriveEvent::Kind;
  // Drives are numbered from 0 in the order of their making, so `second` is CdRom1 with the letter
  // F.
  SimulatedDrive first("cd-r"), second("empty");
  std::vector<platform::DriveEvent::Kind> events;
  // Registered after both drives are made, so their own arrival is not among the events expected
  // below.
  const platform::SimulatedDriveListener listener([&](const platform::DriveEvent& event) {
    EXPECT_EQ(event.letter, 'F');
    events.push_back(event.kind);
  });
  CreateDeviceHandleContainer();
  uint8_t inquiry[96];
  EXPECT_EQ(SPTIInquirySync("CDROM1", inquiry), 0);
  // The comparison needs a zero right behind the text, at byte 8 + 28 = 36 of the answer.
  EXPECT_STREQ(reinterpret_cast<char*>(inquiry + 8), "VORX    SIMULATED DRIVE 1.00");
  EXPECT_EQ(SPTIGetDriveLetterFromCDRomID("CdRom1"), "F");
  // The first name is well formed but has no drive behind it; the others do not name an optical
  // drive at all.
  for (const char* name : {"CdRom2", "CdRom-8", "CdRom", "CdRom1x", "Disk1"}) {
    EXPECT_EQ(SPTIGetDriveLetterFromCDRomID(name), "") << name;
    EXPECT_FALSE(SPTIGetDeviceHandle(name)) << name;
  }
  const auto handle = SPTIGetDeviceHandle("CdRom1");
  EXPECT_EQ(handle, SPTIGetDeviceHandle("cdrom1"));

  second.Insert("dvd+r");
  second.TakeOut();
  second.Unplug();
  EXPECT_EQ(platform::ListOpticalDrives().size(), 1u);
  EXPECT_EQ(handle->Execute({.cdb = kReady.cdb}).status, platform::ScsiStatus::NoDevice);
  second.Plug();
  SPTIClosePendingHandles("CdRom1");
  EXPECT_EQ(SPTIInquirySync("CdRom1", inquiry), 0);
  EXPECT_EQ(events, (std::vector{MediumArrived, MediumRemoved, DriveRemoved, DriveArrived}));
  DestroyDeviceHandleContainer();
}

// The library keeps a handle of each drive from its start to its end. A drive made in the place of
// one that is gone is another drive, which the handle reaches once it has found the old one gone.
TEST(SimulatedDrive, AHandleThatOutlivesItsDriveFindsItGoneAndThenTheNewOne) {
  constexpr uint32_t kPoweredOn = 0x062900;
  CreateDeviceHandleContainer();
  // Taken while no drive exists, so getting a handle must not depend on one.
  const auto handle = DeviceHandle::For(0);
  {
    SimulatedDrive gone("cd-r");
    EXPECT_EQ(Send(*handle, kReady), kPoweredOn);
    EXPECT_EQ(Send(*handle, kReady), 0u);
  }
  SimulatedDrive drive("cd-r");
  // Execute is called directly because the status matters here, and Send passes on only the sense.
  EXPECT_EQ(handle->Execute({.cdb = kReady.cdb}).status, platform::ScsiStatus::NoDevice);
  // The attention comes again although the handle had already taken it once, which shows that
  // another drive is answering.
  EXPECT_EQ(Send(*handle, kReady), kPoweredOn);
  DestroyDeviceHandleContainer();
}

}  // namespace
}  // namespace vorx::test
