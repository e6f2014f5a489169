/*
 * Checks single compilation items first and whole imports after that. Small local classes play the
 * parts an item depends on: a handle that names a file or offers a callback, a factory that
 * recodes the content, a file system held in memory. The item tests follow content, length, times,
 * names and extensions from where they are set, through a copy, to where they are read. The import
 * tests build a source, bring it in below the root of a TestOwner and compare the result, or look
 * up the latest error when the import has to fail.
 */
#include "compilation/items/callback_pfile.h"
#include "compilation/items/pfile_factory.h"
#include "compilation/items/portable_rock_ridge_info.h"
#include "compilation/items/vms_chunk_file.h"
#include "contracts/file_system/entry_snapshots.h"
#include "foundation/files/mem_pfile.h"
#include "foundation/files/portable_file.h"
#include "support/errors/error_list.h"
#include "support/text/text.h"
#include "tests/compilation/items/test_owner.h"
#include "tests/support/memory_file_system.h"
#include "tests/support/temp_folder.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

// Looks for a fragment instead of comparing the whole description, so a check holds whatever else
// the text carries.
bool LatestErrorSays(std::u16string_view text) {
  return GetLatestErrorDescription(true).find(text) != std::u16string::npos;
}

// Hands out one fixed text and then stays at its end, so an instance can be read through once.
// Handle therefore makes a new one for each request.
class TextCallback : public VorxImplements<CVorxIsoDataCallback> {
 public:
  uint32_t Transfer(void* buffer, uint32_t count) override {
    // The copy takes the smaller of count and what is left, so cutting off the same number cannot
    // run past the end. At the end it moves nothing and returns 0.
    const size_t moved = rest_.copy(static_cast<char*>(buffer), count);
    rest_.remove_prefix(moved);
    return moved;
  }
  VORX_BOOL IsAtEnd() override { return rest_.empty(); }
  VORX_BOOL HasFailed() override { return false; }

 private:
  std::string_view rest_ = "from a callback";
};

// Names a file, or else offers the callback. Some callers' handles write no terminator.
class Handle : public VorxImplements<CVorxIsoHandle> {
 public:
  Handle(std::u16string path, bool terminates) : path_(std::move(path)), terminates_(terminates) {}
  CVorxIsoHandle* Clone() override { return new Handle(path_, terminates_); }
  // Returns the full length of the path whatever the capacity, so a caller can tell that its
  // buffer was too small. An empty path gives 0, which is how a handle shows that it names no
  // file.
  int32_t GetFileName(char16_t* buffer, int32_t capacity) override {
    if (terminates_) {
      CopyText({buffer, static_cast<size_t>(capacity)}, path_);
    } else {
      // Writes no terminator and leaves the rest of the buffer as it was, so the returned length
      // alone tells where the path ends.
      path_.copy(buffer, std::min<size_t>(path_.size(), capacity));
    }
    return path_.size();
  }
  CVorxIsoDataCallback* CreateDataCallback() override { return new TextCallback; }

 private:
  std::u16string path_;
  bool terminates_;
};

// Builds the item from a source that hands out a Handle. The source is a local and is gone on
// return, so the item has to live on what it took while it was being constructed. The cast picks
// the constructor that takes a CFileSystemItem, the way by which items from outside come in.
std::unique_ptr<Item> ItemWithHandle(const std::u16string& path, bool terminates = true) {
  struct Source : Item {
    using Item::Item;
    CVorxIsoHandle* CloneContentHandle() override { return new Handle(path, terminates); }
    std::u16string path;
    bool terminates = true;
  } source(nullptr);
  source.path = path;
  source.terminates = terminates;
  return std::make_unique<Item>(nullptr, static_cast<CFileSystemItem&>(source));
}

