#include "platform/posix/uevent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace vorx::platform {
namespace {

using enum DriveUevent::Action;

std::optional<DriveUevent> Parse(std::string header, std::string lines) {
  std::ranges::replace(lines, '|', '\0');
  return ParseUevent(header + lines);
}

std::string UdevHeader(char offset) {
  std::string header = "libudev" + std::string(33, '\xFF');
  header[7] = '\0';
  return header.replace(16, 4, {offset, 0, 0, 0});
}

TEST(Uevent, OnlyOpticalDrivesAndTheirDiscsCount) {
  EXPECT_EQ(Parse("", "add@/block/sr1|ACTION=add|SUBSYSTEM=block|DEVNAME=sr1|"),
            DriveUevent(Added, 1));
  EXPECT_EQ(Parse(UdevHeader(40), "ACTION=remove|SUBSYSTEM=block|DEVNAME=/dev/sr12|"),
            DriveUevent(Removed, 12));
  EXPECT_EQ(Parse("", "ACTION=change|SUBSYSTEM=block|DISK_MEDIA_CHANGE=1|DEVNAME=sr0"),
            DriveUevent(MediumChanged, 0));

  for (const char* other :
       {"", "ACTION=change|SUBSYSTEM=block|DISK_EJECT_REQUEST=1|DEVNAME=sr0|",
        "ACTION=add|SUBSYSTEM=block|DEVNAME=sda|", "ACTION=add|SUBSYSTEM=tty|DEVNAME=sr0|",
        "ACTION=add|SUBSYSTEM=block|DEVNAME=sr0p1|", "ACTION=add|SUBSYSTEM=block|DEVNAME=sr-1|"}) {
    EXPECT_EQ(Parse("", other), std::nullopt) << other;
  }
  EXPECT_EQ(Parse(UdevHeader(127), "ACTION=add|SUBSYSTEM=block|DEVNAME=sr0|"), std::nullopt);
}

}  // namespace
}  // namespace vorx::platform
