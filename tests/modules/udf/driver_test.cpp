/*
 * Mounts UDF images through the driver plug-in and compares the tree, the names, the times and the
 * recorded positions it reports with what is known of each image. The images come from
 * genisoimage, Linux and mkudffs, or from the project's own generator by way of Generate. Image
 * then gives the bytes as a string, in which tests wipe blocks or patch descriptors before
 * mounting them again. Intact images, and those with a spare copy of what was damaged, must give
 * the full tree, while other damage must end in an error and not in a wrong tree.
 */
#include "contracts/module_names.h"
#include "formats/udf/descriptor_tag.h"
#include "tests/modules/udf/udf_fixture.h"
#include "vorx/volume_extensions.h"

namespace vorx::test {
namespace {

using PartitionKind = IVorxFSVolumeExtUDF::PartitionKind;

class UdfDriver : public UdfTest {
 protected:
  static std::string ModifiedOf(IVorxFileSystemEntry& entry) {
    VorxFSTime t{};
    EXPECT_EQ(entry.GetModificationTime(&t), FSResult::Ok);
    // Takes the zone and the daylight hours off the hour, without a carry into the day: 6 o'clock
    // in a zone of 5 hours gives 1, but 2 o'clock there would give -3. The sample times are chosen
    // to stay within their day.
    return testing::PrintToString(std::vector{
        t.year, t.month, t.day, t.hour - t.zone_hours - t.daylight_hours, t.minute, t.second});
  }
  static uint64_t EntryBlockOf(const Mounted& disc, std::string_view path) {
    // An empty path stands for the root folder. The block counts from the start of the image, so
    // it can go straight to Wipe or Patch after a multiplication by kBlock.
    uint64_t block = 0;
    const auto entry = FindEntry(disc.volume(), path);
    FindExtensionOf<IVorxFSExtUDFFileDataExtents>(*entry)->GetFileEntryBlock(&block);
    return block;
  }
  static void Wipe(std::string& image, uint64_t block, size_t count = 1) {
    // Zeros take the place of the blocks, so the image keeps its length and everything else its
    // position.
    image.replace(static_cast<size_t>(block) * kBlock, count * kBlock, count * kBlock, '\0');
  }
  // Sets a field of the `size` bytes long descriptor at `offset`, and mends its tag.
  static void Patch(std::string& image, uint64_t offset, size_t size, size_t field,
                    uint32_t value) {
    const std::span descriptor(reinterpret_cast<uint8_t*>(image.data()) + offset, size);
    // Writes four bytes whatever the field's own width, so a narrower field would take its
    // neighbour along.
    WriteLittleEndian32(&descriptor[field], value);
    // Must come after the change: the tag holds a checksum of the descriptor's contents, and with
    // the old one the driver would refuse the descriptor before it looked at the field under test.
    WriteUdfTag(descriptor, ReadUdfTag(descriptor));
  }
};

TEST_F(UdfDriver, ReadsWhatGenisoimageWrote) {
  WriteTree(temp, "in", SampleTree(100));
  Run("touch -d '2020-02-03 01:05:06 UTC' in/README && "
      "TZ=XXX-5:30 genisoimage -quiet -udf -J -joliet-long -R -D -V Label -o a.udf in");
  // The same image is mounted through devices of two block sizes, so the driver cannot take the
  // device's block for the UDF block. Positions are counted in kBlock either way.
  for (uint32_t block_size : {2048, 512}) {
    Mounted disc(Image(), block_size);
    ASSERT_TRUE(disc.Tree() == SampleTree(100));
    EXPECT_EQ(disc.volume().GetType(), VorxFSVolumeType::UDF);
    EXPECT_EQ(std::u16string(disc.volume().GetName()), u"Label");

    const uint64_t blocks_read = disc.access.blocks_read;
    const auto file = FindEntry(disc.volume(), "README");
    // Tree has walked through every folder already, so finding an entry must not cost another
    // read.
    EXPECT_EQ(disc.access.blocks_read, blocks_read) << "a folder is read once";
    EXPECT_EQ(ModifiedOf(*file), "{ 2020, 2, 3, 1, 5, 6 }");
    EXPECT_EQ(disc.access.bytes.substr(file->GetLocation() * kBlock, 12), "no extension");

    uint64_t start = 0;
    VorxUDFDataExtent extent{};
    FindExtensionOf<IVorxFSVolumeExtUDF>(disc.volume())->GetPartitionStart(&start);
    FindExtensionOf<IVorxFSExtUDFFileDataExtents>(*file)->GetExtent(0, &extent);
    // An extent counts its blocks from the start of the partition, an entry's location from the
    // start of the volume.
    EXPECT_EQ(start + extent.first_block, file->GetLocation());
  }
  // An image that was burned as it is, behind another track.
  EXPECT_TRUE(Mounted(std::string(77 * kBlock, 0) + Image(), kBlock, 77).Tree() == SampleTree(100));
}

TEST_F(UdfDriver, ReadsWhatLinuxWrote) {
  UnpackLinuxImage();
  std::string sparse;
  // Writes a piece at the start of every odd block, from 1 for i = 0 to 299 for i = 149; each
  // resize fills the gap before the next piece with zeros. These gaps are the holes, which must
  // read as zeros.
  for (size_t i = 0; i < 150; ++i) {
    sparse.resize((i * 2 + 1) * kBlock);
    sparse += "piece " + std::to_string(i);
  }
  sparse.resize(300 * kBlock);
  const Mounted disc(Image());
  FileMap tree = disc.Tree().value();
  // The link has to be listed, but what it reads as is left out of the comparison.
  EXPECT_EQ(tree.erase("link"), 1u);
  EXPECT_TRUE(tree == (FileMap{
                          {"a.bin", std::string(kBlock, '0') + std::string(kBlock, '1') +
                                        std::string(kBlock, '2')},
                          {"embedded.txt", "small enough"},
                          {"folder/", ""},
                          {"folder/empty", ""},
                          {"folder/hard-link", "small enough"},
                          {"folder/inner/", ""},
                          {"sparse.bin", sparse},
                      }));
  EXPECT_EQ(ModifiedOf(*FindEntry(disc.volume(), "embedded.txt")), "{ 2020, 2, 3, 4, 5, 6 }");
}

TEST_F(UdfDriver, DescribesWhatMkudffsFormatted) {
  const struct {
    std::string options;
    // The major number stands in the upper 16 bits and the digits behind the point in the lower
    // ones, read as hexadecimal: 2.01 is 0x20001 and 1.50 is 0x10050.
    uint32_t revision;
    PartitionKind last_partition;
    bool has_bitmap;
  } kCases[] = {
      {"-m hd -b 512 -r 1.02", 0x10002, PartitionKind::Physical, true},
      {"-m hd -b 4096 -r 2.01 --ad=long", 0x20001, PartitionKind::Physical, true},
      {"-m hd --strategy=4096 -b 1024 -r 2.00", 0x20000, PartitionKind::Physical, true},
      {"-m cdrw -r 1.50", 0x10050, PartitionKind::Sparable, true},
      {"-m cdr -r 1.50", 0x10050, PartitionKind::Virtual, false},
      {"-m dvdr -r 2.01 --closed", 0x20001, PartitionKind::Virtual, false},
      {"-m bdr -r 2.50", 0x20050, PartitionKind::Virtual, false},
      {"-m bdr -r 2.60", 0x20060, PartitionKind::Virtual, false},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.options);
    Run("rm -f a.udf && mkudffs --utf8 " + test.options + " -l 'Ärger €' a.udf 3072");
    const Mounted disc(Image(), 512);
    // A tree that could not be read is not equal to an empty one, so this also tells a failed
    // mount from an empty disc.
    ASSERT_EQ(disc.Tree(), FileMap());
    EXPECT_EQ(std::u16string(disc.volume().GetName()), u"Ärger €");
    uint32_t value = 0;
    EXPECT_EQ(FindExtensionOf<IVorxFSVolumeExtUDF2>(disc.volume())->GetRevision(&value),
              test.revision);
    const auto* facts = FindExtensionOf<IVorxFSVolumeExtUDF>(disc.volume());
    PartitionKind kind{};
    // The partition that a disc's files are read through comes last, behind any that it builds on,
    // hence the index of count - 1.
    facts->GetPartitionRecord(facts->GetPartitionCount() - 1, &kind, &value);
    EXPECT_EQ(kind, test.last_partition);
    facts->GetPartitionLength(&value);
    // One bit for each block, rounded up to whole bytes: 9 blocks need (9 + 7) / 8 = 2. Where
    // there is no bitmap the size must be 0.
    EXPECT_EQ(facts->GetSpaceBitmapSize(0), test.has_bitmap ? (value + 7) / 8 : 0);
  }
}

TEST_F(UdfDriver, FallsBackOnTheSecondCopyOfEverything) {
  compilation.udf_revision = UdfRevision::V250;
  AddTree(compilation, SampleTree(64));
  ASSERT_EQ(Generate(), "");
  std::string image = Image();
  // The root is looked up while the image is still whole. The damage below then adds up from one
  // mount to the next.
  const uint64_t root = EntryBlockOf(Mounted(image), "");
  Wipe(image, kUdfAnchorBlock);
  Wipe(image, 34);  // the main sequence's partition descriptor
  // The root's own entry stays, but the blocks behind it are lost, so the metadata file is still
  // found and has to be replaced by its mirror where it cannot be read.
  Wipe(image, root + 1, 30);
  EXPECT_TRUE(Mounted(image).Tree() == SampleTree(64));
  // Now the metadata file cannot even be opened, and everything in it must come from the mirror.
  Wipe(image, 288);  // the metadata file's entry
  EXPECT_TRUE(Mounted(image).Tree() == SampleTree(64));
}

TEST_F(UdfDriver, FollowsTheNewerSparingTable) {
  compilation.udf_revision = UdfRevision::V201;
  compilation.udf_partition = UdfPartitionType::Sparable;
  const FileMap tree = {{"file", RandomBytes(100 * kBlock)}};
  AddTree(compilation, tree);
  ASSERT_EQ(Generate(), "");

  // The partition's second packet, in the middle of the file, moves to the first spare one.
  constexpr size_t kSpare = 288, kPacket = 544 + 32, kTable = 160 * kBlock, kTableSize = 56 + 8 * 8;
  std::string image = Image();
  // Packets are 32 blocks long and the partition starts at block 544, so the second packet is at
  // 576. It is copied to the spare area before its old place is wiped; a driver that misses the
  // move reads zeros.
  image.replace(kSpare * kBlock, 32 * kBlock, image.substr(kPacket * kBlock, 32 * kBlock));
  Wipe(image, kPacket, 32);
  // The two tables differ in their sequence numbers at offset 52: 6 in this one, at block 96, and
  // 7 in the one at block 160, which is therefore the valid one.
  Patch(image, 96 * kBlock, kTableSize, 52, 6);
  Patch(image, kTable, kTableSize, 52, 7);
  // The first entry of the newer table says that the packet at block 32 of the partition, 576 -
  // 544, has moved. The older table does not know of it.
  Patch(image, kTable, kTableSize, 56, 32);
  EXPECT_TRUE(Mounted(image).Tree() == tree);
}

TEST_F(UdfDriver, FindsTheAllocationTableBeforePaddingAndInALaterTrack) {
  compilation.udf_revision = UdfRevision::V150;
  compilation.udf_partition = UdfPartitionType::Virtual;
  compilation.AddFile("file", "content");
  ASSERT_EQ(Generate(), "");
  // The allocation table is looked for at the end of what was recorded, and here 150 blocks of
  // zeros follow it.
  MemoryBlockAccess access(Image() + std::string(150 * kBlock, 0));
  access.SplitAt(260);
  const MountedDriver mount(kUdfDriverModule, access);
  ASSERT_TRUE(mount);
  EXPECT_EQ(ReadTree(*mount.volume), (FileMap{{"file", "content"}}));
}

// What a rebuild of a video recorder's disc asks of the driver.
TEST_F(UdfDriver, ChangesTheExtentsOfAFileOnAPlainPartitionOnTheMedium) {
  const std::string second(3 * kBlock, 'b');
  compilation.AddFile("first", std::string(kBlock, 'a'));
  compilation.AddFile("second", second);
  for (const UdfRevision revision : {UdfRevision::V102, UdfRevision::V250}) {
    SCOPED_TRACE(ToNumber(revision));
    compilation.udf_revision = revision;
    ASSERT_EQ(Generate(), "");
    Mounted disc(Image());
    ASSERT_TRUE(disc.mount);
    // The extensions belong to their entries.
    const auto source = FindEntry(disc.volume(), "second");
    const auto target = FindEntry(disc.volume(), "first");
    ASSERT_TRUE(source && target);
    const auto* recorded = FindExtensionOf<IVorxFSExtUDFFileDataExtents>(*source);
    auto* first = FindExtensionOf<IVorxFSExtUDFFileDataExtents>(*target);
    ASSERT_TRUE(recorded && first);
    VorxUDFDataExtent taken{};
    ASSERT_EQ(recorded->GetExtent(0, &taken), FSResult::Ok);
    // The old extent has to go first, as AddExtent puts the new ones behind those that are there.
    ASSERT_EQ(first->RemoveExtent(0), FSResult::Ok);
    const VorxUDFDataExtent hole{0, 10, VorxUDFDataExtent::kHole};
    ASSERT_EQ(first->AddExtent(&taken), FSResult::Ok);
    ASSERT_EQ(first->AddExtent(&hole), FSResult::Ok);
    EXPECT_EQ(first->GetExtentCount(), 2u);

    // Revision 2.50 keeps its entries in a metadata partition, whose files the driver changes in
    // memory but not on the medium. It therefore offers no IVorxFSGrowFileSystem there either.
    const bool is_plain = revision == UdfRevision::V102;
    const auto* grow = FindExtensionOf<IVorxFSGrowFileSystem>(disc.volume());
    EXPECT_EQ(grow != nullptr, is_plain);
    // Mounted from the bytes of the medium, so that changes held in memory do not count.
    const Mounted again(disc.access.bytes);
    const auto tree = again.Tree();
    ASSERT_TRUE(tree);
    // The file's size stays: it now begins with the other file's data.
    EXPECT_EQ(tree->at("first"), is_plain ? second.substr(0, kBlock) : std::string(kBlock, 'a'));
    EXPECT_EQ(tree->at("second"), second);
    Run("rm a.udf");
  }
}

TEST_F(UdfDriver, DamageGivesErrors) {
  compilation.AddFile("folder/file", RandomBytes(5000));
  ASSERT_EQ(Generate(), "");
  const std::string image = Image();
  const Mounted sound(image);
  const uint64_t folder = EntryBlockOf(sound, "folder"), file = EntryBlockOf(sound, "folder/file");
  // An entry has 176 bytes before its first extent, and one extent of 8 bytes makes it 184: a
  // length in the first four, a position in the last four.
  constexpr uint32_t kPartition = 257, kEntrySize = 184, kDescriptor = 176;

  // Cuts the image off after 0, 50 and so on to 250 blocks, then at every single one. The last
  // try, file + 3 blocks, must still be too short: the 5000 bytes of the file take three blocks
  // besides its entry.
  for (uint64_t blocks = 0; blocks < file + 4; blocks += blocks < 250 ? 50 : 1) {
    EXPECT_FALSE(Mounted(image.substr(0, blocks * kBlock)).Tree()) << blocks;
  }
  const auto expect_refused = [&](uint64_t offset, size_t size, size_t field, uint32_t value) {
    std::string damaged = image;
    Patch(damaged, offset, size, field, value);
    const Mounted disc(damaged);
    // The volume itself must still mount, since its descriptors are intact; the error has to
    // appear on the way through the tree.
    EXPECT_TRUE(disc.mount && !disc.Tree()) << field << " = " << value;
  };
  // The folder holds itself or nothing; the file is longer than its extent, or lies outside the
  // partition.
  expect_refused((folder + 1) * kBlock + 40, 44, 24, static_cast<uint32_t>(folder - kPartition));
  // A folder of length 0 lacks even the entry for its parent, which every UDF folder has.
  expect_refused(folder * kBlock, kEntrySize, 56, 0);
  // One byte more than the 5000 that the extent covers.
  expect_refused(file * kBlock, kEntrySize, 56, 5001);
  expect_refused(file * kBlock, kEntrySize, kDescriptor + 4, 100);
  // Its list of extents goes on in a block that is none, or its entry is longer than a block.
  expect_refused(file * kBlock, kEntrySize, kDescriptor, 0xC0000800);
  // Offset 168 is the length of the extended attributes, behind which the extents start. Added to
  // 176 in 32 bits this value would wrap around to a small number, so the sum must not be trusted
  // to stay large.
  expect_refused(file * kBlock, kEntrySize, 168, 0xFFFFFF00);
}

}  // namespace
}  // namespace vorx::test