TEST(IsoItem, TakesItsFactsAndItsContentFromAFile) {
  TempFolder folder;
  TestOwner owner;
  CPortableFile source(folder.Write("Notes.txt", "some notes"), OpenMode::Read);
  const std::unique_ptr<Item> item = owner.MakeItemFromFile(&source);
  EXPECT_EQ(item->GetName(), u"Notes.txt");
  EXPECT_EQ(item->GetDataLength(), 10u);
  EXPECT_EQ(ReadAll(*item->OpenContentFile()), "some notes");

  EXPECT_EQ(item->GetRecordTime(), source.GetLastWriteTime());
  // The item was made before this is set, so it has to ask its owner on each call. The owner's
  // time replaces the record time alone; the modification time stays that of the file.
  owner.time_for_writing = CPortableTime(86400);
  EXPECT_EQ(item->GetRecordTime(), CPortableTime(86400));
  EXPECT_EQ(item->GetModificationTime(), source.GetLastWriteTime());

  // Compares the item's 10 bytes with the start of what was written. 22 bytes with the right
  // beginning are equal, since the rest counts as padding; 9 bytes are different, because the last
  // one is missing.
  const auto compare = [&](std::string_view written) {
    CMemPFile disc(written.data(), written.size());
    return item->CompareWithWrittenData(disc);
  };
  EXPECT_EQ(compare("some notes and padding"), Item::Comparison::Equal);
  EXPECT_EQ(compare("some noteS"), Item::Comparison::Different);
  EXPECT_EQ(compare("some note"), Item::Comparison::Different);
}

TEST(IsoItem, ReadsThroughItsContentHandle) {
  TempFolder folder;
  EXPECT_EQ(ReadAll(*ItemWithHandle(folder.Write("a", "on disk"))->OpenContentFile()), "on disk");
  const std::u16string long_path(3000, u'p');
  // The handle reports 3000 units however few were asked for, so the path has to come back whole
  // and not cut to the size of some buffer.
  EXPECT_EQ(ItemWithHandle(long_path)->GetContentPath(), long_path);
  // Nothing of a path asked for before shows behind the next one.
  EXPECT_EQ(ItemWithHandle(std::u16string(900, u'q'))->GetContentPath(), std::u16string(900, u'q'));
  // With no terminator behind the five letters, the item must cut the path by the length that the
  // handle returned.
  EXPECT_EQ(ItemWithHandle(u"short", /*terminates=*/false)->GetContentPath(), u"short");

  // The clone outlives the item and the file that it came from.
  const std::unique_ptr<PFile> clone = ItemWithHandle(u"")->OpenContentFile()->Clone();
  // The empty path made the handle report a length of 0, so this content comes from its data
  // callback.
  EXPECT_EQ(ReadAll(*clone), "from a callback");
  // An item with neither a file nor a handle opens nothing; the result is null and not an empty
  // file.
  EXPECT_EQ(Item(nullptr).OpenContentFile(), nullptr);
}

TEST(CallbackFile, TellsAnEndFromAFailure) {
  const auto read = [](uint32_t answer, bool failed) {
    // The callback gives the same answer every time and leaves the buffer alone, because this test
    // looks at the result and the count and not at the data.
    CCallbackPFile file([=](void*, uint32_t) { return answer; }, [=] { return failed; });
    char buffer[10];
    // Starts at a value that no case expects, so a Read that leaves the count unset is noticed.
    uint32_t count = 99;
    const bool ok = file.Read(buffer, sizeof buffer, &count) == kFileOk;
    return std::pair(ok, count);
  };
  // A full answer is a success even while the source reports a failure; that question matters once
  // the answer is short. So 4 of 10 bytes is the end of the data in the second case and an error
  // in the third, which still reports the 4 bytes that arrived.
  EXPECT_EQ(read(10, true), std::pair(true, 10u));
  EXPECT_EQ(read(4, false), std::pair(true, 4u));
  EXPECT_EQ(read(4, true), std::pair(false, 4u));
  // An answer larger than the request cannot be a count of bytes in the buffer. It fails with a
  // count of 0, although the source itself reports no failure.
  EXPECT_EQ(read(UINT32_MAX, false), std::pair(false, 0u));
}

