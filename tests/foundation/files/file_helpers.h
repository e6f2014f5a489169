#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "foundation/files/pfile.h"
#include "support/errors/error_list.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {

inline FileError Put(PFile& file, std::string_view bytes) {
  uint32_t written = 0;
  const FileError error = file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
  EXPECT_TRUE(error || written == bytes.size());
  return error;
}

// The bytes that one read delivers.
inline std::string Get(PFile& file, uint32_t count, FileError expected = kFileOk) {
  std::string bytes(count, '?');
  uint32_t read = 0;
  EXPECT_EQ(file.Read(bytes.data(), count, &read), expected);
  return bytes.substr(0, read);
}

inline uint64_t PositionOf(PFile& file) {
  uint64_t position = UINT64_MAX;
  EXPECT_EQ(file.GetPosition(&position), kFileOk);
  return position;
}

// Gives a test a folder and an empty error list.
class FolderTest : public ::testing::Test {
 protected:
  FolderTest() { ERRClearErrors(); }

  // The host removes its links itself, because Wine would follow them.
  ~FolderTest() override {
    if (has_links_) MustRun("find " + folder_.Host() + " -type l -delete");
  }

  void Link(const std::string& name, const std::string& target) {
    has_links_ = true;
    MustRun("ln -s " + target + " " + folder_.Host(name));
  }

  TempFolder folder_;
  bool has_links_ = false;
};

}  // namespace vorx::test
