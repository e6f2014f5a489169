#include "imagecopy/backup/hard_disk_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/file_system.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

constexpr char kName[] = "VRESTORE.INI";
constexpr char kOld[] = "\"\\Old\\Backup\",2(100)\n";
constexpr char kNew[] = "\"\\Old\\Backup\",2(100)\n\"\\Backups\\Server\",1(700)\n";
// Hidden, as the restore settings are, and read-only, which every system keeps.
constexpr uint32_t kOldAttributes = kFileAttributeReadOnly | kFileAttributeHidden;

uint32_t AttributesOf(const std::u16string& path) {
  platform::FileFacts facts;
  EXPECT_EQ(platform::QueryFile(path, &facts), platform::kSuccess);
  return facts.attributes;
}

// What the system keeps of the attributes when a file is given them.
uint32_t KeptOf(const TempFolder& temp, uint32_t attributes) {
  const std::u16string probe = temp.Write("probe", "");
  platform::SetAttributes(probe, attributes);
  const uint32_t kept = AttributesOf(probe);
  platform::SetAttributes(probe, kFileAttributeNormal);
  platform::RemoveFile(probe);
  return kept;
}

std::vector<std::string> NamesIn(const TempFolder& temp) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Host())) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

// One file mounted over another, which can then be neither replaced nor removed.
class MountedOver {
 public:
  MountedOver(const std::string& file, const std::string& over)
      : over_(over), mounted_(Shell("mount --bind " + Quote(file) + " " + Quote(over)).ok()) {}
  MountedOver(const MountedOver&) = delete;
  ~MountedOver() {
    if (mounted_) Shell("umount " + Quote(over_));
  }

  bool mounted() const { return mounted_; }

 private:
  std::string over_;
  bool mounted_;
};

TEST(RestoreSettingsFile, TheNewFileTakesThePlaceOfTheOldAndIsHidden) {
  const TempFolder temp;
  const std::u16string path = temp.Path(kName);
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed);
    if (existed) {
      temp.Write(kName, kOld);
      platform::SetAttributes(path, kOldAttributes);
    }
    EXPECT_TRUE(ReplaceRestoreSettingsFile(path, temp.Path(), kNew));
    EXPECT_EQ(temp.Read(kName), kNew);
    EXPECT_EQ(AttributesOf(path), KeptOf(temp, kFileAttributeHidden));
    EXPECT_EQ(NamesIn(temp), std::vector<std::string>{kName});
  }
}

TEST(RestoreSettingsFile, WhenTheNewFileCannotTakeItsPlaceTheOldStaysAsItWas) {
  const TempFolder temp;
  const std::u16string path = temp.Write(kName, "");
  temp.Write("old", kOld);
  const MountedOver old(temp.Host("old"), temp.Host(kName));
  if (!old.mounted()) GTEST_SKIP() << "mounting a file needs the right to mount";
  platform::SetAttributes(path, kOldAttributes);
  const uint32_t before = AttributesOf(path);

  EXPECT_FALSE(ReplaceRestoreSettingsFile(path, temp.Path(), kNew));
  EXPECT_EQ(temp.Read(kName), kOld);
  EXPECT_EQ(AttributesOf(path), before);
  EXPECT_EQ(NamesIn(temp), (std::vector<std::string>{kName, "old"}));
}

}  // namespace
}  // namespace vorx::test