TEST(IsoItem, AFileFactoryDecidesContentAndLength) {
  // Doubles the content, so a length or a text taken from behind the factory's back shows at once:
  // 2 bytes where 4 are expected.
  struct Doubler : ICodingPFileFactoryInterface {
    std::unique_ptr<PFile> CreatePFile(std::unique_ptr<PFile> content, Item&) override {
      ++calls;
      std::string text = ReadAll(*content);
      text += text;
      return std::make_unique<CMemPFile>(text.data(), text.size());
    }
    int calls = 0;
  } factory;
  const uint8_t bytes[] = {'a', 'b'};
  CVMSChunkFile item(nullptr, bytes);
  item.SetPFileFactory(&factory);
  // Asks twice, 4 + 4, while the factory is called once: the coded length is remembered, since
  // finding it means coding the whole content.
  EXPECT_EQ(item.GetDataLength() + item.GetDataLength(), 8u);
  EXPECT_EQ(factory.calls, 1);
  EXPECT_EQ(ReadAll(*item.OpenContentFile()), "abab");

  // Releasing the factory must also drop the remembered length of 4, so that the item reports its
  // own 2 bytes again. The reference count of 1 shows that the item no longer holds the factory,
  // which lives on this test's stack.
  EXPECT_TRUE(item.ReleasePFileFactory());
  EXPECT_EQ(factory.GetReferenceCount(), 1);
  EXPECT_EQ(item.GetDataLength(), 2u);
}

TEST(IsoItem, KeepsOneOfEachUdfExtensionAndDropsOnlyItsOwn) {
  Item item(nullptr);
  const ExtUDFFileEntryClone first({1}, 10, 0, 0), second({2}, 20, 0, 0);
  // Attaching a second entry reports success and yet keeps the first, as the value 10 below shows.
  // A caller cannot tell from the result whether its own entry was taken.
  EXPECT_TRUE(item.AttachUDFFileEntry(&first) && item.AttachUDFFileEntry(&second));
  EXPECT_EQ(FindExtensionOf<IVorxFSExtUDFFileEntry>(item)->GetEntryValue(), 10u);
  // The second call has to find the extension that the first one made, not add another.
  EXPECT_EQ(item.EnsureDataExtentsExtension(), item.EnsureDataExtentsExtension());
  item.DropUDFFileEntry();
  item.DropDataExtentsExtension();
  EXPECT_EQ(item.GetExtensionCount(), 0);

  // This extension comes from outside, so the item did not make it. Ensure followed by Drop has to
  // leave exactly this one.
  item.AddExtension(MakeVorxPtr<CCloneVorxFSExtUDFFileDataExtents>());
  item.EnsureDataExtentsExtension();
  item.DropDataExtentsExtension();
  EXPECT_EQ(item.GetExtensionCount(), 1);
  // Unlike the Drop call above, this removes the extension from outside too, and the empty source
  // brings no other.
  item.CopyPropertiesAndDropExtents(Item(nullptr));
  EXPECT_EQ(item.GetExtensionCount(), 0);
}

