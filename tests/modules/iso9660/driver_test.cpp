/*
 * Checks the ISO 9660 driver against images made by xorriso, genisoimage and the project's own
 * generator. A test has a tool or the generator leave a.iso in a temporary folder, loads it into
 * memory, and mounts the volume of the name space it wants to read. Changes to the loaded bytes,
 * such as damage or a split into tracks, belong between loading and mounting. Entries read through
 * the driver are also handed back to the generator, to show that a later session can still point
 * at their data.
 */
#include <gtest/gtest.h>

#include "contracts/file_system/entry_snapshots.h"
#include "contracts/module_names.h"
#include "foundation/bytes/endian.h"
#include "platform/unicode.h"
#include "tests/modules/mmc/driver_fixture.h"
#include "tests/support/sample_tree.h"
#include "tests/support/shell.h"
#include "tests/support/test_block_access.h"
#include "tests/support/text_assertions.h"
#include "tests/support/volume_reader.h"
#include "vorx/volume_extensions.h"

namespace vorx::test {
namespace {

using Type = VorxFSVolumeType;

constexpr uint32_t kBlock = 2048;

// Offsets in a directory record.
constexpr size_t kRecordBlock = 2;
// Block and size are each stored twice in a record, little-endian first and then big-endian. The
// tests read and patch only the little-endian half.
constexpr size_t kRecordSize = 10;
constexpr size_t kRecordFlags = 25;
// The byte behind the unit size holds the size of the gap between units; both count blocks.
constexpr size_t kRecordUnitSize = 26;
// The byte before the identifier holds its length, which RecordOf relies on and one of the damages
// changes.
constexpr size_t kRecordIdentifier = 33;

class IsoDriver : public testing::Test {
 protected:
  std::string Run(const std::string& command) {
    return MustRun("cd " + Quote(temp.Host()) + " && " + command);
  }
  void Load(uint32_t block_size = kBlock) {
    // The mounted driver refers to the access object, so it has to go before that object is
    // replaced.
    mounted.reset();
    access.emplace(temp.Read("a.iso"), block_size);
  }
  // The first volume of that type.
  IVorxFileSystemVolume& Mount(Type type, int32_t track = 0) {
    // Volumes from index 1 on are tried until one has the type. When they run out, the mounted
    // object turns false and the exception ends the test. The reference returned holds until the
    // next Mount or Load.
    mounted.emplace(kIsoDriverModule, *access, track);
    for (int32_t i = 1; *mounted && mounted->volume->GetType() != type; ++i) {
      mounted->volume.reset(mounted->driver->GetVolume(i));
    }
    if (!*mounted) throw std::runtime_error("no such volume");
    return *mounted->volume;
  }
  // Finds the first record whose length byte and identifier match, and steps back to its start.
  // "FOLDER" is sought as the byte 6 and the six letters; the identifier then begins at at + 1,
  // and the record 33 bytes before that. Files need their version, as in "FILE.;1". If nothing
  // matches, the index wraps to a huge number and at() throws. The pointer leads into the loaded
  // bytes and is void after the next Load.
  uint8_t* RecordOf(const std::string& identifier) {
    const size_t at = access->bytes.find(static_cast<char>(identifier.size()) + identifier);
    return reinterpret_cast<uint8_t*>(&access->bytes.at(at + 1 - kRecordIdentifier));
  }

