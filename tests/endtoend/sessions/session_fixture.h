/*
 * Opens a simulated drive for each test and adds the keep-open flag to each burn, so that a
 * further session can follow on the same disc. The dialog callback stores a request for a disc in
 * prompt_, the idle callback counts in polls_ while one is stored, and Burn clears both first, so
 * that an earlier prompt does not count against a new burn.
 */
#pragma once

#include <optional>

#include "tests/endtoend/tracks/track_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/test_clocks.h"

namespace vorx::test {

inline constexpr uint32_t kIso = VORX_ISO_ISO9660 | VORX_ISO_JOLIET | VORX_ISO_ROCK_RIDGE;
inline constexpr uint32_t kUdf = VORX_ISO_UDF;
inline constexpr uint32_t kBridge = kIso | kUdf;

// A drive, and burns that leave its disc open.
class SessionTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    device_ = OpenDrive(drive_.letter());
    ASSERT_NE(device_, nullptr);
    // Nobody brings another disc.
    on_dialog_ = [this](int32_t request, intptr_t data, intptr_t) -> int32_t {
      if (request == VORX_DIALOG_WAIT_FOR_DISC && data != VORX_WAIT_ACCESSING_DISC) prompt_ = data;
      return VORX_ANSWER_DEFAULT;
    };
    // Polls count only while a prompt is stored; the 101st is the first to answer true.
    on_idle_ = [this] { return prompt_ && ++polls_ > 100; };
  }

  int32_t Burn(CVorxIsoTrack* track, CAPISessionVolumeInfo* session = nullptr,
               uint32_t flags = VORX_BURN_VERIFY) {
    prompt_.reset();
    polls_ = 0;
    const VORX_WRITE_DISC disc = {.iso_track = track,
                                  .imported_session = session,
                                  .media = VorxGetCurrentMediumType(device_)};
    const VORX_PROGRESS progress = {};
    const int32_t result =
        VorxBurn(device_, VORX_FORMAT_ISO_AUDIO, &disc,
                 VORX_BURN_WRITE | VORX_BURN_KEEP_DISC_OPEN | flags, 0, &progress);
    // Done whatever the result was, so that the next step finds the tray closed.
    drive_.CloseTray();
    return result;
  }

  static std::string Log() { return TakeText(VorxGetErrorLog()); }

  JumpingClock clock_;
  SimulatedDrive drive_{"empty"};
  VORX_DEVICE_HANDLE device_ = nullptr;
  std::optional<intptr_t> prompt_;
  int polls_ = 0;
};

}  // namespace vorx::test
