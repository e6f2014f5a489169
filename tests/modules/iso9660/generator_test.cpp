/*
 * Writes images from a compilation built in memory and has outside programs judge them: xorriso,
 * bsdtar, 7zz, isoinfo and isovfy. The generator returns an empty string on success and otherwise
 * a message, whose wording the tests for refused input look into. It also stores the block of each
 * placed file in its item, so tests hold references to items and compare or change them between
 * runs. The compilation lasts for the whole test, and a second run sees whatever the first left in
 * it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "contracts/module_names.h"
#include "foundation/bytes/byte_view.h"
#include "foundation/files/mem_pfile.h"
#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/text_assertions.h"

namespace vorx::test {
namespace {

constexpr uint32_t kBlock = 2048;

class IsoGenerator : public testing::Test {
 protected:
  std::string Generate(uint32_t session_start = 0) {
    // The qualification is needed because this method hides the free function of the same name.
    return test::Generate(kIsoGeneratorModule, compilation, temp.Path("a.iso"), session_start);
  }
  std::string Run(const std::string& command) {
    return MustRun("cd " + Quote(temp.Host()) + " && " + command);
  }
  // The same tree goes into the compilation and into the folder "in", with which ExpectExtracted
  // compares the result.
  void AddSample(size_t longest_name) {
    AddTree(compilation, SampleTree(longest_name));
    WriteTree(temp, "in", SampleTree(longest_name));
  }
  // The command must extract into "out". Write permission is restored before the removal, since
  // folders extracted as read-only could not be emptied. Removing "out" lets a test call this
  // several times; a difference stops the chain and fails the run.
  void ExpectExtracted(const std::string& command) {
    Run("mkdir out && " + command + " && chmod -R u+w out && diff -r in out && rm -r out");
  }
  void MakeBootable(uint8_t media_type, const std::string& image) {
    // A validation entry with its checksum, and an initial entry that loads four sectors.
    compilation.boot_entry = BootEntry{1};
    // The first two bytes are the checksum, which makes the sixteen-bit words of the validation
    // entry add up to zero: 0x0001 + 0x55AA + 0xAA55 = 0x10000. The initial entry begins at byte
    // 32 with 0x88, the mark for bootable, and has its media type behind it and its sector count
    // at byte 38.
    std::ranges::copy(std::array<uint8_t, 6>{0xAA, 0x55, 0x55, 0xAA, 0x88, media_type},
                      &(*compilation.boot_entry)[28]);
    (*compilation.boot_entry)[38] = 4;
    SetBootImage(image);
  }
  void SetBootImage(const std::string& image) {
    compilation.boot_image = std::make_unique<CMemPFile>(image.data(), image.size());
  }

  TempFolder temp;
  MemoryCompilation compilation;
};

// The osirrox switch is needed because xorriso by default refuses to copy files out of an image.
constexpr char kXorriso[] = "xorriso -osirrox on -indev a.iso -extract / out";
constexpr char kBsdtar[] = "bsdtar -xf a.iso -C out";

// Rock Ridge relocates whatever the caller allows, so that the ISO 9660 tree keeps its eight
// levels.
TEST_F(IsoGenerator, RockRidgeTreeComesBackRelocated) {
  compilation.rock_ridge = true;
  AddSample(250);
  // Both rounds expect the same relocation, so the setting must make no difference with Rock
  // Ridge. Version numbers are switched along with it and must not show in the extracted names.
  for (bool deep_folders : {true, false}) {
    SCOPED_TRACE(deep_folders);
    compilation.deep_folders = compilation.versions = deep_folders;
    ASSERT_EQ(Generate(), "");
    ExpectExtracted(kXorriso);
    ExpectExtracted(kBsdtar);
    EXPECT_TRUE(Mentions(Run("isovfy -i a.iso"), {"No errors found"}));
    // Without -R, isoinfo lists the plain ISO 9660 tree, where the deep path must be gone. A count
    // of 0 makes grep report failure, which "|| true" keeps from failing the run.
    EXPECT_EQ(Run("isoinfo -f -i a.iso | grep -c /1/2/3/4/5/6/7/8/9 || true"), "0\n");
    EXPECT_TRUE(Mentions(Run("isoinfo -f -i a.iso"), {"/RR_MOVED/1"}));
  }
}

TEST_F(IsoGenerator, RockRidgeRootHasTheModeOfTheOtherFolders) {
  compilation.rock_ridge = true;
  compilation.AddFile("folder/file", "x");
  ASSERT_EQ(Generate(), "");
  EXPECT_EQ(Run("xorriso -indev a.iso -lsdl / /folder 2>/dev/null | cut -c1-10 | xargs"),
            "drwxrwxrwx drwxrwxrwx\n");
}

// Only the names that collide are changed, in the directory that the writing reads back too.
TEST_F(IsoGenerator, RockRidgeNamesThatCollideAreNumbered) {
  compilation.rock_ridge = true;
  // The items have different paths but get the same name afterwards, which makes them collide
  // within one folder.
  compilation.AddFile("folder/one", "1").name = u"same";
  compilation.AddFile("folder/two", "2").name = u"same";
  compilation.AddFile("folder/three", "3");
  ASSERT_EQ(Generate(), "");
  Run("mkdir out && " + std::string(kXorriso));
  EXPECT_EQ(Run("ls out/folder"), "same\nsame_1\nthree\n");
  // Which of the two files gets the number is left open: the contents are split into single
  // characters and sorted, so either order passes.
  EXPECT_EQ(Run("cd out/folder && cat same same_1 | fold -w1 | sort"), "1\n2\n");
}

TEST_F(IsoGenerator, JolietTreeComesBack) {
  compilation.longest_name = 101;
  AddSample(101);
  // Past the 240 bytes of a path that Joliet names, as Windows reads them.
  const std::string deep = "in/" + std::string(100, 'j') + "/" + std::string(100, 'k') + "/file";
  // The path has 206 characters, which are 412 bytes in the two-byte characters of Joliet. The
  // prefix "in/" belongs to the comparison folder only and is cut off here.
  compilation.AddFile(deep.substr(3), "deep");
  temp.Write(deep, "deep");
  ASSERT_EQ(Generate(), "");
  ExpectExtracted("7zz x -oout a.iso");
  ExpectExtracted(kBsdtar);
}

TEST_F(IsoGenerator, EnhancedTreeComesBack) {
  compilation.longest_name = 207;
  // With Joliet off, the enhanced descriptor is the one in block 17, on which the patch below
  // relies.
  compilation.supplementary.joliet = false;
  compilation.supplementary.enhanced = true;
  AddSample(207);
  ASSERT_EQ(Generate(), "");
  EXPECT_TRUE(Mentions(Run("isoinfo -d -i a.iso"), {"ISO 9660:1999"}));
  // No judge follows an enhanced descriptor, so it is passed off as the primary one.
  std::string image = temp.Read("a.iso");
  // The type, the version and the file structure version become those of a primary descriptor. The
  // changed block is then copied over block 16, so a reader that knows only primary descriptors
  // walks the enhanced tree.
  image[17 * kBlock] = image[17 * kBlock + 6] = image[17 * kBlock + 881] = 1;
  temp.Write("a.iso", image.replace(16 * kBlock, kBlock, image, 17 * kBlock, kBlock));
  ExpectExtracted("7zz x -oout a.iso");
}

TEST_F(IsoGenerator, RecordsAndPathTablesAreInTheStandardsOrder) {
  compilation.versions = true;
  for (const char* name : {"B/Z/F", "A/Y/F", "A1", "A.B", "A.B1", "A_", "A0.A"}) {
    compilation.AddFile(name, "x");
  }
  compilation.AddFile("same name", "1");
  // Both names turn into SAME_NAME, as the space and the plus are replaced alike. The second gives
  // up its last two characters for the number and keeps its length of nine.
  compilation.AddFile("same+name", "2");
  ASSERT_EQ(Generate(), "");
  // The name and the extension are compared apart from the version. A comparison of whole strings
  // would put A.B1;1 before A.B;1, because '1' sorts before ';'. The grep leaves only the entries
  // of the root.
  EXPECT_EQ(Run("isoinfo -f -i a.iso | grep -v '/.*/' | xargs"),
            "/A /A.B;1 /A.B1;1 /A0.A;1 /A1.;1 /A_.;1 /B /SAME_NAME.;1 /SAME_NA_1.;1\n");
  // The path table is sorted by level, then by parent number, then by name. Y comes before Z
  // because its parent A is directory 2 and B is directory 3, although B was added first.
  EXPECT_EQ(Run("isoinfo -p -i a.iso | awk 'NR > 2 { print $2, $4 }' | xargs"),
            "1 A 1 B 2 Y 3 Z\n");
}

