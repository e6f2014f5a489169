// The command object on a floppy that mtools has filled and reads again.
#include <gtest/gtest.h>

#include <array>

#include "contracts/module_names.h"
#include "fsaccess/commands/file_system_commands.h"
#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_block_access.h"
#include "tests/support/volume_reader.h"

namespace vorx::test {
namespace {

using enum FSResult;

// Commands change the image in access_, and each test makes the same change to tree_, which is the
// expected result.
class CommandsTest : public testing::Test {
 protected:
  CommandsTest()
      : access_(MakeFloppy(), 512),
        driver_(kFatImportModule, access_),
        commands_(driver_.volume.get(), &access_) {}

  // Runs while access_ is being constructed, so it may use only members declared before it.
  std::string MakeFloppy() {
    WriteTree(temp_, "in", tree_);
    Run("mformat -C -f 1440 -v START -i floppy && mcopy -s -i floppy in/* ::");
    return temp_.Read("floppy");
  }

  // Changes into the temporary folder first, so the commands can use relative names.
  void Run(const std::string& command) { MustRun("cd " + Quote(temp_.Host()) + " && " + command); }

  // Checks the image without repairing it, then compares its files with tree_. Call it once a
  // test, as mkdir fails when out already exists.
  void ExpectFloppyHoldsTree() {
    temp_.Write("floppy", access_.bytes);
    WriteTree(temp_, "expected", tree_);
    Run("fsck.fat -n floppy && mkdir out && mcopy -s -i floppy '::*' out && diff -r expected out");
  }

