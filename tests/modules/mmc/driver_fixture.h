/*
 * Runs the real driver module against a drive simulated in memory, so that a test can record, read
 * back and inspect the drive's own state. A Rig owns both ends: commands go through operator->()
 * or the short helpers to the driver, which reaches the drive by the host and target given at
 * creation. Burn() leaves the address of its track in start for later checks, and the destructor
 * fails the test if the drive refused a command and the test had not announced it.
 */
#pragma once

#include <gtest/gtest.h>

#include "contracts/drive/drive_driver.h"
#include "platform/module.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/test_clocks.h"

#define EXPECT_OK(call) EXPECT_EQ(ToNumber(call), 0)
#define ASSERT_OK(call) ASSERT_EQ(ToNumber(call), 0)

namespace vorx::test {

// kelmmc on a simulated drive, which by the end must not have refused anything.
class Rig {
 public:
  explicit Rig(std::string_view medium, const DriveTraits& traits = {}, std::string_view image = {})
      : drive(medium, image) {
    drive.SetTraits(traits);
    driver_.reset(module_.Find<ConnectDriveFunction>(kConnectDriveName)(
        {drive.host(), drive.target()}, kDriverVersion));
  }
  ~Rig() {
    if (!expects_refusals) {
      EXPECT_EQ(drive.Refused(), "");
    }
  }

  CDRDriver* operator->() { return driver_.get(); }
  int32_t Property(DriveProperty property) { return driver_->GetProperty(property); }

  // Writes a session of one track in pieces of 7 blocks. Answers the first failure.
  DriveError Burn(const std::string& data, SessionPlan plan = {}, TRACKMODE mode = TRM_DATA_MODE1) {
    const size_t size = GetTrackModeBlockSize(mode);
    // A partial block at the end of the data is dropped.
    const uint32_t blocks = data.size() / size;
    plan.tracks = {{.mode = mode, .pause_blocks = 150, .blocks = blocks}};
    DriveError error = driver_->BeginSession(plan);
    if (error == DriveError::Ok) error = driver_->BeginTrack(0, start);
    // 45 blocks go out as six pieces of 7 and one of 3.
    for (uint32_t done = 0; done < blocks && error == DriveError::Ok; done += 7) {
      error = driver_->WriteSectors(&data[done * size], start + done, std::min(7u, blocks - done));
    }
    if (error == DriveError::Ok) error = driver_->EndTrack();
    if (error == DriveError::Ok) error = driver_->EndSession();
    // The abort's own result is dropped, so the caller sees the error that caused it.
    if (error != DriveError::Ok) driver_->AbortSession();
    return error;
  }

  // Whether the driver reads exactly this at the block.
  bool Holds(int32_t block, const std::string& data) {
    std::string read(data.size(), '\0');
    return driver_->ReadSectors(read.data(), block, data.size() / 2048) == DriveError::Ok &&
           read == data;
  }

  int32_t NextAddress() {
    int32_t block = -1;
    driver_->GetNextWritableAddress(TRM_DATA_MODE1, AddressMethod::TrackAtOnce, block);
    return block;
  }

  JumpingClock clock;
  SimulatedDrive drive;
  bool expects_refusals = false;
  int32_t start = -1;  // of the last Burn()

 private:
  // Members die in reverse order: driver_ goes first, while the module with its code is still
  // loaded and the drive still exists.
  platform::Module module_ = platform::Module::Load(u"kelmmc.dll");
  std::unique_ptr<CDRDriver> driver_;
};

inline std::string Blocks(size_t count, uint32_t seed = 1) {
  return RandomBytes(count * 2048, seed);
}

inline const SessionPlan kLeaveOpen{.close_disc = false};

}  // namespace vorx::test
