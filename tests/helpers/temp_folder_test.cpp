// The helpers that every test relies on.
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "tests/support/shell.h"

#ifndef _WIN32
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace vorx::test {
namespace {

#ifndef _WIN32  // where a folder without write access keeps what it holds
// While it lives, the thread is refused what the modes refuse, as a user other than root is.
class WithoutOverride {
 public:
  WithoutOverride() {
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
    syscall(SYS_capset, &header_, reduced);
  }
  ~WithoutOverride() { syscall(SYS_capset, &header_, saved_); }
  WithoutOverride(const WithoutOverride&) = delete;

 private:
  __user_cap_header_struct header_ = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
};

TEST(TempFolder, GoesAwayWithTheReadOnlyFoldersThatItHolds) {
  auto folder = std::make_unique<TempFolder>();
  const std::string path = folder->Host();
  folder->Write("tree/folder/file", "x");
  MustRun("chmod -R a-w " + Quote(folder->Host("tree")));
  {
    const WithoutOverride as_any_user;
    std::error_code refused;
    ASSERT_FALSE(std::filesystem::remove(folder->Host("tree/folder/file"), refused))
        << "the folder is not read-only";
    folder.reset();
  }
  EXPECT_FALSE(Shell("test -e " + Quote(path)).ok()) << path;
  Shell("chmod -R u+w " + Quote(path) + " && rm -rf " + Quote(path));
}
#endif

}  // namespace
}  // namespace vorx::test