  // Members are destroyed in reverse order, so the driver goes before the access that it reads
  // from.
  TempFolder temp;
  std::optional<MemoryBlockAccess> access;
  std::optional<MountedDriver> mounted;
};

TEST_F(IsoDriver, ReadsTheTreesOfOtherMakers) {
  const FileMap tree = SampleTree(100);
  WriteTree(temp, "in", tree);
  const std::pair<const char*, Type> cases[] = {
      {"xorriso -as mkisofs -R", Type::RockRidge},
      {"xorriso -as mkisofs -R -rr_reloc_dir moved", Type::RockRidge},
      {"xorriso -as mkisofs -J -joliet-long", Type::Joliet},
      {"xorriso -as mkisofs -iso-level 4", Type::ISO9660},
      {"genisoimage -R", Type::RockRidge},
      {"genisoimage -R -xa -D", Type::RockRidge},
      {"genisoimage -J -joliet-long -D -udf", Type::Joliet},
  };
  // The XOR in the loop flips this between 2048 and 512, starting with 2048 for the first maker.
  // The driver thus has to read the same kind of image through blocks smaller than its own.
  uint32_t block_size = 512;
  for (const auto& [maker, type] : cases) {
    // The old image is removed first, so a maker that writes nothing cannot leave the previous one
    // to be read.
    Run(std::string("rm -f a.iso && ") + maker + " -o a.iso in");
    Load(block_size ^= 512 ^ kBlock);
    EXPECT_TRUE(ReadTree(Mount(type)) == tree) << maker;
  }
}

TEST_F(IsoDriver, ShowsEachNameSpaceAsAVolumeWithItsDetails) {
  temp.Write("in/Read me", "text");
  // The zone is five and a half hours ahead of UTC, but the check below subtracts whole hours and
  // still expects minute 34. The driver must therefore give a time with a whole-hour offset, for
  // example 17:34 with 5.
  Run("touch -d '2020-07-01 12:34:56 UTC' in/* && TZ=IST-5:30 genisoimage -J -R -V Label "
      "-publisher Someone -hidden 'Read me' -o a.iso in");
  Load();
  std::vector<std::string> seen;
  uint32_t last_rank = 0;
  for (Type type : {Type::ISO9660, Type::Joliet, Type::RockRidge}) {
    IVorxFileSystemVolume& volume = Mount(type);
    EXPECT_EQ(std::u16string(volume.GetName()), u"Label");
    auto* texts = FindExtensionOf<IVorxFSVolumeExtDescriptorTexts>(volume);
    EXPECT_EQ(std::u16string(texts->GetPublisher()), u"Someone");
    const uint32_t rank = FindExtensionOf<IVorxFSVolumeExtProperties>(volume)->GetVolumeRank();
    // The exchange hands over the previous rank while storing the new one, so the ranks must rise
    // from ISO 9660 over Joliet to Rock Ridge.
    EXPECT_GT(rank, std::exchange(last_rank, rank));

    seen.push_back(ReadTree(volume)->begin()->first);
    const auto file = FindEntry(volume, seen.back());
    EXPECT_EQ(access->bytes.substr(file->GetLocation() * kBlock, 4), "text");
    VorxFSTime t;
    ASSERT_EQ(file->GetModificationTime(&t), FSResult::Ok);
    EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour - t.zone_hours, t.minute, t.second}),
              (std::array{2020, 7, 1, 12, 34, 56}));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"READ_ME", "Read me", "Read me"}));
  // The loop ended with Rock Ridge, whose volume is still mounted. Its entry shows the long name
  // and yet gives the ISO 9660 name through an extension.
  const auto file = FindEntry(*mounted->volume, "Read me");
  EXPECT_EQ(FindExtensionOf<IVorxFSExtCDFS>(*file)->GetFileFlags(), IVorxFSExtCDFS::kHidden);
  EXPECT_EQ(std::u16string(FindExtensionOf<IVorxFSExtISO9660>(*file)->GetName()), u"READ_ME");
}

TEST_F(IsoDriver, LaterTrackReadsDataOfEarlierOnes) {
  temp.Write("one/old", "old data");
  temp.Write("two/new", "new data");
  // The second session is made with block numbers that begin at 1000 and takes over the tree of
  // the first. Its file holds that session alone, so dd has to put it at block 1000, where its
  // numbers are true.
  Run("genisoimage -R -o a.iso one && genisoimage -R -C 0,1000 -M a.iso -o b.iso two && "
      "dd if=b.iso of=a.iso bs=2048 seek=1000");
  Load();
  access->SplitAt(1000);
  EXPECT_EQ(ReadTree(Mount(Type::RockRidge, 0)), (FileMap{{"old", "old data"}}));
  // The record of "old" in the second tree points below block 1000, into the track before the
  // mounted one.
  EXPECT_EQ(ReadTree(Mount(Type::RockRidge, 1)),
            (FileMap{{"new", "new data"}, {"old", "old data"}}));
}

