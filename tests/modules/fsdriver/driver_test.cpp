/*
 * Checks the driver through the volume, entry and file interfaces, over an image held in memory.
 * Two made-up file systems supply the folder tree and say where file bytes lie on the medium, so
 * each test controls the layout exactly. A find function hands a file system to CreateDriver, and
 * the tests then walk the resulting volume by entry name. One file system covers extents, holes
 * and repeated folders; the other counts how often each folder is read, in a map that all its
 * instances share.
 */
#include "modules/fsdriver/driver.h"
#include "vorx/helpers.h"

#include <gtest/gtest.h>

#include <map>

#include "contracts/file_system/entry_children.h"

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
    // Only folder 1 has children. Folder 2 lists successfully as empty, so a failure on it comes
    // from the driver and not from here.
    if (folder.folder_id != 1) return true;
    children->push_back(Folder(u"first", 2));
    children->push_back(Folder(u"again", 2));
    children->push_back(Folder(u"..", 1));
    // The extents cover 4000 + 100 + 2048 = 6148 bytes, but the size ends the file at 4200, so
    // only 100 bytes of the last extent belong to it.
    children->push_back(File(u"a/b", 4200, {{1000, 4000}, {Extent::kHole, 100}, {3, 2048}}));
    // One byte more than the extents cover.
    children->push_back(File(u"short", 10, {{0, 9}}));
    children->push_back(File(u"sparse", 1 << 20, {{0, 100}, {Extent::kHole, 1 << 20}}));
    // Within its size the file claims 8193 recorded bytes, one more than an 8192-byte medium has,
    // though each extent fits by itself.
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
    // Byte 4096 for both block sizes (block 8 or block 2), which is inside the first extent, bytes
    // 1000 to 4999.
    access.SplitAt(4096 / block_size);
    const auto volume = OpenToy(access);
    const auto entry = FindEntry(*volume, "a_b");
    ASSERT_TRUE(entry);
    // The start, a place inside the first extent, its last byte, the middle of the hole, and the
    // end of the file, where an empty result is still a success.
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
  // Has the folder_id of "first", which was listed before it and may be listed again itself.
  EXPECT_EQ(FindEntry(*volume, "again")->GetFirstChild(&child), FSResult::ReadFailed);
  // Carries the root's own folder_id, so listing it would lead round in a circle.
  EXPECT_EQ(FindEntry(*volume, "_..")->GetFirstChild(&child), FSResult::ReadFailed);
  EXPECT_EQ(FindEntry(*volume, "short")->GetFirstChild(&child), FSResult::NotADirectory);
}

// Three folders of many files and a fourth that is the first again; it counts its listings.
class WideFileSystem final : public FileSystem {
 public:
  static constexpr int kFiles = 5000;

  explicit WideFileSystem(std::map<uint64_t, int>& reads) : reads_(reads) {}
  VorxFSVolumeType GetKind() const override { return VorxFSVolumeType::ISO9660; }
  std::u16string GetName() const override { return u"wide"; }
  VolumeProperties GetProperties() const override { return {}; }
  std::unique_ptr<Node> MakeRoot() override { return Folder(u"", 1); }

  bool ReadFolder(const Node& folder, NodeList* children) override {
    ++reads_[folder.folder_id];
    if (folder.folder_id == 1) {
      for (std::u16string name : {u"a", u"b", u"c"})
        children->push_back(Folder(name, 10 + name[0]));
      // The same id as "a": 10 + 97 = 107.
      children->push_back(Folder(u"twin", 10 + u'a'));
      return true;
    }
    for (int i = 0; i < kFiles; ++i) {
      children->push_back(std::make_unique<Node>());
      // Only ten different names for 5000 files, so each name occurs 500 times and every one of
      // them must still be counted.
      children->back()->name = folder.name + u"-" + std::u16string(1, u'0' + i % 10);
    }
    return true;
  }
  bool GetExtents(const Node&, std::vector<Extent>*) override { return true; }

 private:
  static std::unique_ptr<Node> Folder(std::u16string name, uint64_t id) {
    auto node = std::make_unique<Node>();
    node->name = std::move(name);
    node->is_folder = true;
    node->folder_id = id;
    return node;
  }

  std::map<uint64_t, int>& reads_;
};

// Outlives every volume, and the lambda in OpenWide can use it without a capture.
std::map<uint64_t, int> wide_reads;

VorxPtr<IVorxFileSystemVolume> OpenWide(IVorxFileSystemBlockAccess& access) {
  const auto find = [](const Medium&) {
    FileSystemList volumes;
    volumes.push_back(std::make_unique<WideFileSystem>(wide_reads));
    return volumes;
  };
  return VorxPtr<IVorxFileSystemVolume>(CreateDriver(access, 0, find)->GetVolume(0));
}

// Counts the children; a folder that cannot be listed counts as -1.
int CountChildren(IVorxFileSystemEntry& folder) {
  int count = 0;
  EntryChildren children(folder);
  for (; children.Get(); children.Next()) ++count;
  // The loop stops at the end of the list and at a failure alike; only the result tells them
  // apart, and a partial count is dropped.
  return children.GetResult() == FSResult::Ok ? count : -1;
}

// A volume that is only read lets go of the files of folders that nobody holds, and reads them
// again when they are asked for, while a folder is still listed in one place only.
TEST(FsDriver, FilesOfFoldersThatNobodyHoldsAreLetGo) {
  // The counts are global and would otherwise carry over from an earlier run in the same process.
  wide_reads.clear();
  MemoryBlockAccess access(std::string(8192, 0));
  const auto volume = OpenWide(access);
  for (int walk = 0; walk < 2; ++walk) {
    for (const char* folder : {"a", "b", "c"})
      EXPECT_EQ(CountChildren(*FindEntry(*volume, folder)), WideFileSystem::kFiles);
    // Refused in the second walk too, when the files of "a" have been let go in between.
    EXPECT_EQ(CountChildren(*FindEntry(*volume, "twin")), -1);
  }
  // Once for each walk. A listing of "twin" that reached ReadFolder would have raised this count
  // as well.
  EXPECT_EQ(wide_reads[10 + 'a'], 2);
  EXPECT_EQ(wide_reads[1], 1);  // it holds folders only

  // What is held stays, and a listing goes on where it was.
  const auto a = FindEntry(*volume, "a");
  IVorxFileSystemEntry* child = nullptr;
  ASSERT_EQ(a->GetFirstChild(&child), FSResult::Ok);
  // Lists 10000 other files while the listing of "a" stands at its first child.
  EXPECT_EQ(CountChildren(*FindEntry(*volume, "b")) + CountChildren(*FindEntry(*volume, "c")),
            2 * WideFileSystem::kFiles);
  int rest = 0;
  while (child) {
    ASSERT_EQ(a->GetNextChild(&child), FSResult::Ok);
    // The call that reaches the end succeeds with a null child, which is not counted; the first
    // child was taken before the loop, hence 4999.
    rest += child != nullptr;
  }
  EXPECT_EQ(rest, WideFileSystem::kFiles - 1);
  // Two walks and this listing: going on after "b" and "c" did not read "a" again.
  EXPECT_EQ(wide_reads[10 + 'a'], 3);
}

TEST(FsDriver, TrackThatDoesNotExistGivesNoDriver) {
  // The numbers on either side of track 0, which the other tests open.
  MemoryBlockAccess access(std::string(8192, 0));
  EXPECT_FALSE(CreateDriver(access, -1, ToyFileSystem::Find));
  EXPECT_FALSE(CreateDriver(access, 1, ToyFileSystem::Find));
}

}  // namespace
}  // namespace vorx::fsdriver