TEST_F(IsoGenerator, DescriptorsCarryTextsAndTimes) {
  compilation.primary.texts.publisher = "PUBLISHER";
  compilation.supplementary.texts.volume = u"Sixteen letters and more";
  compilation.AddFile("file", "x");
  compilation.AddFile("secret", "x").hidden = true;
  ASSERT_EQ(Generate(), "");
  const std::string blocks = std::to_string(temp.Read("a.iso").size() / kBlock);
  EXPECT_TRUE(
      Mentions(Run("isoinfo -d -i a.iso"), {"Volume id: TEST\n", "Publisher id: PUBLISHER\n",
                                            "Volume size is: " + blocks + "\n", "UCS level 3"}));
  EXPECT_TRUE(Mentions(Run("TZ=UTC 7zz l a.iso"),
                       {"Created = 2021-03-04 05:06:08", "2021-03-04 05:06:08 ..... 1 1 file"}));
  // Skipping 4357 units of 8 bytes leads to byte 34856, which is 17 * 2048 + 40, the volume name
  // in the Joliet descriptor. Its 32 bytes hold sixteen two-byte characters, so the longer name is
  // cut there.
  EXPECT_EQ(Run("dd if=a.iso bs=8 skip=4357 count=4 status=none | iconv -f UTF-16BE"),
            "Sixteen letters ");
  // The 01 is the flag byte of the record, with the hidden bit set.
  EXPECT_TRUE(Mentions(Run("isoinfo -l -i a.iso"), {" 01] SECRET"}));
}