// Whatever the driver tells of an entry, the generator must be able to write again.
TEST_F(IsoDriver, ImportedEntriesSurviveANewSession) {
  // The target starts with the root, parent and current folder, which Rock Ridge marks with flags
  // instead of names. Names of 3 and 100 letters then alternate up to 1000 characters. As a system
  // use entry has a single byte for its length, the target must be spread over several.
  std::string target = "/start/../.";
  for (int i = 0; i < 30; ++i) target += "/" + std::string(i % 2 ? 100 : 3, 'a' + i % 26);
  target.resize(1000);
  temp.Write("in/tool", "#!");
  Run("chmod 4750 in/tool && ln -s " + target +
      " in/link && touch -d 2001-02-03 in/tool && "
      "xorriso -as mkisofs -R -uid 12 -gid 34 -o a.iso in");
  Load();
  MemoryCompilation compilation;
  compilation.rock_ridge = true;
  for (const std::string name : {"link", "tool"}) {
    const auto entry = FindEntry(Mount(Type::RockRidge), name);
    MemoryItem& item = compilation.AddFile("renamed " + name, "");
    // An imported item has no source to read: the generator only writes a record for the size and
    // block taken from the old volume.
    item.kind = EntryKind::Imported;
    item.size = entry->GetSize();
    item.start_block = static_cast<uint32_t>(entry->GetLocation());
    for (int32_t i = 0; i < entry->GetExtensionCount(); ++i) {
      // Extensions are cloned because the next Mount replaces the volume from which the entry
      // came.
      item.AddExtension(CloneFileSystemExtension(entry->GetExtension(i)));
    }
  }
  ASSERT_EQ(Generate(kIsoGeneratorModule, compilation, temp.Path("a.iso"), 1000), "");
  const std::string listing = Run("xorriso -load sbsector 1000 -indev a.iso -lsl");
  // The line end behind the target shows that nothing was added to it.
  EXPECT_TRUE(Mentions(listing, {"'renamed link' -> '" + target + "'\n"}));
  EXPECT_TRUE(Mentions(listing, {"-rwsr-x--- 1 12 34 2 Feb 3 2001 'renamed tool'"}));
}

TEST_F(IsoDriver, JoinsTheSectionsOfAFileAndStepsOverInterleaveGaps) {
  const std::string a = RandomBytes(kBlock, 1), b = RandomBytes(kBlock, 2), c = "end";
  temp.Write("in/part1", a);
  temp.Write("in/part2", c);
  temp.Write("in/woven", a + b + c);
  Run("genisoimage -o a.iso in");
  Load();
  // All three records are looked up before any is changed, as the renaming below would hide PART2.
  uint8_t* first = RecordOf("PART1.;1");
  uint8_t* second = RecordOf("PART2.;1");
  uint8_t* woven = RecordOf("WOVEN.;1");
  // The flag says that another section of the file follows. Since the second record is renamed to
  // PART1 too, the pair forms one file: the middle block of WOVEN, which is b, and then "end".
  first[kRecordFlags] = 0x80;
  second[kRecordIdentifier + 4] = '1';
  WriteLittleEndian32(first + kRecordBlock, ReadLittleEndian32(woven + kRecordBlock) + 1);
  // Units of one block with gaps of one block make WOVEN read its first block, skip the second and
  // read the third. The size counts data without gaps, hence 2048 + 3 bytes for a and "end".
  woven[kRecordUnitSize] = woven[kRecordUnitSize + 1] = 1;
  WriteLittleEndian32(woven + kRecordSize, kBlock + 3);

  IVorxFileSystemVolume& volume = Mount(Type::ISO9660);
  EXPECT_TRUE(ReadTree(volume) == (FileMap{{"PART1", b + c}, {"WOVEN", a + c}}));
  const auto file = FindEntry(volume, "PART1");
  MemoryCompilation compilation;
  MemoryItem& item = compilation.AddFile("again", "");
  item.kind = EntryKind::Imported;
  item.size = file->GetSize();
  item.start_block = static_cast<uint32_t>(file->GetLocation());
  item.AddExtension(
      CloneFileSystemExtension(file->FindExtension(IVorxFSExtUDFFileDataExtents::kType)));
  ASSERT_EQ(Generate(kIsoGeneratorModule, compilation, temp.Path("a.iso"), 1000), "");
  Run("xorriso -osirrox on -load sbsector 1000 -indev a.iso -extract /again again");
  EXPECT_TRUE(temp.Read("again") == b + c);
}

