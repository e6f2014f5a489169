#include "compilation/boot/boot_image.h"

#include <gtest/gtest.h>

namespace vorx::test {
namespace {

// A file on a removable drive is an image file: taking the drive would burn all of it.
TEST(BootImage, OnlyAWholeDriveIsTakenAsTheImage) {
  const std::pair<std::u16string_view, std::optional<int>> cases[] = {
      {u"A:", 0},          {u"e:\\", 4},
      {u"E:/", 4},         {u"E:\\boot.img", {}},
      {u"E:boot.img", {}}, {u"\\\\server\\boot.img", {}},
      {u"boot.img", {}},   {u"", {}}};
  for (const auto& [path, drive] : cases) {
    EXPECT_EQ(ParseWholeDrive(path), drive) << std::string(path.begin(), path.end());
  }
}

}  // namespace
}  // namespace vorx::test
