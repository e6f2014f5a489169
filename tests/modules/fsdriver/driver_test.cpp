#include "modules/fsdriver/driver.h"
#include "vorx/helpers.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "tests/support/test_block_access.h"
#include "tests/support/volume_reader.h"

namespace vorx::fsdriver {
namespace {

using namespace test;

struct ToyNode : Node {
  std::vector<Extent> extents;
};

// The root holds the same folder twice, a name that climbs out of it, and two files.
class ToyFileSystem final : public FileSystem {
 public:
  VorxFSVolumeType GetKind() const override { return VorxFSVolumeType::FAT; }
  std::u16string GetName() const override { return u"toy"; }
  VolumeProperties GetProperties() const override { return {}; }
  std::unique_ptr<Node> MakeRoot() override { return Folder(u"", 1); }

  bool ReadFolder(const Node& folder, NodeList* children) override {
    if (folder.folder_id != 1) return true;
    children->push_back(Folder(u"first", 2));
    children->push_back(Folder(u"again", 2));
    children->push_back(Folder(u"..", 1));
    children->push_back(File(u"a/b", 4200, {{1000, 4000}, {Extent::kHole, 100}, {3, 2048}}));
    children->push_back(File(u"short", 10, {{0, 9}}));
    children->push_back(File(u"sparse", 1 << 20, {{0, 100}, {Extent::kHole, 1 << 20}}));
    children->push_back(File(u"repeated", 8193, {{0, 8192}, {0, 8192}}));
    return true;
  }

  bool GetExtents(const Node& file, std::vector<Extent>* extents) override {
    *extents = static_cast<const ToyNode&>(file).extents;
    return true;
  }

  static FileSystemList Find(const Medium&) {
    FileSystemList volumes;
    volumes.push_back(std::make_unique<ToyFileSystem>());
    return volumes;
  }

 private:
  static std::unique_ptr<ToyNode> File(std::u16string name, uint64_t size,
                                       std::vector<Extent> extents) {
    auto node = std::make_unique<ToyNode>();
    node->name = std::move(name);
    node->size = size;
    node->extents = std::move(extents);
    return node;
  }
  static std::unique_ptr<ToyNode> Folder(std::u16string name, uint64_t id) {
    auto node = File(std::move(name), 0, {});
    node->is_folder = true;
    node->folder_id = id;
    return node;
  }
};

VorxPtr<IVorxFileSystemVolume> OpenToy(IVorxFileSystemBlockAccess& access) {
  return VorxPtr<IVorxFileSystemVolume>(CreateDriver(access, 0, ToyFileSystem::Find)->GetVolume(0));
}

TEST(FsDriver, FileIsReadAcrossBlocksTracksAndHoles) {
  const std::string image = RandomBytes(8192);
  const std::string file = image.substr(1000, 4000) + std::string(100, 0) + image.substr(3, 100);
  for (uint32_t block_size : {512, 2048}) {
    MemoryBlockAccess access(image, block_size);
    access.SplitAt(4096 / block_size);
    const auto volume = OpenToy(access);
    const auto entry = FindEntry(*volume, "a_b");
    ASSERT_TRUE(entry);
    for (size_t offset : {0, 24, 3999, 4050, 4200}) {
      EXPECT_EQ(ReadEntry(*entry, offset), file.substr(offset));
    }
    EXPECT_EQ(ReadEntry(*entry, 4201), std::nullopt);
    EXPECT_EQ(ReadEntry(*FindEntry(*volume, "short")), std::nullopt);
  }
}

// A medium of 8 KiB holds a sparse file of 1 MiB, but no file with more than 8 KiB of data.
TEST(FsDriver, FileRecordsNoMoreBytesThanTheMediumHolds) {
  const std::string image = RandomBytes(8192);
  MemoryBlockAccess access(image);
  const auto volume = OpenToy(access);
  EXPECT_EQ(ReadEntry(*FindEntry(*volume, "sparse")),
            image.substr(0, 100) + std::string((1 << 20) - 100, 0));
  IVorxFileSystemFileHandle* handle = nullptr;
  EXPECT_EQ(FindEntry(*volume, "repeated")->OpenFile(&handle), FSResult::ReadFailed);
  EXPECT_EQ(ReadEntry(*FindEntry(*volume, "repeated")), std::nullopt);
}

TEST(FsDriver, FolderIsListedInOnePlaceOnly) {
  MemoryBlockAccess access(std::string(8192, 0));
  const auto volume = OpenToy(access);
  IVorxFileSystemEntry* child = nullptr;
  EXPECT_EQ(FindEntry(*volume, "first")->GetFirstChild(&child), FSResult::Ok);
  EXPECT_EQ(FindEntry(*volume, "first")->GetFirstChild(&child), FSResult::Ok);
  EXPECT_EQ(FindEntry(*volume, "again")->GetFirstChild(&child), FSResult::ReadFailed);
  EXPECT_EQ(FindEntry(*volume, "_..")->GetFirstChild(&child), FSResult::ReadFailed);
  EXPECT_EQ(FindEntry(*volume, "short")->GetFirstChild(&child), FSResult::NotADirectory);
}

TEST(FsDriver, TrackThatDoesNotExistGivesNoDriver) {
  MemoryBlockAccess access(std::string(8192, 0));
  EXPECT_FALSE(CreateDriver(access, -1, ToyFileSystem::Find));
  EXPECT_FALSE(CreateDriver(access, 1, ToyFileSystem::Find));
}

}  // namespace
}  // namespace vorx::fsdriver