TEST_F(IsoDriver, VirtualSessionsAreListedAndEachCanBeSelected) {
  Rig recorder("dvd+rw-formatted:4096");
  uint32_t start = 0;
  std::string chunk;
  std::vector<FileMap> trees;
  for (const std::string name : {"first", "second", "third"}) {
    // The chunk item lives in a compilation of its own, so that its bytes reach the generator
    // without appearing as a file in the tree.
    MemoryCompilation compilation, outside_the_tree;
    compilation.multisession = start ? MultisessionType::Continue : MultisessionType::Start;
    compilation.supplementary.texts.volume = FromUtf8(name);
    // A start of 0 marks the first round. Later rounds pass on the chunk that the driver gave at
    // the end of the round before.
    if (start) compilation.chunk = &outside_the_tree.AddFile("chunk", chunk);
    AddTree(compilation, trees.emplace_back(FileMap{{name, name + " data"}}));
    ASSERT_EQ(Generate(kIsoGeneratorModule, compilation, temp.Path("a.iso"), start,
                       recorder.operator->()),
              "");
    ASSERT_OK(recorder->SetPropertyPtr(DriveProperty::VirtualSessionStart, &start));
    const std::string image = temp.Read("a.iso");
    // Only the part from start on is burnt. The file is then replaced by what the drive gives
    // back, so the checks see the disc and not the generator's output.
    ASSERT_OK(recorder.Burn(image.substr(start * kBlock), kLeaveOpen));
    temp.Write("a.iso", recorder.drive.ReadBlocks(0, image.size() / kBlock));
    EXPECT_EQ(Run("isoinfo -J -f -i a.iso"), "/" + name + "\n");

    Load();
    EXPECT_TRUE(ReadTree(Mount(Type::Joliet)) == trees.back());
    auto* sessions = FindExtensionOf<IVorxFSExtVirtualMultisession>(*mounted->driver);
    ASSERT_EQ(sessions->GetSessionCount(), std::ssize(trees));
    VorxVirtualSessionInfo info;
    ASSERT_EQ(sessions->GetSessionInfo(sessions->GetSessionCount() - 1, &info), FSResult::Ok);
    EXPECT_EQ(ToUtf8(info.name), name);
    EXPECT_EQ(info.first_block, start);
    EXPECT_EQ(info.time.year, 2021);
    for (int32_t i = 0; i < sessions->GetSessionCount(); ++i) {
      ASSERT_EQ(sessions->SelectSession(i), FSResult::Ok);
      // The volume is fetched anew after each selection, to read the tree of the session just
      // selected.
      mounted->volume.reset(mounted->driver->GetVolume(1));
      EXPECT_TRUE(ReadTree(*mounted->volume) == trees[i]) << i;
    }
    EXPECT_EQ(sessions->SelectSession(sessions->GetSessionCount()), FSResult::OutOfRange);
    start = sessions->GetNextWritableBlock();
    EXPECT_EQ(start * kBlock, access->bytes.size());
    // CopyChunk gets no length, so the string must have the full size before the call.
    chunk.resize(sessions->GetChunkSize());
    sessions->CopyChunk(chunk.data());
  }
}

TEST_F(IsoDriver, DamageGivesErrors) {
  temp.Write("in/folder/file", RandomBytes(3 * kBlock));
  // Without padding the image ends with data of the file, so cutting off its last block really
  // loses content.
  Run("genisoimage -no-pad -o a.iso in");
  // Each damage runs on a freshly loaded image and looks its records up only then. The first gives
  // FOLDER the block of the root, from the root record at byte 156 of the descriptor in block 16,
  // so that the folder contains itself.
  const std::function<void()> damages[] = {
      [&] {
        std::copy_n(&access->bytes[16 * kBlock + 156 + kRecordBlock], 4,
                    RecordOf("FOLDER") + kRecordBlock);
      },
      [&] { WriteLittleEndian32(RecordOf("FOLDER") + kRecordSize, 0xFFFFF800); },
      [&] { WriteLittleEndian32(RecordOf("FILE.;1") + kRecordBlock, 0xFFFFFFFF); },
      [&] { RecordOf("FILE.;1")[kRecordIdentifier - 1] = 200; },
      [&] { RecordOf("FILE.;1")[kRecordFlags] = 0x80; },
      [&] {
        const uint32_t folder = ReadLittleEndian32(RecordOf("FOLDER") + kRecordBlock);
        std::fill_n(&access->bytes[folder * kBlock], kBlock, '\0');
      },
      [&] { WriteLittleEndian32(RecordOf("FOLDER") + kRecordSize, 0); },
      [&] { access.emplace(access->bytes.substr(0, access->bytes.size() - kBlock)); },
  };
  for (const auto& damage : damages) {
    Load();
    damage();
    // An error anywhere makes the whole tree come back as nullopt. The pointer difference prints
    // the index of the damage.
    EXPECT_EQ(ReadTree(Mount(Type::ISO9660)), std::nullopt) << &damage - damages;
  }
  mounted.reset();
  access.emplace(RandomBytes(40 * kBlock));
  // Random blocks hold no volume descriptor, so mounting itself has to fail.
  EXPECT_FALSE(MountedDriver(kIsoDriverModule, *access));
}

}  // namespace
}  // namespace vorx::test
