// Burns that fail or die on the way, and what the next program finds on the disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/temp_folder.h"
#include "vorx/burn.h"

namespace vorx::test {
namespace {

class DeadBurn : public testing::Test {
 protected:
  std::string At(std::string_view name) const { return Quote(folder_.Host(name)); }

  std::string Command(const std::string& arguments) const {
    return "XDG_DATA_HOME=" + At("") + " " + SimulatedDrive::Environment() + " " +
           Program("burn_folder") + " " + arguments;
  }
  std::string Read(const std::string& arguments) const {
    return SimulatedDrive::Environment() + Program("read_disc") + " " + arguments;
  }

  // Starts the burn and kills it while it writes, once the drive holds `blocks` more of it in its
  // cache and has not flushed them. The disc's file is no sign of that: it grows inside a command,
  // before the drive has stored what the command did, and by a whole gap at a session's first
  // write. So that a fast burn cannot end before it is killed, the drive holds it up, answering
  // "long write in progress", once it has taken enough commands to hold `blocks`, even at the
  // fewest blocks a command carries.
  ShellResult KillWhileWriting(SimulatedDrive& drive, const std::string& arguments,
                               uint32_t blocks = 2048) {
    const TempFolder signal;
    const uint32_t before = Recorded(drive.State().disc);
    drive.Inject({.opcode = Opcode::Write10,
                  .sense = Sense::LongWriteInProgress,
                  .times = kHeldWrites,
                  .skip = 2 * blocks / kFewestBlocksPerWrite});
    std::atomic<bool> ended = false;
    std::thread watcher([&] {
      while (!ended) {
        const DriveState state = drive.State();
        if (state.cache_dirty && Recorded(state.disc) >= before + blocks) {
          signal.Write("writing", "");
          return;
        }
        std::this_thread::yield();
      }
    });
    const ShellResult result =
        Shell(Command(arguments) + " >/dev/null 2>&1 & burn=$!\nuntil [ -e " +
              Quote(signal.Host("writing")) +
              " ] || ! kill -0 $burn; do :; done\nkill -9 $burn; wait $burn");
    ended = true;
    watcher.join();
    drive.ClearFaults();
    return result;
  }

  // What a data write carries at the least, and how long the drive may hold a burn up: longer than
  // the kill takes, shorter than the driver's patience with a busy recorder.
  static constexpr uint32_t kFewestBlocksPerWrite = 32;
  static constexpr uint32_t kHeldWrites = 2000;

  static uint32_t Recorded(const Disc& disc) {
    uint32_t blocks = 0;
    for (const Track& track : disc.tracks) blocks += track.recorded;
    return blocks;
  }

  static void ExpectNoVolume(const SimulatedDrive& drive) {
    const std::string disc = Quote(drive.HostFile());
    MustRun("xorriso -indev " + disc + " 2>&1 | grep -x 'Media status : is blank'");
    EXPECT_FALSE(Shell("udfinfo " + disc).ok());
  }