  // temp_ and tree_ have to stay ahead of access_, because members are constructed in the order of
  // declaration and MakeFloppy reads both.
  const TempFolder temp_;
  FileMap tree_ = {{"A.TXT", "0123456789text, text"},
                   {"B.TXT", "old"},
                   {"DOS/A.TXT", "namesake"},
                   {"DOS/COMMAND.COM", RandomBytes(140'000)},
                   {"DOS/SUB/DEEP/X", "x"}};
  MemoryBlockAccess access_;
  MountedDriver driver_;
  CVorxFileSystemCmds commands_;
};

TEST_F(CommandsTest, PathsStartAtTheCurrentDirectory) {
  EXPECT_EQ(std::u16string(commands_.GetVolumeName()), u"START");
  EXPECT_EQ(commands_.GetFileSystemType(), VorxFSVolumeType::FAT);
  EXPECT_EQ(commands_.GetCapacity(), 1'474'560u);
  // Either slash separates names, a leading one is accepted, and case does not matter.
  for (const auto* path : {u"DOS/COMMAND.COM", u"dos\\command.com", u"/./dos/sub/../Command.com"}) {
    EXPECT_EQ(commands_.ReadWholeFile(path), tree_["DOS/COMMAND.COM"]);
  }
  // A path may neither climb above the root nor pass through a file, not even to come back with
  // "..".
  for (const auto* path : {u"", u"..", u"A.TXT\\X", u"A.TXT/..", u"DOS/NONE"}) {
    EXPECT_FALSE(commands_.FindEntry(path));
  }
  for (const auto* path : {u"..", u"A.TXT", u"DOS/NONE"}) {
    EXPECT_EQ(commands_.ChangeDirectory(path), OutOfRange);
  }
  EXPECT_EQ(commands_.ReadWholeFile(u"B.TXT"), "old");
  EXPECT_EQ(commands_.ChangeDirectory(u"dos"), Ok);
  EXPECT_EQ(commands_.ChangeDirectory(u"."), Ok);
  // The root has an A.TXT too, so the content tells which directory was searched.
  EXPECT_EQ(commands_.ReadWholeFile(u"A.TXT"), "namesake");
}

TEST_F(CommandsTest, TextIsFoundAndWrittenAsBytes) {
  // The text stands at 10 and 16 of the 20 bytes; a search from 11 skips the first.
  EXPECT_EQ(commands_.FindText("text", u"A.TXT", 4), 10);
  EXPECT_EQ(commands_.FindText("text", u"A.TXT", 11), 16);
  EXPECT_EQ(commands_.FindText("TEXT", u"A.TXT"), -1);
  // Cut to 32 bits this start would be 0, and the search would wrongly answer 10.
  EXPECT_EQ(commands_.FindText("text", u"A.TXT", 1ull << 32), -1);
  EXPECT_EQ(commands_.FindText("", u"A.TXT"), -1);

  std::array<uint8_t, 2> bytes;
  EXPECT_EQ(commands_.ReadBytes(u"A.TXT", 3, bytes), Ok);
  EXPECT_EQ(bytes, (std::array<uint8_t, 2>{'3', '4'}));
  // Only one byte is left at 19, and a partial read counts as a failure.
  EXPECT_EQ(commands_.ReadBytes(u"A.TXT", 19, bytes), ReadFailed);
  EXPECT_EQ(commands_.ReadBytes(u"A.TXT", 0, {}), OutOfRange);

  EXPECT_EQ(commands_.WriteText(u"A.TXT", 0, ""), OutOfRange);
  EXPECT_EQ(commands_.WriteText(u"A.TXT", -1, "x"), OutOfRange);
  EXPECT_EQ(commands_.WriteText(u"DOS", 0, "x"), OutOfRange);
  // Seven bytes at 16 end at 23, so the file grows by three bytes past its old end.
  EXPECT_EQ(commands_.WriteText(u"A.TXT", 16, "the end"), Ok);
  tree_["A.TXT"] = "0123456789text, the end";
  // Here the call leaves B.TXT in the directory but with no content.
  EXPECT_EQ(commands_.RunEntryObject(u"B.TXT"), Ok);
  tree_["B.TXT"] = "";
  ExpectFloppyHoldsTree();
}

TEST_F(CommandsTest, CopyingReplacesOnlyWhenAsked) {
  EXPECT_EQ(commands_.CopyFile(u"", u"C.TXT", false), NotSupported);
  EXPECT_EQ(commands_.CopyFile(u"NONE", u"B.TXT", true), ReadFailed);
  EXPECT_EQ(commands_.CopyFile(u"A.TXT", u"B.TXT", false), OutOfRange);
  // The target is a plain name in the current directory, so a separator is refused even when
  // replacing is allowed.
  EXPECT_EQ(commands_.CopyFile(u"A.TXT", u"DOS/A.TXT", true), OutOfRange) << "a path is no name";
  EXPECT_EQ(commands_.CopyFile(u"DOS/COMMAND.COM", u"B.TXT", true), Ok);
  tree_["B.TXT"] = tree_["DOS/COMMAND.COM"];
  EXPECT_EQ(commands_.WriteNewFile(u"An empty file", "", false), Ok);
  tree_["An empty file"] = "";
  ExpectFloppyHoldsTree();
}

TEST_F(CommandsTest, MovingReplacesTheEntryOfTheNewNameOnly) {
  EXPECT_EQ(commands_.MoveEntry(u"A.TXT", u"DOS", u"COMMAND.COM", false), OutOfRange);
  // A directory cannot move below itself, whatever the replace flag says.
  EXPECT_EQ(commands_.MoveEntry(u"DOS", u"DOS/SUB/DEEP", u"X", true), OutOfRange);
  // The replace flag must not delete the file when source and target are the same entry; the
  // rename below still needs it.
  EXPECT_EQ(commands_.MoveEntry(u"B.TXT", u".", u"B.TXT", true), Ok) << "onto itself";
  EXPECT_EQ(commands_.MoveEntry(u"A.TXT", u"DOS", u"COMMAND.COM", true), Ok);
  // The node leaves the map under its old key and its content is stored under the new one, which
  // also drops the old COMMAND.COM.
  tree_["DOS/COMMAND.COM"] = tree_.extract("A.TXT").mapped();
  // The name collides with the directory DOS, since case is ignored.
  EXPECT_EQ(commands_.Rename(u"B.TXT", u"dos"), OutOfRange);
  EXPECT_EQ(commands_.Rename(u"B.TXT", u"A long name"), Ok);
  tree_["A long name"] = tree_.extract("B.TXT").mapped();
  ExpectFloppyHoldsTree();
}

TEST_F(CommandsTest, DirectoriesComeAndGoButTheCurrentPathStays) {
  ASSERT_EQ(commands_.ChangeDirectory(u"DOS/SUB"), Ok);
  // From DOS/SUB these paths name the current directory itself or one above it; removing or
  // renaming one would break the current path.
  for (const auto* path : {u".", u"..", u"../..", u"../sub"}) {
    EXPECT_EQ(commands_.RemoveDirectoryTree(path), OutOfRange);
    EXPECT_EQ(commands_.Rename(path, u"OTHER"), OutOfRange);
  }
  // DEEP still holds X, so the plain removal refuses it.
  EXPECT_EQ(commands_.RemoveDirectory(u"DEEP"), OutOfRange);
  EXPECT_EQ(commands_.DeleteFile(u"DEEP"), OutOfRange);

  ASSERT_EQ(commands_.ChangeDirectory(u"../.."), Ok);
  for (const auto* name : {u"", u"..", u"dos"})
    EXPECT_EQ(commands_.MakeDirectory(name), OutOfRange);
  EXPECT_EQ(commands_.MakeDirectory(u"NEW"), Ok);
  EXPECT_EQ(commands_.MakeDirectory(u"GONE"), Ok);
  EXPECT_EQ(commands_.RemoveDirectory(u"GONE"), Ok);
  // This works now because the current directory is the root again, outside the removed tree.
  EXPECT_EQ(commands_.RemoveDirectoryTree(u"DOS"), Ok);
  EXPECT_EQ(commands_.DeleteFile(u"A.TXT"), Ok);
  // The trailing slash stands for an empty directory.
  tree_ = {{"B.TXT", "old"}, {"NEW/", ""}};
  ExpectFloppyHoldsTree();
}

TEST_F(CommandsTest, AFileShorterThanItsEntrySaysIsNotRead) {
  // A FAT directory entry starts with the 11 padded name bytes and keeps the file size in four
  // bytes at offset 28.
  constexpr size_t kSizeField = 28;
  access_.bytes.replace(access_.bytes.find("B       TXT") + kSizeField, 4, "\xFF\xFF\xFF\xFF");
  // A new driver is mounted after the change, so it reads the altered entry. The caller gets no
  // value at all, rather than the three bytes that exist.
  const MountedDriver damaged(kFatImportModule, access_);
  EXPECT_EQ(CVorxFileSystemCmds(damaged.volume.get(), nullptr).ReadWholeFile(u"B.TXT"),
            std::nullopt);
}

TEST_F(CommandsTest, AVolumeWithoutWriteExtensionsIsOnlyRead) {
  Run("xorriso -as mkisofs -o disc in");
  FileBlockAccess disc(temp_.Path("disc"));
  MountedDriver iso(kIsoDriverModule, disc);
  // The volume moves into commands, while disc is only pointed to and has to outlive it.
  CVorxFileSystemCmds commands(std::move(iso.volume), &disc);
  EXPECT_EQ(commands.ReadWholeFile(u"b.txt"), "old");
  EXPECT_EQ(commands.WriteText(u"B.TXT", 0, "x"), NotAvailable);
  EXPECT_EQ(commands.RunEntryObject(u"B.TXT"), NotAvailable);
  EXPECT_EQ(commands.MakeDirectory(u"NEW"), NotAvailable);
  EXPECT_EQ(commands.RemoveDirectoryTree(u"DOS"), NotAvailable);
  EXPECT_EQ(commands.MoveEntry(u"B.TXT", u"DOS", u"B.TXT", true), NotAvailable);
  // Copying answers differently from the other changes: the source can be read, and it is the
  // write that fails.
  EXPECT_EQ(commands.CopyFile(u"A.TXT", u"B.TXT", true), WriteFailed);
}

}  // namespace
}  // namespace vorx::test
