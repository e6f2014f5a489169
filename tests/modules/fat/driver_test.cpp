#include <gtest/gtest.h>

#include <random>

#include "contracts/module_names.h"
#include "platform/unicode.h"
#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/test_block_access.h"
#include "tests/support/volume_reader.h"
#include "vorx/helpers.h"
#include "vorx/volume_extensions.h"

namespace vorx::test {
namespace {

class FatDriver : public testing::Test {
 protected:
  std::string Run(const std::string& command) {
    return MustRun("cd " + Quote(temp.Host()) + " && PATH=$PATH:/sbin && " + command);
  }
  void Format(const std::string& options) {
    mounted.reset();
    access.reset();
    Run("rm -f a.img && mkfs.fat -C -n 'MY DISK' a.img " + options);
  }
  IVorxFileSystemVolume& Mount(uint32_t block_size = 512) {
    mounted.reset();
    access.emplace(temp.Path("a.img"), block_size, platform::FileAccess::ReadWrite);
    if (!mounted.emplace(kFatImportModule, *access)) throw std::runtime_error("no volume");
    return *mounted->volume;
  }

  // The write extension of an entry, which stays alive until the next call but one.
  IVorxFSExtWrite& Writer(const std::string& path) {
    held[0] = std::exchange(held[1], FindEntry(*mounted->volume, path));
    return *FindExtensionOf<IVorxFSExtWrite>(*held[1]);
  }
  FSResult Create(const std::string& folder, const std::string& name, bool is_folder = false) {
    const VorxPtr<IVorxFSVolumeExtEntryTemplates> templates(
        FindExtensionOf<IVorxFSVolumeExtEntryTemplates>(*mounted->volume));
    const VorxPtr<IVorxFSEntryTemplate> attributes(templates->CreateTemplate(0));
    const auto create =
        is_folder ? &IVorxFSExtWrite::CreateDirectoryEntry : &IVorxFSExtWrite::CreateFileEntry;
    IVorxFileSystemEntry* entry = nullptr;
    const FSResult result =
        (Writer(folder).*create)(FromUtf8(name).c_str(), attributes.get(), &entry);
    const VorxPtr<IVorxFileSystemEntry> owner(entry);
    return result;
  }
  bool Write(const std::string& path, int64_t offset, const std::string& bytes) {
    IVorxFSFileWriter* opened = nullptr;
    Writer(path).OpenForWriting(&opened);
    const VorxPtr<IVorxFSFileWriter> writer(opened);
    return writer->Seek(offset, FSSeekOrigin::Start) == offset &&
           writer->Write(bytes.data(), bytes.size()) == std::ssize(bytes);
  }
  FSResult Move(const std::string& path, const std::string& folder, const char16_t* name) {
    const auto entry = FindEntry(*mounted->volume, path);
    return FindExtensionOf<IVorxFSExtMove>(*entry)->MoveTo(&Writer(folder), name);
  }

  // Asks the outside tools, and the driver both as it is and freshly mounted.
  void ExpectContent(const FileMap& tree) {
    EXPECT_TRUE(ReadTree(*mounted->volume) == tree);
    held = {};
    Run("rm -rf in out && mkdir in out && fsck.fat -n a.img && mcopy -s -i a.img :: out");
    WriteTree(temp, "in", tree);
    Run("diff -r in out");
    EXPECT_TRUE(ReadTree(Mount()) == tree);
  }

  TempFolder temp;
  std::optional<FileBlockAccess> access;
  std::optional<MountedDriver> mounted;
  std::array<VorxPtr<IVorxFileSystemEntry>, 2> held;
};

constexpr const char* kFormats[] = {"1440", "-F 16 -s 1 4000", "-F 32 -s 1 40000",
                                    "-S 2048 -F 16 -s 2 20000"};

TEST_F(FatDriver, ReadsWhatMtoolsWrote) {
  const FileMap tree = SampleTree(255);
  WriteTree(temp, "in", tree);
  temp.Write("gap", RandomBytes(5000));
  Run("touch -d '2020-07-01 12:34:56 UTC' in/README");
  uint32_t block_size = 512;
  for (const char* format : kFormats) {
    Format(format);
    // The freed clusters make a later file fragmented.
    Run("mcopy -i a.img gap in/README :: && mdel -i a.img ::gap && mcopy -o -s -m -i a.img in/* "
        "::");
    IVorxFileSystemVolume& volume = Mount(block_size ^= 512 ^ 2048);
    EXPECT_TRUE(ReadTree(volume) == tree) << format;
    EXPECT_EQ(std::u16string(volume.GetName()), u"MY DISK");
    VorxFSTime t;
    ASSERT_EQ(FindEntry(volume, "README")->GetModificationTime(&t), FSResult::Ok);
    EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour - t.zone_hours, t.minute, t.second}),
              (std::array{2020, 7, 1, 12, 34, 56}));
  }
}