// An item keeps one time where all are the same, and each name apart from the others.
TEST(IsoItem, ChangesOneTimeOrNameWithoutTheOthers) {
  const CPortableTime early(1000), late(2000);
  Item source(nullptr);
  source.SetModificationTime(early);
  Item item(nullptr, static_cast<CFileSystemItem&>(source));
  // Until now one stored time served for all of them. Changing one means giving the others their
  // own places first, or they would move along with it.
  item.SetModificationTime(late);
  EXPECT_EQ(item.GetCreationTime(), early);
  EXPECT_EQ(item.GetAccessTime(), early);
  EXPECT_EQ(item.GetAddedTime(), early);
  item.SetAccessTime(late);
  // An empty time is a value of its own. After the copy it must read back as empty and not fall
  // back to one of the others.
  item.SetCreationTime(CPortableTime());
  Item copy(nullptr);
  copy.CopyPropertiesFrom(item);
  EXPECT_EQ(copy.GetModificationTime(), late);
  EXPECT_EQ(copy.GetAccessTime(), late);
  EXPECT_EQ(copy.GetCreationTime(), CPortableTime());
  EXPECT_EQ(copy.GetAddedTime(), early);

  // A name may be set from one of the item's own.
  item.SetName(u"Holiday photograph");
  // The argument is a view into the item's own text. A setter that releases or moves the old text
  // before it has read the new one would copy from memory that is already gone.
  item.SetJolietName(item.GetOwnName());
  item.SetIsoName(item.GetOwnName().substr(0, 7));
  item.SetName(item.GetHeldName(NameKind::IsoLevel1));
  EXPECT_EQ(item.GetOwnName(), u"Holiday");
  EXPECT_EQ(item.GetHeldName(NameKind::Long), u"Holiday photograph");
  // The ISO name came from the first 7 units of a longer text, where a space follows. The stored
  // name needs its own terminator, because readers may use data() as a C string.
  EXPECT_EQ(item.GetHeldName(NameKind::IsoLevel1).data()[7], u'\0');
  item.SetName(item.GetHeldName(NameKind::Long));
  EXPECT_EQ(item.GetOwnName(), u"Holiday photograph");
}

// Names, orders and counts that few items have come along with a copy, and go when the source
// has none.
TEST(IsoItem, CopiesWhatFewItemsHaveAndDropsIt) {
  Item source(nullptr);
  source.SetName(u"Report");
  source.SetIsoLevel2Name(u"REPORT_2025");
  source.SetJolietName(u"Report 2025");
  source.SetFileOrderValue(-3);
  source.SetListOrderValue(7);
  Item copy(nullptr);
  copy.CopyPropertiesFrom(source);
  EXPECT_EQ(std::tuple(copy.GetHeldName(NameKind::IsoLevel2), copy.GetHeldName(NameKind::Long),
                       copy.GetFileOrderValue(), copy.GetListOrderValue()),
            std::tuple(u"REPORT_2025", u"Report 2025", -3, 7));

  Item plain(nullptr);
  plain.SetName(u"Plain");
  // The copy already holds all the rare values. The plain source has none of them, so copying must
  // clear what is there and not merely skip what is missing.
  copy.CopyPropertiesFrom(plain);
  EXPECT_EQ(std::tuple(copy.GetHeldName(NameKind::IsoLevel2), copy.GetHeldName(NameKind::Long),
                       copy.GetFileOrderValue(), copy.GetListOrderValue(), copy.GetFileCount()),
            std::tuple(u"", u"", 0, 0, 0U));
  // Clearing the copy must not reach into the source from which those values first came.
  EXPECT_EQ(source.GetHeldName(NameKind::Long), u"Report 2025");
}

TEST(IsoItem, KeepsItsExtensionsInTheOrderOfAdding) {
  Item item(nullptr);
  const ExtUDFFileEntryClone entry({1}, 10, 0, 0);
  item.AddExtension(MakeVorxPtr<CCloneVorxFSExtUDFFileDataExtents>());
  EXPECT_TRUE(item.AttachUDFFileEntry(&entry));
  item.AddExtension(MakeVorxPtr<CCloneVorxFSExtUDFFileDataExtents>());
  // Stops the test here if the count is wrong, since the pointers fetched next are used as markers
  // for the rest of it.
  ASSERT_EQ(item.GetExtensionCount(), 3);
  IVorxFileSystemExtension* const first = item.GetExtension(0);
  IVorxFileSystemExtension* const last = item.GetExtension(2);
  // An index past the end or below zero gives null, so a caller may count upwards until nothing
  // comes back.
  EXPECT_EQ(item.GetExtension(3), nullptr);
  EXPECT_EQ(item.GetExtension(-1), nullptr);
  EXPECT_TRUE(item.RemoveExtension(first));
  EXPECT_EQ(item.GetExtension(0), FindExtensionOf<IVorxFSExtUDFFileEntry>(item));
  EXPECT_EQ(item.GetExtension(1), last);
  // The pointer no longer belongs to the item. A second removal finds nothing, says so, and leaves
  // the other two in place.
  EXPECT_FALSE(item.RemoveExtension(first));
  EXPECT_EQ(item.GetExtensionCount(), 2);
}