  const TempFolder folder_;
};

TEST_F(DeadBurn, ADeadMultisessionBurnLeavesTheFirstSessionReadable) {
  WriteTree(folder_, "one", {{"first", "1"}});
  MustRun("mkdir " + At("two") + " && truncate -s 300M " + At("two/big"));
  for (const char* medium : {"cd-r", "dvd-r"}) {
    SCOPED_TRACE(medium);
    SimulatedDrive drive(medium);
    MustRun(Command("--multisession " + At("one") + " E:"));
    const ShellResult killed = KillWhileWriting(drive, "--multisession " + At("two") + " E:");
    EXPECT_EQ(killed.exit_code, 128 + 9) << killed.output;
    EXPECT_TRUE(drive.State().cache_dirty);

    MustRun("rm -rf " + At("out") + " && " + Read("E: " + At("out")));
    MustRun("diff -r " + At("out") + " " + At("one"));
  }
}

// The disc is the dead burn's until somebody erases or closes it: the next burn does not close the
// track, which would show files that are partly missing as a whole session.
TEST_F(DeadBurn, TheNextBurnLeavesADeadBurnsTrackAsItWas) {
  WriteTree(folder_, "one", {{"first", "1"}});
  MustRun("mkdir " + At("big") + " && truncate -s 300M " + At("big/big"));
  for (const char* medium : {"dvd-r", "dvd-rw"}) {
    SCOPED_TRACE(medium);
    SimulatedDrive drive(medium);
    const ShellResult killed = KillWhileWriting(drive, At("big") + " E:");
    EXPECT_EQ(killed.exit_code, 128 + 9) << killed.output;
    const Disc before = drive.State().disc;

    const uint32_t closes = drive.CommandCount(Opcode::CloseTrackSession);
    const uint32_t flushes = drive.CommandCount(Opcode::SynchronizeCache);

    // Recording what the cache holds would close the track and the disc with it.
    EXPECT_FALSE(Shell(Read("E:")).ok());
    const ShellResult next = Shell(Command(At("one") + " E:"));
    EXPECT_FALSE(next.ok());
    EXPECT_NE(next.output.find("left unfinished by a burn that did not end"), std::string::npos)
        << next.output;
    EXPECT_NE(next.output.find("failed (" + std::to_string(VORX_BURN_RECORDER_CONDITION)),
              std::string::npos)
        << next.output;

    const ShellResult added = Shell(Command("--multisession " + At("one") + " E:"));
    EXPECT_NE(added.output.find("Track 1 was left unfinished"), std::string::npos) << added.output;

    EXPECT_EQ(drive.CommandCount(Opcode::CloseTrackSession), closes);
    EXPECT_EQ(drive.CommandCount(Opcode::SynchronizeCache), flushes);
    const Disc after = drive.State().disc;
    EXPECT_FALSE(after.finalized);
    ASSERT_EQ(after.tracks.size(), before.tracks.size());
    EXPECT_FALSE(after.tracks[0].closed);
  }
}

// A session that is added is written track by track, unreserved. The next burn neither closes the
// dead burn's track nor goes on behind it, and the sessions before it still read.
TEST_F(DeadBurn, TheNextBurnLeavesADeadBurnsUnreservedTrackOpen) {
  WriteTree(folder_, "one", {{"first", "1"}});
  MustRun("mkdir " + At("two") + " && truncate -s 300M " + At("two/big"));
  for (const char* medium : {"cd-r", "dvd-r", "dvd-rw", "dvd+r"}) {
    SCOPED_TRACE(medium);
    SimulatedDrive drive(medium);
    MustRun(Command("--multisession " + At("one") + " E:"));
    const ShellResult killed = KillWhileWriting(drive, "--multisession " + At("two") + " E:");
    EXPECT_EQ(killed.exit_code, 128 + 9) << killed.output;
    const Disc before = drive.State().disc;
    const uint32_t closes = drive.CommandCount(Opcode::CloseTrackSession);

    const ShellResult next = Shell(Command(At("one") + " E:"));
    EXPECT_FALSE(next.ok());
    EXPECT_NE(next.output.find("left unfinished by a burn that did not end"), std::string::npos)
        << next.output;
    EXPECT_NE(next.output.find("failed (" + std::to_string(VORX_BURN_RECORDER_CONDITION)),
              std::string::npos)
        << next.output;
    const Disc after = drive.State().disc;
    EXPECT_EQ(after.tracks.size(), before.tracks.size());
    for (size_t i = 0; i < std::min(after.tracks.size(), before.tracks.size()); ++i) {
      EXPECT_EQ(after.tracks[i].closed, before.tracks[i].closed) << "track " << i + 1;
      EXPECT_EQ(after.tracks[i].recorded, before.tracks[i].recorded) << "track " << i + 1;
    }

    // Adding a session reads the disc first, and finds no whole file system in the dead one.
    const ShellResult added = Shell(Command("--multisession " + At("one") + " E:"));
    EXPECT_FALSE(added.ok());
    if (std::string_view(medium) != "dvd+r") {
      EXPECT_NE(added.output.find("Track 2 was left unfinished"), std::string::npos)
          << added.output;
      MustRun("rm -rf " + At("out") + " && " + Read("E: " + At("out")));
      MustRun("diff -r " + At("out") + " " + At("one"));
    }
    EXPECT_EQ(drive.CommandCount(Opcode::CloseTrackSession), closes);
    EXPECT_FALSE(drive.State().disc.finalized);
    EXPECT_EQ(drive.State().disc.tracks.back().session, before.tracks.back().session);
  }
}

// Past the failure the disc holds zeros, or what was there before: no reader may find a volume
// there as if it were whole.
TEST_F(DeadBurn, AFailedOrAbortedFirstBurnOnARewritableDiscLeavesNoVolume) {
  folder_.Write("tree/file", RandomBytes(8 << 20));
  MustRun("mkdir " + At("big") + " && truncate -s 300M " + At("big/big"));
  for (const std::string fs : {"iso", "udf", "bridge"}) {
    for (const char* medium : {"dvd+rw", "dvd-ram", "bd-re", "dvd-rw-formatted"}) {
      SCOPED_TRACE(fs + " on " + medium);
      SimulatedDrive drive(medium);
      drive.FailWrite(2048);
      const ShellResult failed = Shell(Command("--fs " + fs + " " + At("tree") + " E:"));
      EXPECT_FALSE(failed.ok());
      EXPECT_NE(failed.output.find("holds no usable session"), std::string::npos) << failed.output;
      drive.ClearFaults();
      const ShellResult read = Shell(Read("E: " + At("out")));
      EXPECT_FALSE(read.ok()) << read.output;
      ExpectNoVolume(drive);

      const ShellResult aborted =
          Shell(Command("--fs " + fs + " " + At("big") + " E:") +
                " & burn=$!\nuntil [ $(stat -c %s " + Quote(drive.HostFile()) +
                ") -gt 8000000 ] || ! kill -0 $burn; do :; done\n" + "kill -INT $burn; wait $burn");
      EXPECT_NE(aborted.output.find("aborted"), std::string::npos) << aborted.output;
      EXPECT_NE(aborted.output.find("holds no usable session"), std::string::npos)
          << aborted.output;
      EXPECT_FALSE(Shell(Read("E:")).ok());
      ExpectNoVolume(drive);
      EXPECT_EQ(drive.Refused(), "");
    }
  }
}

TEST_F(DeadBurn, AFailedAppendedSessionOnARewritableDiscKeepsTheOldOne) {
  WriteTree(folder_, "one", {{"first", "1"}});
  folder_.Write("two/file", RandomBytes(8 << 20));
  for (const char* medium : {"dvd+rw", "dvd-ram", "bd-re"}) {
    SCOPED_TRACE(medium);
    SimulatedDrive drive(medium);
    MustRun(Command("--multisession " + At("one") + " E:"));
    drive.FailWrite(4096);
    const ShellResult failed = Shell(Command("--multisession " + At("two") + " E:"));
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.output.find("no usable session"), std::string::npos) << failed.output;
    drive.ClearFaults();
    MustRun("rm -rf " + At("out") + " && " + Read("E: " + At("out")));
    MustRun("diff -r " + At("out") + " " + At("one"));
  }
}

// A failed burn leaves its session open, and what it wrote there is no file system to continue.
TEST_F(DeadBurn, MultisessionSaysWhatIsOnTheDiscAfterAFailedFirstBurn) {
  folder_.Write("tree/file", RandomBytes(8 << 20));
  for (const char* medium : {"cd-r", "dvd-r"}) {
    SCOPED_TRACE(medium);
    SimulatedDrive drive(medium);
    drive.FailWrite(2048);
    EXPECT_FALSE(Shell(Command("--multisession " + At("tree") + " E:")).ok());
    drive.ClearFaults();
    const ShellResult next = Shell(Command("--multisession " + At("tree") + " E:"));
    EXPECT_FALSE(next.ok());
    EXPECT_NE(next.output.find("Track 1 was left unfinished by a burn that failed or did not end"),
              std::string::npos)
        << next.output;
  }
}

}  // namespace
}  // namespace vorx::test