TEST_F(IsoGenerator, FilesFollowTheListWithoutGapsAroundFixedOnes) {
  const MemoryItem& first = compilation.AddFile("z", RandomBytes(2049));
  compilation.AddFile("empty", "");
  const MemoryItem& second = compilation.AddFile("dir/a", "second");
  const MemoryItem& third = compilation.AddFile("m", RandomBytes(100 * kBlock));
  MemoryItem& fixed = compilation.AddFile("fixed", "fixed");
  fixed.kind = EntryKind::Fixed;
  fixed.start_block = 100;
  compilation.AddFile("pinned", "pinned").fixed_block = 400;
  const MemoryItem& last = compilation.AddFile("last", "last");
  ASSERT_EQ(Generate(), "");
  // 2049 bytes take two blocks, and the empty file between takes none.
  EXPECT_EQ(second.start_block, first.start_block + 2);
  // The 100 blocks of this file don't fit between the descriptors and the fixed file at block 100,
  // so it goes behind that file in one piece.
  EXPECT_EQ(third.start_block, 101u);
  // A pinned file moves the place at which the list goes on: "last" follows it at 401, although
  // blocks are free after the third file ends at 200.
  EXPECT_EQ(last.start_block, 401u);
  EXPECT_EQ(temp.Read("a.iso").substr(100 * kBlock, 5), "fixed");
  EXPECT_EQ(Run("bsdtar -xOf a.iso dir/a fixed pinned last"), "secondfixedpinnedlast");

  // Block 400 is already held by the pinned file, and block 17 by a descriptor; either clash must
  // be reported.
  fixed.start_block = 400;
  EXPECT_TRUE(Mentions(Generate(), {"block 400"}));
  fixed.start_block = 17;
  EXPECT_TRUE(Mentions(Generate(), {"volume descriptors"}));
}

TEST_F(IsoGenerator, LaterSessionPointsAtImportedData) {
  compilation.rock_ridge = true;
  MemoryItem& old = compilation.AddFile("old", "old data");
  ASSERT_EQ(Generate(), "");
  const uint32_t old_block = old.start_block;
  // As an imported item the file keeps its block and loses its source, so the second session can
  // only point at the data written by the first.
  old.kind = EntryKind::Imported;
  old.open = nullptr;
  compilation.AddFile("dir/new", ", new data");
  ASSERT_EQ(Generate(1000), "");
  EXPECT_EQ(old.start_block, old_block);
  Run("xorriso -osirrox on -load sbsector 1000 -indev a.iso -extract / out");
  EXPECT_EQ(Run("cat out/old out/dir/new"), "old data, new data");

  // A session that starts at block 0 has nothing before it, so an imported file cannot exist there
  // and is named in the message.
  EXPECT_TRUE(Mentions(Generate(0), {"/old", "not on this disc"}));
}