TEST(IsoItem, KeepsTheOrderOfManyExtensionsAsSomeAreRemovedAndMoreAdded) {
  Item item(nullptr);
  // Mirrors the extensions by address. Each change is made to the item and to this list, and at
  // the end both must agree position by position.
  std::vector<IVorxFileSystemExtension*> expected;
  const auto add = [&] {
    item.AddExtension(MakeVorxPtr<CCloneVorxFSExtUDFFileDataExtents>());
    // Takes the address from the last index, so an extension that landed anywhere else would upset
    // the comparison below.
    expected.push_back(item.GetExtension(item.GetExtensionCount() - 1));
  };
  const auto remove = [&](size_t index) {
    EXPECT_TRUE(item.RemoveExtension(expected[index]));
    expected.erase(expected.begin() + static_cast<ptrdiff_t>(index));
  };
  // Numbered 0 to 5, the extensions go from 0 1 2 3 4 5 to 0 1 2 4 5, then 1 2 4 5, then 1 2 4.
  // The four added afterwards must follow these three, which makes seven.
  for (int i = 0; i < 6; ++i) add();
  remove(3);  // past the first, inside the shared block
  remove(0);
  remove(3);  // the last
  for (int i = 0; i < 4; ++i) add();
  ASSERT_EQ(item.GetExtensionCount(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(item.GetExtension(static_cast<int32_t>(i)), expected[i]) << i;
  }
  EXPECT_EQ(item.GetExtension(static_cast<int32_t>(expected.size())), nullptr);
}

TEST(IsoItem, OffersALayerBreakOnlyWhereNothingNeedsPatching) {
  // A break falls on a multiple of 16 within the file and between lowest and highest. The file has
  // 40 blocks, 100 to 139 in the first four cases: 112 is the first choice, 128 the next when
  // lowest is 113, and from 129 on the next multiple, 144, is past the end. Of the VOB files here
  // only VTS_01_1 offers a break, and only at its own start: 96 is a multiple of 16, while 100 is
  // not, and 112 is not offered instead.
  const struct {
    std::u16string_view name;
    uint32_t start, lowest, highest;
    std::optional<uint32_t> expected;
  } cases[] = {
      {u"data.bin", 100, 0, 1000, 112},   {u"data.bin", 100, 113, 1000, 128},
      {u"data.bin", 100, 129, 1000, {}},  {u"data.bin", 100, 0, 111, {}},
      {u"VTS_01_1.vob", 96, 0, 1000, 96}, {u"VTS_01_1.VOB", 100, 0, 1000, {}},
      {u"VTS_01_2.VOB", 96, 0, 1000, {}}, {u"VIDEO_TS.VOB", 96, 0, 1000, {}},
  };
  for (const auto& [name, start, lowest, highest, expected] : cases) {
    Item item(nullptr);
    item.SetName(name);
    item.SetStartBlock(start);
    item.SetSize(40 * 2048);
    EXPECT_EQ(item.FindLayerBreakBlock(lowest, highest), expected) << ToUtf8(name) << lowest;
  }
}

TEST(RockRidge, DerivesTheModeFromTheWindowsAttributes) {
  // The modes are octal. A file starts from 0666 and gains the execute bits by its extension in
  // any case of letters; the name "exe" has no extension and gains none. Read-only takes away the
  // write bits, 0777 to 0555. A directory has its execute bits without an extension, since they
  // allow entering it.
  const std::tuple<std::u16string, uint32_t, uint32_t> cases[] = {
      {u"exe", 0, 0100666},
      {u"setup.Cmd", 0, 0100777},
      {u"SETUP.EXE", kFileAttributeReadOnly, 0100555},
      {u"folder", kFileAttributeDirectory | kFileAttributeReadOnly, 040555},
  };
  for (const auto& [name, attributes, mode] : cases) {
    FileInfoRecord file(name, {.attributes = attributes, .write_time = 1600000000});
    Item item(nullptr);
    item.AddExtension(MakeVorxPtr<CPortableRockRidgeInfo>(file, u"on the disc"));

    // Looks at a copy made through the interface, so the name, mode and times must survive copying
    // and not merely construction.
    Item copy(nullptr, static_cast<CFileSystemItem&>(item));
    const PosixAttributes posix = PosixAttributes::Of(*FindExtensionOf<IVorxFSExtPosix>(copy));
    EXPECT_EQ(posix.mode, mode);
    EXPECT_EQ(UpToTerminator(posix.name_texts), u"on the disc");
    EXPECT_EQ(posix.time_flags, 0x0F);
    EXPECT_EQ(posix.times[ToNumber(PosixTime::Modification)], CPortableTime(1600000000));
  }
}

// A copy keeps one text for its own name and its Rock Ridge name, which must outlast a new name.
TEST(RockRidge, KeepsItsNameWhenTheItemIsRenamed) {
  const auto rock_ridge_name = [](Item& item) {
    const PosixAttributes posix = PosixAttributes::Of(*FindExtensionOf<IVorxFSExtPosix>(item));
    return std::u16string(UpToTerminator(posix.name_texts));
  };
  Item source(nullptr);
  source.SetName(u"photo.jpeg");
  source.AddExtension(MakeVorxPtr<CPortableRockRidgeInfo>(
      FileInfoRecord(u"photo.jpeg", {.write_time = 1600000000}), u"photo.jpeg"));
  auto copy = std::make_unique<Item>(nullptr, static_cast<CFileSystemItem&>(source));
  Item copy_of_copy(nullptr, static_cast<CFileSystemItem&>(*copy));
  copy->SetName(u"renamed.jpeg");
  EXPECT_EQ(rock_ridge_name(*copy), u"photo.jpeg");
  // Takes away the item in the middle. The second copy got its Rock Ridge name through that item,
  // so the text has to stay alive without it.
  copy.reset();
  EXPECT_EQ(rock_ridge_name(copy_of_copy), u"photo.jpeg");
  // The same must hold for a copy into an existing item, this time with the source renamed.
  copy_of_copy.CopyPropertiesFrom(source);
  source.SetName(u"renamed.jpeg");
  EXPECT_EQ(rock_ridge_name(copy_of_copy), u"photo.jpeg");
}

TEST(ItemImport, CopiesATreeInFrontOrderWithItsNamesWhole) {
  TestOwner source, target;
  // The names end in different ways after the semicolon, or in nothing at all, and each must
  // arrive as it is, without being cut at the semicolon or the dot.
  source.Add("FILE.TXT;1");
  source.Add(source.Add("DIR.;1/"), "Дом.;12");
  for (const char* kept : {"A;", "A;1B"}) source.Add(kept);
  Item& old = source.Add("...;1", 7);
  old.SetEntryKind(EntryKind::Imported);
  old.SetStartBlock(42);
  old.AddAttributes(kFileAttributeHidden);

  ASSERT_TRUE(target.root().AddItemsFrom(source.root()));
  // The last file added comes out first and the directory follows all the files of its level, so
  // the order differs from that of the source.
  EXPECT_EQ(NamesBelow(target.root()),
            (Names{"...;1", "A;1B", "A;", "FILE.TXT;1", "DIR.;1", "Дом.;12"}));
  // The item with the special facts was added last and is therefore first here. It must keep its
  // state, start block, size and hidden attribute, or its data could not be found again.
  Item& copy = *target.root().GetFirstChildItem();
  EXPECT_EQ(std::tuple(copy.GetMsType(), copy.GetStartBlock(), copy.GetSize(), copy.IsHidden()),
            std::tuple(MultisessionState::Imported, 42u, 7u, true));
}

TEST(ItemImport, StopsAtAThousandLevels) {
  TestOwner source, fits, too_deep;
  Item* folder = &source.root();
  // Makes one folder fewer than the limit, so the file below them sits exactly at the limit and
  // still fits. A folder at that same level fails the import even though it is empty.
  for (int level = 1; level < Item::kMaxImportDepth; ++level) folder = &source.Add(*folder, "d/");
  source.Add(*folder, "file");
  EXPECT_TRUE(fits.root().AddItemsFrom(source.root()));
  source.Add(*folder, "d/");
  EXPECT_FALSE(too_deep.root().AddItemsFrom(source.root()));
  EXPECT_TRUE(LatestErrorSays(u"Too many nested subdirectories"));
}

// Holds a disc with one folder and one file in it. A test changes these nodes first and then calls
// Import, which reads them afresh through a new root entry each time.
class DiscImport : public testing::Test {
 protected:
  bool Import() {
    MemoryEntry root(disc.root());
    return owner.root().AddEntriesFromFileSystemDirectory(root);
  }

  // Must be declared before folder and file, which are references to nodes made in it.
  MemoryFileSystem disc;
  MemoryNode& folder = disc.AddFolder(disc.root(), u"folder");
  MemoryNode& file = disc.AddFile(folder, u"file", "12345");
  TestOwner owner;
};

TEST_F(DiscImport, KeepsPlaceSizeTimeAndExtensions) {
  file.created = VorxFSTime{.day = 1, .month = 1, .year = 1990};
  file.modified = VorxFSTime{.hour = 1, .day = 1, .month = 7, .year = 2020, .zone_hours = 2};
  file.extension = MakeVorxPtr<CCloneVorxFSExtCDFS>(IVorxFSExtCDFS::kHidden, 0, 0, 1);
  ASSERT_TRUE(Import());
  // Lets go of the disc's own extension before the checks, so the item has to hold its own
  // reference or copy.
  file.extension.reset();

  Item& item = *owner.tree.FindByPath(u"\\folder\\file", NameKind::Own);
  EXPECT_EQ(item.GetEntryKind(), EntryKind::Imported);
  EXPECT_EQ(item.GetStartBlock(), file.location);
  EXPECT_EQ(item.GetDataLength(), 5u);
  // The time is taken from the modification, not the creation in 1990. 01:00 on 1 July in a zone
  // two hours ahead of UTC is 23:00 on 30 June.
  EXPECT_EQ(item.GetRecordTime(), CPortableTime::FromUtc(2020, 6, 30, 23, 0, 0));
  // Hidden was set in the extension alone, so the import has to carry it over into the item's
  // attributes.
  EXPECT_EQ(item.GetAttributeBits(), CFileSystemItem::kHiddenAttribute);
  EXPECT_EQ(FindExtensionOf<IVorxFSExtCDFS>(item)->GetVolumeSequenceNumber(), 1);
}

TEST_F(DiscImport, FailsOnAFolderThatCannotBeReadToItsEnd) {
  // A listing that breaks off must not pass for one that has ended, or the import would lose files
  // without a word. The error names the folder by its path.
  folder.unreadable_child = 1;
  EXPECT_FALSE(Import());
  EXPECT_TRUE(LatestErrorSays(u"cannot be read: \\folder"));
}

TEST_F(DiscImport, FailsOnACycleWhetherOrNotTheDriverKnowsLocations) {
  // Makes the folder its own child. While it has a location, meeting that location again gives the
  // cycle away.
  folder.children.push_back(&folder);
  EXPECT_FALSE(Import());
  EXPECT_TRUE(LatestErrorSays(u"linked more than once"));
  // Without a location there is nothing to recognise the folder by, so the limit on nesting has to
  // end the walk instead.
  folder.location = 0;
  EXPECT_FALSE(Import());
  EXPECT_TRUE(LatestErrorSays(u"Too many nested"));
}

}  // namespace
}  // namespace vorx::test