TEST_F(FatDriver, RandomChangesLeaveASoundVolume) {
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    Format(format);
    Mount(2048);
    ASSERT_EQ(Create("", "a folder", true), FSResult::Ok);
    FileMap model = {{"a folder/", ""}};
    std::mt19937 random(1);
    for (int step = 0; step < 300; ++step) {
      const std::string folder = random() % 2 ? "a folder" : "";
      const std::string name =
          std::string(random() % 3 * 14, 'n') + "F" + std::to_string(random() % 9);
      const std::string path = folder + (folder.empty() ? "" : "/") + name;
      const auto other = std::next(model.begin(), random() % model.size());
      if (!model.contains(path) && other->first != "a folder/" && random() % 3 == 0) {
        ASSERT_EQ(Move(other->first, folder, FromUtf8(name).c_str()), FSResult::Ok);
        model[path] = model.extract(other).mapped();
      } else if (!model.contains(path)) {
        ASSERT_EQ(Create(folder, name), FSResult::Ok);
        model[path];
      } else if (random() % 4 == 0) {
        ASSERT_EQ(Writer(path).Delete(), FSResult::Ok);
        model.erase(path);
      } else {
        const size_t offset = random() % (model[path].size() + 1);
        const std::string bytes = RandomBytes(1 + random() % 9000, step);
        ASSERT_TRUE(Write(path, offset, bytes));
        model[path].replace(offset, bytes.size(), bytes);
      }
    }
    ExpectContent(model);
  }
}

TEST_F(FatDriver, MovesFoldersRenamesAndTruncates) {
  Format("-F 32 -s 1 40000");
  temp.Write("file", RandomBytes(5000));
  Run("mmd -i a.img ::A ::A/B ::C && mcopy -i a.img file ::A/B/FILE");
  Mount();
  EXPECT_EQ(Move("A/B", "", u"now at the top"), FSResult::Ok);
  EXPECT_EQ(Move("C", "now at the top", u"C"), FSResult::Ok);
  EXPECT_EQ(Writer("now at the top/FILE").Rename(u"File"), FSResult::Ok);
  EXPECT_EQ(Writer("A").Delete(), FSResult::Ok);
  IVorxFSFileResizer* resizer = nullptr;
  ASSERT_EQ(Writer("now at the top/File").AcquireObject(&resizer), FSResult::Ok);
  EXPECT_EQ(VorxPtr<IVorxFSFileResizer>(resizer)->Truncate(), FSResult::Ok);
  ExpectContent({{"now at the top/", ""}, {"now at the top/C/", ""}, {"now at the top/File", ""}});
}

TEST_F(FatDriver, RefusedChangesChangeNothing) {
  Format("-r 16 360");
  Mount();
  FileMap model = {{"long name.txt", "kept"}};
  ASSERT_EQ(Create("", "long name.txt"), FSResult::Ok);
  ASSERT_TRUE(Write("long name.txt", 0, "kept"));
  for (const char* name : {"LONG NAME.TXT", "longna~1.txt", "a:b", "dot.", "..", ""}) {
    EXPECT_NE(Create("", name), FSResult::Ok) << name;
  }
  EXPECT_FALSE(Write("long name.txt", 2, RandomBytes(360 * 1024)));
  for (int i = 0; i < 13; ++i) {
    ASSERT_EQ(Create("", std::to_string(i)), FSResult::Ok);
    model[std::to_string(i)];
  }
  EXPECT_EQ(Create("", "FULL", true), FSResult::WriteFailed);
  ExpectContent(model);
}

TEST_F(FatDriver, DamageGivesErrors) {
  Format("-F 16 -s 1 -R 1 4000");
  temp.Write("file", RandomBytes(4 * 512));
  Run("mmd -i a.img ::DIR && mcopy -i a.img file ::DIR/FILE");
  const std::string image = temp.Read("a.img");
  // The folder has cluster 2 and the file 3 to 6.
  const auto table_entry = [](size_t cluster) { return 512 + 2 * cluster; };
  const size_t first_cluster_of_folder = image.find("DIR        ") + 26;
  const size_t content_of_folder = image.find(".          ");
  const std::pair<size_t, std::string> damages[] = {
      {table_entry(2), {2, 0}},    {table_entry(4), {3, 0}},     {table_entry(4), "\xFF\xFF"},
      {table_entry(4), {0, 0}},    {table_entry(4), "\xF7\xFF"}, {first_cluster_of_folder, {0, 0}},
      {content_of_folder, {0, 0}},
  };
  for (const auto& [offset, bytes] : damages) {
    MemoryBlockAccess damaged(std::string(image).replace(offset, 2, bytes), 512);
    EXPECT_EQ(ReadTree(*MountedDriver(kFatImportModule, damaged).volume), std::nullopt) << offset;
  }
  MemoryBlockAccess cut(image.substr(0, image.find(temp.Read("file")) + 512), 512);
  EXPECT_EQ(ReadTree(*MountedDriver(kFatImportModule, cut).volume), std::nullopt);
  MemoryBlockAccess noise(RandomBytes(4096), 512);
  EXPECT_FALSE(MountedDriver(kFatImportModule, noise));
}

}  // namespace
}  // namespace vorx::test
