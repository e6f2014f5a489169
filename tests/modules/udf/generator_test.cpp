/*
 * Generates UDF images from a compilation held in memory and has them judged by outside tools as
 * well as by the project's own driver. A test sets the compilation's fields, adds files and calls
 * Generate, which leaves a.udf in the temporary folder and returns an empty string or the text of
 * the error. For comparisons with diff the same tree is also written to the folder `in`, and the
 * tools unpack into `out`. The other checks look into the image's bytes, or at the extents that
 * the generator notes on the items.
 */
#include "contracts/module_names.h"
#include "foundation/files/mem_pfile.h"
#include "tests/modules/udf/udf_fixture.h"
#include "vorx/volume_extensions.h"

namespace vorx::test {
namespace {

struct Kind {
  UdfRevision revision;
  // The revision as udfinfo prints it; NameOf also makes the test's name from it.
  std::string revision_text;
  UdfPartitionType partition;
};

std::vector<Kind> AllKinds() {
  using enum UdfRevision;
  using Type = UdfPartitionType;
  // Revision 1.02 knows physical partitions alone, so it adds one kind, and the five later
  // revisions add three each: 16 in all.
  std::vector<Kind> kinds = {{V102, "1.02", Type::Physical}};
  for (const auto& [revision, text] :
       {std::pair{V150, "1.50"}, {V200, "2.00"}, {V201, "2.01"}, {V250, "2.50"}, {V260, "2.60"}}) {
    for (Type partition : {Type::Physical, Type::Virtual, Type::Sparable}) {
      kinds.push_back({revision, text, partition});
    }
  }
  return kinds;
}

class UdfGenerator : public UdfTest {
 protected:
  void AddSample(size_t longest_name) {
    AddTree(compilation, SampleTree(longest_name));
    WriteTree(temp, "in", SampleTree(longest_name));
  }
  void ExpectExtracted(const std::string& command, const std::string& diff_options = "") {
    // The command must unpack into `out`. Files may come out read-only, so they are made writable
    // for the rm, which leaves the next extraction an empty place. Joined by &&, the first step
    // that fails, a difference included, fails the whole command.
    Run(command + " && chmod -R u+w out && diff -r " + diff_options + " in out && rm -r out");
  }
  static VorxUDFDataExtent OnlyExtent(MemoryItem& item) {
    // To be called after Generate, which records where an item was put. If there is not exactly
    // one extent, the test fails and the result stays zero.
    VorxUDFDataExtent extent{};
    const auto* extents = FindExtensionOf<IVorxFSExtUDFFileDataExtents>(item);
    EXPECT_TRUE(extents && extents->GetExtentCount() == 1 &&
                extents->GetExtent(0, &extent) == FSResult::Ok);
    return extent;
  }
};

class EveryKind : public UdfGenerator, public testing::WithParamInterface<Kind> {};

// Neither 7-Zip nor libudfread reads virtual or sparable partitions, and udfclient gets names
// beyond ASCII wrong.
TEST_P(EveryKind, IsWhatWasAskedForAndHoldsTheTree) {
  const Kind& kind = GetParam();
  compilation.udf_revision = kind.revision;
  compilation.udf_partition = kind.partition;
  compilation.udf_name = u"Größe 日本";
  // 254 characters of one byte and the byte that tells their encoding make 255, the longest
  // identifier that a UDF folder can hold.
  AddSample(254);
  ASSERT_EQ(Generate(), "");

  const std::string info = Run("udfinfo a.udf");
  EXPECT_FALSE(Mentions(info, {"udfinfo:"})) << info;  // how its warnings begin
  EXPECT_TRUE(Mentions(info, {"label=Größe 日本\n", "integrity=closed", "numfiles=69\nnumdirs=17\n",
                              "udfwriterev=" + kind.revision_text}));
  // Checked in both directions: the table must be there for a virtual partition and absent for the
  // others, as must the sparing tables below.
  EXPECT_EQ(info.find("vatblock=") != info.npos, kind.partition == UdfPartitionType::Virtual);
  EXPECT_EQ(info.find("type=STABLE") != info.npos, kind.partition == UdfPartitionType::Sparable);
  if (kind.partition == UdfPartitionType::Physical) {
    ExpectExtracted("7zz x -tudf -oout a.udf");
    ExpectExtracted(Libudfread());
  } else {
    // The pattern leaves the names beginning with Gr out of the comparison, which udfclient does
    // not write correctly. The driver's check below covers them.
    ExpectExtracted(UdfClient() + " out", "-x 'Gr*'");
  }
  EXPECT_TRUE(Mounted(Image()).Tree() == SampleTree(254));
}

std::string NameOf(const testing::TestParamInfo<Kind>& info) {
  const char* const kPartitions[] = {"Physical", "Virtual", "Sparable"};
  // Test names may hold letters, digits and underscores, so the point goes: "1.02" and Physical
  // give "102Physical". The list above must keep the order of the UdfPartitionType values, which
  // are its indexes.
  return std::string(info.param.revision_text).erase(1, 1) +
         kPartitions[ToNumber(info.param.partition)];
}

INSTANTIATE_TEST_SUITE_P(Udf, EveryKind, testing::ValuesIn(AllKinds()), NameOf);

TEST_F(UdfGenerator, BridgeGivesTheSameBytesThroughBothFileSystems) {
  compilation.bridge = compilation.rock_ridge = true;
  compilation.longest_name = 64;
  AddSample(64);
  for (UdfRevision revision : {UdfRevision::V102, UdfRevision::V260}) {
    compilation.udf_revision = revision;
    ASSERT_EQ(Generate(), "");
    ExpectExtracted("xorriso -osirrox on -indev a.udf -extract / out");
    ExpectExtracted("7zz x -tudf -oout a.udf");
    const std::string image = Image(), data = SampleTree(64)["sizes/2049.bin"];
    // The first and the last place where the contents occur are the same, so they are stored once
    // and both file systems point there. That they occur at all is shown by the extractions.
    EXPECT_EQ(image.find(data), image.rfind(data));
    Run("rm a.udf");
  }
}

// Only the physical partition's file is read through by an outside reader: udfclient cannot skip
// the 4 GiB of zeros before the end.
TEST_F(UdfGenerator, FileAboveFourGibibytesComesBack) {
  const std::string end = RandomBytes(10'000);
  const MemoryItem& big = compilation.AddHugeFile("big", end);
  // Where the random bytes start; what lies before them is zeros, which need no comparison.
  const uint64_t end_at = big.size - end.size();
  compilation.udf_revision = UdfRevision::V250;
  for (UdfPartitionType partition :
       {UdfPartitionType::Physical, UdfPartitionType::Virtual, UdfPartitionType::Sparable}) {
    SCOPED_TRACE(ToNumber(partition));
    compilation.udf_partition = partition;
    ASSERT_EQ(Generate(), "");
    EXPECT_EQ(Run(UdfClient() + " --list"), std::to_string(big.size) + " big\n");
    if (partition == UdfPartitionType::Physical) {
      EXPECT_TRUE(Mentions(Run("7zz l -tudf a.udf"), {std::to_string(big.size)}));
      // Given an offset, the reader writes out just the part of the file from there on, so the
      // zeros do not have to be copied.
      Run(Libudfread() + " " + std::to_string(end_at) + " && mv out/big tail && rm -r out");
      EXPECT_TRUE(temp.Read("tail") == end);
    }

    // Reads the image from the disc, as Image would bring more than 4 GiB into memory.
    FileBlockAccess access(temp.Path("a.udf"));
    const MountedDriver mount(kUdfDriverModule, access);
    ASSERT_TRUE(mount);
    EXPECT_TRUE(ReadEntry(*FindEntry(*mount.volume, "big"), end_at) == end);
  }
}

// Names of every length make identifiers end at every distance from the end of a block.
TEST_F(UdfGenerator, TimesHiddenFilesAndLargeFoldersComeBack) {
  FileMap tree;
  // As 7 and 90 have no common factor, i * 7 % 90 takes each length from 0 to 89 ten times in 900
  // steps. The number at the end keeps the names apart.
  for (size_t i = 0; i < 900; ++i) tree[std::string(i * 7 % 90, 'x') + std::to_string(i)] = "";
  AddTree(compilation, tree);
  MemoryItem& hidden = compilation.AddFile("hidden", "");
  hidden.hidden = true;
  // A time before 1970, which is negative when counted in seconds from there.
  hidden.time = CPortableTime::FromUtc(1969, 12, 31, 23, 59, 58);
  // Added after AddTree, so that the file is expected, but not put into the compilation twice.
  tree["hidden"] = "";
  ASSERT_EQ(Generate(), "");
  EXPECT_TRUE(Mentions(Run("TZ=UTC 7zz l -tudf a.udf"), {"1969-12-31 23:59:58", " 901 files"}));

  const Mounted disc(Image());
  EXPECT_TRUE(disc.Tree() == tree);
  const auto entry = FindEntry(disc.volume(), "hidden");
  EXPECT_EQ(FindExtensionOf<IVorxFileSystemExtensionUDF>(*entry)->GetFileCharacteristics(),
            IVorxFileSystemExtensionUDF::kHidden);
}

TEST_F(UdfGenerator, FilesLieInOrderWithoutGapsAndTheStructureAvoidsFixedOnes) {
  MemoryItem& fixed = compilation.AddFile("fixed", "pinned");
  fixed.kind = EntryKind::Fixed;
  fixed.start_block = 260;
  MemoryItem& first = compilation.AddFile("z/first", RandomBytes(4 * kBlock));
  MemoryItem& second = compilation.AddFile("a/second", "2");
  ASSERT_EQ(Generate(), "");

  const std::string image = Image();
  EXPECT_EQ(OnlyExtent(fixed).first_block, 260u);
  // The extents noted on an item count from the start of the image, unlike those that the driver
  // reports, so they can be used on its bytes directly.
  EXPECT_EQ(image.substr(260 * kBlock, 6), "pinned");
  EXPECT_EQ(OnlyExtent(first).length, 4 * kBlock);
  // Four full blocks, then the next file at once. The order is that of adding, as by name a/second
  // would come before z/first.
  EXPECT_EQ(OnlyExtent(second).first_block, OnlyExtent(first).first_block + 4);
  EXPECT_EQ(image[OnlyExtent(second).first_block * kBlock], '2');
  // The letters of "pinned" and "2" in sorted order, so it does not matter which file the tool
  // puts out first.
  EXPECT_EQ(Run("7zz x -tudf -so a.udf fixed a/second | fold -w1 | sort | tr -d '\\n'"), "2deinnp");
}

TEST_F(UdfGenerator, OnlyTheStructuresAreMadeForFilesThatSomebodyElseWrites) {
  compilation.bridge = true;
  compilation.content_type = ContentType::DvdPlusVr;
  MemoryItem& file = compilation.AddFile("VIDEO_TS/VTS_01_1.VOB", std::string(3 * kBlock, 0));
  file.kind = EntryKind::Linked;
  file.start_block = 1000;
  ASSERT_EQ(Generate(), "");
  std::string image = Image();
  // The file's place is block 1000, so an image below 300 blocks shows that its data was not
  // written.
  ASSERT_LT(image.size(), 300 * kBlock);

  const std::string data = RandomBytes(3 * kBlock);
  // Does the other writer's part: the image grows to hold blocks 1000 to 1002, and the real data
  // goes there in place of the zeros the item had.
  image.resize(1024 * kBlock);
  temp.Write("a.udf", image.replace(1000 * kBlock, data.size(), data));
  temp.Write("in/VIDEO_TS/VTS_01_1.VOB", data);
  ExpectExtracted(Libudfread());
  ExpectExtracted("bsdtar -xf a.udf -C $(mkdir out; echo out)");

  // The blocks around the file are free.
  const Mounted disc(image);
  const auto* facts = FindExtensionOf<IVorxFSVolumeExtUDF>(disc.volume());
  std::vector<uint8_t> bitmap(facts->GetSpaceBitmapSize(0));
  uint64_t start = 0;
  ASSERT_EQ(facts->GetPartitionStart(&start), FSResult::Ok);
  ASSERT_EQ(facts->GetSpaceBitmap(0, bitmap.data(), bitmap.size()), FSResult::Ok);
  std::string free;
  for (uint64_t block : {257, 999, 1000, 1002, 1003}) {
    // A set bit means a free block, and the lowest bit of a byte comes first. With a partition
    // that starts at 257, block 1000 is number 743 in it: bit 7 of byte 92.
    free += bitmap.at((block - start) / 8) >> (block - start) % 8 & 1 ? 'F' : '-';
  }
  // Block 257 and the file's 1000 and 1002 are in use; 999 and 1003, its neighbours, are free.
  EXPECT_EQ(free, "-F--F");
}

TEST_F(UdfGenerator, BootableDiscWithoutIso9660StillHasItsBootRecord) {
  compilation.AddFile("file", "content");
  compilation.boot_entry = BootEntry{1};
  // Fills bytes 28 to 32. The last of them is the 88 that isoinfo names as the boot ID.
  std::ranges::copy(std::array<uint8_t, 5>{0xAA, 0x55, 0x55, 0xAA, 0x88},
                    &(*compilation.boot_entry)[28]);
  const std::string loader = RandomBytes(kBlock);
  compilation.boot_image = std::make_unique<CMemPFile>(loader.data(), loader.size());
  ASSERT_EQ(Generate(), "");
  EXPECT_TRUE(Mentions(Run("isoinfo -d -i a.udf"), {"Bootid 88 (bootable)"}));
  // The boot record is found, but there is no ISO 9660 folder to list files from.
  EXPECT_EQ(Run("isoinfo -f -i a.udf"), "");
  EXPECT_EQ(Run("7zz x -tudf -so a.udf file"), "content");
}

TEST_F(UdfGenerator, WhatUdfCannotHoldIsRefused) {
  compilation.udf_partition = UdfPartitionType::Virtual;
  EXPECT_TRUE(Mentions(Generate(), {"needs UDF 1.50"}));
  // Each fault is taken back before the next is made, so that every message has one possible
  // cause.
  compilation.udf_partition = UdfPartitionType::Physical;

  MemoryItem& file = compilation.AddFile("file", "content");
  file.fixed_block = 256;
  EXPECT_TRUE(Mentions(Generate(), {"fixed among the descriptors"}));
  file.fixed_block.reset();

  // These characters take two bytes each, so with the byte for the encoding the name has 1 + 2 *
  // 128 = 257 bytes, more than the 255 allowed; 127 characters would just fit.
  file.long_name = std::u16string(128, u'日');
  EXPECT_TRUE(Mentions(Generate(), {"\"/file\" has too long a name"}));
}

}  // namespace
}  // namespace vorx::test
