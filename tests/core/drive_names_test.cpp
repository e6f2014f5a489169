/*
 * Asks GetDriveDisplayName for names through a scripted driver that answers from fixed values, so
 * no drive is needed. The device name comes back, cut to kDisplayNameLimit characters, while a
 * host or target of -1 gives an empty text.
 */
#include <gtest/gtest.h>

#include "core/devices/drive_names.h"
#include "tests/core/scripted_driver.h"

namespace vorx::test {
namespace {

using enum DriveProperty;

TEST(DriveDisplayName, NeedsAnAddressAndIsCutForTheSort) {
  const struct {
    int32_t host;
    int32_t target;
    std::string device_name;
    std::string expected;
  } kCases[] = {
      {1, 0, "Unlisted7", "Unlisted7"},
      {-1, 0, "Image", ""},
      {1, -1, "Unlisted7", ""},
      {1, 0, std::string(40, 'x'), std::string(kDisplayNameLimit, 'x')},
  };
  for (const auto& c : kCases) {
    ScriptedDriver driver;
    driver.values = {{Host, c.host}, {Target, c.target}};
    driver.texts = {{DeviceName, c.device_name}};
    EXPECT_EQ(GetDriveDisplayName(&driver), c.expected) << c.host << " " << c.target;
  }
}

}  // namespace
}  // namespace vorx::test