TEST_F(IsoGenerator, FileAbove4GiBTakesSeveralExtents) {
  // The bytes begin a little before the end of the first extent.
  const std::string end = RandomBytes(10'000);
  compilation.rock_ridge = true;
  const MemoryItem& big = compilation.AddHugeFile("big", end);
  compilation.AddFile("tail", "tail");
  ASSERT_EQ(Generate(), "");
  // Only the end is extracted, which covers the border between two extents without unpacking more
  // than 4 GiB. The size field of a record has 32 bits, hence the extents.
  Run("xorriso -osirrox on -indev a.iso -extract_cut /big " + std::to_string(kHugeFileZeros) +
      " 1m end");
  EXPECT_TRUE(temp.Read("end") == end);
  EXPECT_TRUE(Mentions(Run("7zz l a.iso big"), {std::to_string(big.size)}));
  // The small file lies behind the big one, so it also shows that the blocks of all extents were
  // counted.
  EXPECT_EQ(Run("7zz x -so a.iso tail"), "tail");
}

TEST_F(IsoGenerator, Mode2VolumeIsMarkedAsXa) {
  compilation.mode2 = compilation.rock_ridge = true;
  compilation.AddFile("some file", "content");
  ASSERT_EQ(Generate(), "");
  EXPECT_EQ(temp.Read("a.iso").substr(16 * kBlock + 1024, 8), "CD-XA001");
  EXPECT_EQ(Run("7zz x -so a.iso 'some file'"), "content");
  // Neither xorriso nor bsdtar looks for Rock Ridge behind an XA field, whoever wrote it.
  EXPECT_EQ(Run("isoinfo -R -f -i a.iso 2>/dev/null"), "/some file\n");
}

TEST_F(IsoGenerator, BootImageIsPatchedForItsPlaceAndFoundByTheCatalog) {
  struct Loader : IBootInfoTable {
    // Stands in for a loader by noting the two block numbers it is given in the first eight bytes
    // of the image, where the test can read them back.
    bool PatchBootInfoTable(uint32_t descriptor, uint32_t file) override {
      WriteLittleEndian32(image->bytes().data(), descriptor);
      WriteLittleEndian32(image->bytes().data() + 4, file);
      return true;
    }
    CMemPFile* image;
  } loader;
  MakeBootable(0, RandomBytes(5000));
  // The pointer is taken after MakeBootable has created the file. The compilation keeps ownership,
  // so it is void once boot_image is cleared below.
  loader.image = static_cast<CMemPFile*>(compilation.boot_image.get());
  compilation.boot_loader = &loader;
  ASSERT_EQ(Generate(), "");
  // The second run has to patch the image again: its descriptor lies at 500 + 16 = 516, and the
  // numbers of the first run must be gone.
  ASSERT_EQ(Generate(500), "");

  const ByteView image = loader.image->bytes();
  EXPECT_EQ(image.Le32(0), 516u);
  // The bytes on the disc include the patch, so it must be applied before the image is written.
  EXPECT_EQ(temp.Read("a.iso").substr(image.Le32(4) * kBlock, 5000), image.Text(0, 5000));
  EXPECT_TRUE(Mentions(Run("xorriso -load sbsector 500 -indev a.iso -report_el_torito plain"),
                       {"BIOS y none 0x0000 0x00 4 " + std::to_string(image.Le32(4))}));

  // The boot entry is still set, and an entry without an image must be refused.
  compilation.boot_image = nullptr;
  EXPECT_TRUE(Mentions(Generate(), {"boot image"}));
}

TEST_F(IsoGenerator, HardDiskEmulationNamesTheImagesPartitionType) {
  constexpr size_t kSystemIndicator = 446 + 4;
  std::string disk(64 * 512, '\0');
  disk[kSystemIndicator] = 0x0C;
  disk[510] = 0x55;
  disk[511] = static_cast<char>(0xAA);
  // The first image has a partition table with its signature and type 0x0C; the second has no
  // signature, so its type must be given as 0. MakeBootable sets neither, so the value has to come
  // from the generator.
  for (const auto& [image, type] : {std::pair{disk, "0x0c"}, {std::string(4096, 'x'), "0x00"}}) {
    MakeBootable(4, image);
    ASSERT_EQ(Generate(), "");
    EXPECT_TRUE(Mentions(Run("xorriso -indev a.iso -report_el_torito plain"),
                         {std::string("BIOS y hd 0x0000 ") + type}));
  }
}

TEST_F(IsoGenerator, SharedBootImageHoldsTheOnlyCopyOfTheFiles) {
  compilation.shared_boot_image = true;
  AddSample(64);
  for (uint8_t media_type : {0, 2}) {
    MakeBootable(media_type, "");
    // The FAT image is made first from the same compilation, with an empty boot image. Its bytes
    // then become the boot image of the disc, whose file records point into it.
    ASSERT_EQ(test::Generate(kFatGeneratorModule, compilation, temp.Path("boot.img")), "");
    const std::string boot_image = temp.Read("boot.img");
    SetBootImage(boot_image);
    ASSERT_EQ(Generate(), "");
    // 7zz shows the boot image as a folder of its own, which would count as a difference and is
    // left out.
    ExpectExtracted("7zz x -oout a.iso -x'![BOOT]'");
    const std::string disc = temp.Read("a.iso");
    const std::string large = SampleTree(64)["sizes/large.bin"];
    // The first and the last place found are the same, so the content is on the disc only once.
    EXPECT_EQ(disc.find(large), disc.rfind(large));
    // Without emulation the image is for EFI, whose firmware mounts the sectors that the entry
    // names.
    if (media_type == 0) {
      // The entry has 16 bits for the sector count, so larger images are given as 0xFFFF: 64 MiB
      // would be 131072 sectors and is cut to 65535.
      const std::string sectors = std::to_string(std::min<size_t>(boot_image.size() / 512, 0xFFFF));
      EXPECT_TRUE(Mentions(Run("xorriso -indev a.iso -report_el_torito plain"),
                           {"BIOS y none 0x0000 0x00 " + sectors}));
    }
  }
}

TEST_F(IsoGenerator, BadSourcesFailAndAreNamed) {
  const std::u16string source = temp.Write("source.bin", "12345");
  // The stated size is one byte less than the source has; the surplus is left out without an
  // error.
  MemoryItem& file = compilation.AddFileFrom("dir/item", source, 4);
  ASSERT_EQ(Generate(), "");
  EXPECT_EQ(Run("bsdtar -xOf a.iso dir/item"), "1234");

  file.size = 6;
  EXPECT_TRUE(Mentions(Generate(), {"/dir/item", "source.bin", "shorter"}));
  Run("rm source.bin");
  // The source is opened even for a size of 0, so a missing file is noticed although there is
  // nothing to read from it.
  for (uint64_t size : {5, 0}) {
    file.size = size;
    EXPECT_TRUE(Mentions(Generate(), {"/dir/item", "source.bin", "cannot be opened"}));
  }
  // 2^43 bytes are 2^32 blocks, one more than a 32-bit block count can hold. The source is still
  // missing here, so the size must be refused before the opening is tried.
  file.size = uint64_t{1} << 43;
  EXPECT_TRUE(Mentions(Generate(), {"too large"}));
}

// More small files than are read ahead at once, each from a source of its own.
TEST_F(IsoGenerator, SmallSourcesKeepTheirBytes) {
  for (int i = 0; i < 600; ++i) {
    const std::string name = "f" + std::to_string(1000 + i);
    // Sizes rise in steps of 7 from 0 to 4193 bytes and thus take from no block to three. The
    // changing letter exposes bytes that land in the wrong file.
    const std::string bytes(i * 7 % 5000, static_cast<char>('a' + i % 26));
    compilation.AddFileFrom(name, temp.Write("in/" + name, bytes), bytes.size());
  }
  ASSERT_EQ(Generate(), "");
  ExpectExtracted(kBsdtar);
}

TEST_F(IsoGenerator, DeepFoldersAreRefusedWhenNothingCanRelocateThem) {
  compilation.deep_folders = false;
  // The root is level 1 and each folder is named for its level, so a file in folder 8 is still
  // allowed.
  compilation.AddFile("2/3/4/5/6/7/8/file", "");
  EXPECT_EQ(Generate(), "");
  compilation.AddFolder("2/3/4/5/6/7/8/9/a");
  compilation.AddFolder("2/3/4/5/6/7/8/9/b/deepest");
  // Two branches go too deep; the message has to name the deepest folder and not the first one
  // found.
  EXPECT_TRUE(Mentions(Generate(), {"\"/2/3/4/5/6/7/8/9/b/deepest\"", "eight levels"}));
  compilation.deep_folders = true;
  ASSERT_EQ(Generate(), "");
  EXPECT_TRUE(Mentions(Run("isoinfo -f -i a.iso"), {"/2/3/4/5/6/7/8/9/B/DEEPEST"}));
}

TEST_F(IsoGenerator, LongPathsAreRefusedOnlyWhenTheyAreSwitchedOff) {
  std::string folder;
  // Eight folders of 30 letters with their slashes make 248 characters. "fit.255" brings the path
  // to 255, the longest allowed, and "over.256" to 256.
  for (int level = 0; level < 8; ++level) folder += std::string(30, 'd') + "/";
  compilation.long_paths = false;
  compilation.AddFile(folder + "fit.255", "");
  EXPECT_EQ(Generate(), "");
  compilation.AddFile(folder + "over.256", "");
  EXPECT_TRUE(Mentions(Generate(), {"/over.256"}));
  // The same tree passes once long paths are allowed, so the length was the only objection.
  compilation.long_paths = true;
  EXPECT_EQ(Generate(), "");
}

}  // namespace
}  // namespace vorx::test
