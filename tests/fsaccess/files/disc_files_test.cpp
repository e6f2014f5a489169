/*
 * Checks three ways to read a file over trees held in memory: by path through a disc reader, as a
 * PFile over one entry, and as a file handle over a PFile. Medium and Volume put the driver
 * interfaces in front of a MemoryFileSystem, so the reader goes from medium to volume to root
 * entry. The digit files hold their own offsets as text, so a wrong position shows up as wrong
 * digits.
 */
#include <gtest/gtest.h>

#include "foundation/files/mem_pfile.h"
#include "fsaccess/files/cd_reader.h"
#include "fsaccess/files/entry_pfile.h"
#include "fsaccess/files/pfile_handle.h"
#include "tests/support/memory_file_system.h"

namespace vorx::test {
namespace {

template <typename Interface, typename Extension>
struct WithoutExtensions : VorxImplements<Interface> {
  int32_t GetExtensionCount() override { return 0; }
  Extension* GetExtension(int32_t) override { return nullptr; }
  Extension* FindExtension(VorxFSExtensionsType) override { return nullptr; }
};

struct Volume : WithoutExtensions<IVorxFileSystemVolume, IVorxFileSystemVolumeExtension> {
  explicit Volume(MemoryNode& node) : root(node) {}
  VorxFSVolumeType GetType() override { return VorxFSVolumeType::UDF; }
  const char16_t* GetName() override { return nullptr; }
  IVorxFileSystemEntry* GetRootEntry() override { return new MemoryEntry(root); }
  // Borrowed from the MemoryFileSystem, which must outlive the volume.
  MemoryNode& root;
};

// Its first volume cannot be read.
struct Medium : WithoutExtensions<IVorxMediumDriver, IVorxFileSystemMediumExtension> {
  int32_t GetVolumeCount() override { return 2; }
  IVorxFileSystemVolume* GetVolume(int32_t index) override {
    return index == 1 ? new Volume(disc.root()) : nullptr;
  }
  MemoryFileSystem disc;
};

std::string Read(PFile& file, uint32_t count) {
  std::string text(count, '?');
  // `count` goes in as the size wanted and comes back as the size read, so a short read gives a
  // short text.
  if (file.Read(text.data(), count, &count) != kFileOk) return "failed";
  return text.substr(0, count);
}

TEST(DiscReader, OpensFilesByPathAndListsEachFolderOnce) {
  Medium medium;
  MemoryFileSystem& disc = medium.disc;
  MemoryNode& docs = disc.AddFolder(disc.root(), u"Docs");
  disc.AddFile(docs, u"readme", "lower");
  disc.AddFile(docs, u"README", "upper");
  disc.AddFile(disc.AddFolder(disc.root(), u"Other"), u"readme", "other");

  CVorxFileSystemCDReader reader(medium);
  // Index 1 has the id 2; the unreadable volume and the index past the end both give -1.
  // OpenVolumeFile below takes the index, not the id.
  EXPECT_EQ(std::tuple(reader.GetVolumeId(0), reader.GetVolumeId(1), reader.GetVolumeId(2)),
            std::tuple(-1, 2, -1));
  // A name in the exact case wins, so README finds "upper" although readme was added first. Readme
  // fits neither exactly and gets the first one added.
  const std::pair<std::u16string_view, std::string> cases[] = {
      {u"\\Docs\\README", "upper"}, {u"docs\\readme", "lower"},
      {u"DOCS\\Readme", "lower"},   {u"Docs", "none"},
      {u"Docs\\readme\\x", "none"}, {u"Docs\\missing", "none"},
      {u"Other\\readme", "other"},  {u"", "none"},
  };
  for (const auto& [path, expected] : cases) {
    const std::unique_ptr<PFile> file = reader.OpenVolumeFile(1, path);
    EXPECT_EQ(file ? Read(*file, 10) : "none", expected);
  }
  // Five of the paths above lead through Docs, yet it was listed once, so the reader must keep its
  // listing.
  EXPECT_EQ(docs.listings, 1);
  EXPECT_EQ(reader.OpenVolumeFile(0, u"Docs\\readme"), nullptr);
}

TEST(EntryFile, ReadsAndSeeksAFileButNotAFolder) {
  MemoryFileSystem disc;
  MemoryEntry entry(disc.AddFile(disc.root(), u"digits", "0123456789"));
  CVorxFileSystemEntryPFile file(&entry);
  EXPECT_EQ(file.GetLength(), 10);
  EXPECT_EQ(file.Seek(SeekOrigin::End, -4), kFileOk);
  EXPECT_EQ(file.Seek(SeekOrigin::Current, 1), kFileOk);
  // The failed seek leaves the position at 10 - 4 + 1 = 7, where the next read starts.
  EXPECT_EQ(file.Seek(SeekOrigin::Start, -1), kFileFailed);
  EXPECT_EQ(Read(file, 10), "789");
  // A clone starts at 0, wherever the original stands.
  EXPECT_EQ(Read(*file.Clone(), 2), "01");
  // Closing does not end the file's use: the next read starts again from 0.
  file.Close();
  EXPECT_EQ(Read(file, 2), "01");

  MemoryEntry root(disc.root());
  CVorxFileSystemEntryPFile folder(&root);
  EXPECT_EQ(folder.GetError(), kFileFailed);
  EXPECT_EQ(Read(folder, 1), "failed");
}

TEST(FileHandle, TellsEachFailureOnce) {
  CPFileVorxFileSystemFileHandle handle(std::make_unique<CMemPFile>("0123456789", 10));
  // One byte more than is read, so that the text stays terminated.
  char text[3] = {};
  EXPECT_EQ(handle.Seek(-4, FSSeekOrigin::End), 6);
  EXPECT_EQ(handle.Seek(1, FSSeekOrigin::Current), 7);
  EXPECT_EQ(handle.Read(text, 2), 2);
  EXPECT_STREQ(text, "78");

  EXPECT_EQ(handle.Seek(-1, FSSeekOrigin::Start), -1);
  EXPECT_EQ(handle.TakeError(), FSResult::OutOfRange);
  EXPECT_EQ(handle.Read(nullptr, 1), -1);
  EXPECT_EQ(handle.TakeError(), FSResult::ReadFailed);
  // Taking an error clears it.
  EXPECT_EQ(handle.TakeError(), FSResult::Ok);
}

}  // namespace
}  // namespace vorx::test
