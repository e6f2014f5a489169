#include "compilation/content/content_converter.h"
#include "compilation/content/file_content_pipe.h"
#include "foundation/files/portable_file.h"
#include "tests/compilation/items/test_owner.h"
#include "tests/support/temp_folder.h"
#include "vorx/helpers.h"

namespace vorx::test {
namespace {

using namespace FileSystemContent;

// Writes its pieces, then answers `result`.
struct Producer : IFileProducer {
  explicit Producer(Names texts = {}, int32_t code = 0) : pieces(std::move(texts)), result(code) {}

  int32_t Produce(IDataInputStream2* stream) override {
    for (const std::string& piece : pieces) {
      if (!stream->Write(piece.data(), piece.size())) refused = true;
    }
    if (throws) throw std::runtime_error("broken");
    return result;
  }
  void Release() override { ++releases; }
  void* Destroy(uint32_t) override { return nullptr; }

  Names pieces;
  int32_t result;
  bool throws = false;
  bool refused = false;
  int releases = 0;
};

template <typename View, typename Object>
View& ViewOf(Object& object, const char* name) {
  return *static_cast<View*>(object.GetInterface(name));
}

Item& ItemOf(IDirectoryEntry& entry) { return ViewOf<Item>(entry, "CAbstractIsoItemInfo"); }

TEST(ContentPipe, DeliversEveryByteHoweverEitherSideCutsThem) {
  const std::string data = RandomBytes(5000);
  for (const auto& [write_size, read_size] : {std::pair(3u, 4000u), {5000u, 30u}, {100u, 100u}}) {
    Producer producer({""});
    for (size_t at = 0; at < data.size(); at += write_size) {
      producer.pieces.push_back(data.substr(at, write_size));
    }
    CFileContentPipe pipe(&producer);
    std::string received;
    for (uint32_t count = read_size; count == read_size;) {
      std::string buffer(read_size, '?');
      count = pipe.Read(buffer.data(), read_size);
      received += buffer.substr(0, count);
      EXPECT_EQ(buffer.find_first_not_of('\0', count), buffer.npos);
    }
    EXPECT_EQ(received, data);
    EXPECT_TRUE(pipe.IsFinished());
  }
}

TEST(ContentPipe, ReportsAProducerThatFailsThrowsOrIsMissing) {
  Producer failing({"abc"}, 5), throwing({"abc"});
  throwing.throws = true;
  for (Producer* producer : {&failing, &throwing, static_cast<Producer*>(nullptr)}) {
    CFileContentPipe pipe(producer);
    char buffer[10];
    EXPECT_EQ(pipe.Read(buffer, sizeof buffer), producer ? 3u : 0u);
    EXPECT_TRUE(pipe.HasFailed());
    EXPECT_FALSE(pipe.IsFinished());
  }
}

TEST(ContentPipe, StopsTheProducerWhenTheReaderLeaves) {
  for (uint32_t wanted : {0, 2}) {
    Producer producer({"abc", "def"});
    char buffer[2];
    EXPECT_EQ(CFileContentPipe(&producer).Read(buffer, wanted), wanted);
    EXPECT_TRUE(producer.refused);
  }
}

class Content : public testing::Test {
 protected:
  Producer producer{{"hello, ", "world"}};
  TestOwner owner;
  VorxPtr<CCompilationContentConverter> converter = CreateCompilationContentConverter(owner);
  IDirectoryContainer& root = *converter->GetRootContainer();
  IDirectory2& lookup = ViewOf<IDirectory2>(root, "IDirectory2");
};

TEST_F(Content, PassesVolumeSettingsOn) {
  converter->SetVolumeName(u"All");
  auto& volume =
      ViewOf<IFileSystemDescContainerVolume>(*converter, "IFileSystemDescContainerVolume");
  volume.SetIsoVolumeName("ISO");
  ViewOf<IFileSystemDescContainerUDFRev>(*converter, "IFileSystemDescContainerUDFRev")
      .SetUDFRevision(5);

  EXPECT_STREQ(volume.GetIsoVolumeName(), "ISO");
  EXPECT_EQ(ToUtf8(converter->GetVolumeName()) + ToUtf8(volume.GetJolietVolumeName()) +
                ToUtf8(volume.GetUDFVolumeName()),
            "ISOAllAll");
  EXPECT_EQ(owner.udf_revision, 5u);
  EXPECT_EQ(converter->GetInterface("ifilesystemdesccontainer"), nullptr);
  EXPECT_EQ(converter->GetInterface(nullptr), nullptr);

  CCompilationContentConverter unattached;
  EXPECT_EQ(*unattached.GetVolumeName(), 0);
  EXPECT_EQ(unattached.GetRootContainer()->AddDirectory(u"a", 0), nullptr);
}

TEST_F(Content, AppendsEntriesUnderNewNamesOnly) {
  TempFolder folder;
  const std::u16string source = folder.Write("source", "12345");
  ASSERT_TRUE(root.AddDirectory(u"Folder", 7));
  ASSERT_TRUE(root.AddExistingFile(u"File", source.c_str(), 1, 2));
  EXPECT_FALSE(root.AddProducedFile(u"FOLDER", &producer, 0, 0, 0));
  EXPECT_FALSE(root.AddDirectory(u"", 0));
  EXPECT_FALSE(root.AddExistingFile(u"Missing", folder.Path("missing").c_str(), 0, 0));
  EXPECT_EQ(producer.releases, 0);

  ASSERT_EQ(root.GetEntryCount(), 2u);
  EXPECT_EQ(root.GetEntry(0)->GetValueB(), 7);
  EXPECT_EQ(root.GetEntry(-1), root.GetEntry(0));
  EXPECT_EQ(root.GetFileEntry(0), nullptr);
  EXPECT_EQ(root.GetEntry(2), nullptr);

  IDirectoryEntryContainer2& file = *root.GetFileEntry(1);
  EXPECT_EQ(file.GetSourcePath(), source);
  EXPECT_EQ(ReadAll(*ItemOf(file).OpenContentFile()), "12345");
  CPortableFile(source, OpenMode::ReadWrite).Delete();
  EXPECT_EQ(file.MeasureSize(), IDirectoryEntry::ENTRY_FAILED);
  EXPECT_EQ(file.GetSize(), 5u);
}

TEST_F(Content, ANameMeansTheOwnChildBeforeAnyOther) {
  IDirectoryContainer& outer = *root.AddDirectory(u"x", 0);
  IDirectoryContainer& early = *outer.AddDirectory(u"early", 0);
  IDirectoryContainer* const deep = early.AddDirectory(u"x", 0);
  IDirectoryContainer* const child = outer.AddDirectory(u"x", 0);
  auto& search = ViewOf<IDirectoryContainerSearch>(outer, "IDirectoryContainerSearch");

  EXPECT_EQ(outer.FindDirectory(u"X"), child);
  EXPECT_TRUE(outer.RemoveEntry(u"x"));
  EXPECT_EQ(outer.FindDirectory(u"x"), deep);
  EXPECT_EQ(search.SearchDirectory(u"x", IDirectoryContainerSearch::kChildrenOnly, 0), nullptr);
  EXPECT_TRUE(early.RemoveEntry(u"x"));
  EXPECT_FALSE(outer.RemoveEntry(u"x"));
  EXPECT_EQ(NamesBelow(owner.root()), (Names{"x", "early"}));

  auto& times = ViewOf<IDirectoryContainerTime>(root, "IDirectoryContainerTime");
  EXPECT_TRUE(times.SetDirectoryModificationTime(u"early", 1000));
  EXPECT_EQ(ViewOf<Item>(early, "CIsoList").GetRecordTime(), CPortableTime(1000));
}

TEST_F(Content, AdaptersShowItemsOfOtherOrigin) {
  Item& file = owner.Add(owner.Add("VIDEO_TS/"), "VIDEO_TS.IFO", 6144);
  file.SetSourcePath(u"somewhere");
  EXPECT_EQ(root.GetEntry(0), nullptr);

  IDirectoryEntry2* const folder = lookup.FindEntry(u"video_ts");
  IDirectoryEntry2& entry =
      *ViewOf<IDirectory2>(*folder->GetDirectory(), "IDirectory2").FindEntry(u"video_ts.ifo");
  EXPECT_EQ(&ItemOf(entry), &file);
  EXPECT_EQ(entry.GetSize(), 6144u);
  EXPECT_EQ(ToUtf8(entry.GetSourcePath()), "somewhere");
  folder->Release();
  EXPECT_TRUE(lookup.FindEntry(u"video_ts"));  // left for the container to delete
}

TEST_F(Content, PathsBelongToOneCompilationAndGoWithTheirFolders) {
  const char* const kPaths = "IDirectoryContainerFastAddAndRemove";
  auto& paths = ViewOf<IDirectoryContainerFastAddAndRemove>(root, kPaths);
  ASSERT_TRUE(paths.AddDirectoryPath(u"A", 0));

  TestOwner other;
  const auto other_converter = CreateCompilationContentConverter(other);
  EXPECT_TRUE(
      ViewOf<IDirectoryContainerFastAddAndRemove>(*other_converter->GetRootContainer(), kPaths)
          .AddDirectoryPath(u"A", 0));

  EXPECT_FALSE(paths.AddDirectoryPath(u"A", 0));
  EXPECT_TRUE(paths.AddDirectoryPath(u"A\\B", 0));
  EXPECT_TRUE(paths.AddDirectoryPath(u"Unknown\\C", 0));
  EXPECT_TRUE(paths.AddFilePath(u"A\\B\\f", &producer, 0, 0, 0));
  EXPECT_TRUE(paths.AddFilePath(u"g", &producer, 0, 0, 0));
  EXPECT_EQ(NamesBelow(owner.root()), (Names{"A", "B", "f", "C", "g"}));

  EXPECT_TRUE(paths.RemovePath(u"A\\B\\F"));
  EXPECT_FALSE(paths.RemovePath(u"\\"));
  EXPECT_TRUE(root.RemoveEntry(u"A"));
  EXPECT_FALSE(paths.RemovePath(u"A\\B"));
  EXPECT_FALSE(paths.AddFilePath(u"A\\B\\f", &producer, 0, 0, 0));
  EXPECT_EQ(producer.releases, 2);
  EXPECT_TRUE(paths.AddDirectoryPath(u"A", 0));
}

TEST_F(Content, AProducedFileIsMeasuredAndReadAsOftenAsNeeded) {
  IDirectoryEntryContainer2& file = *root.AddProducedFile(u"file", &producer, 99, 0, 0);
  producer.result = 77;
  EXPECT_EQ(file.MeasureSize(), 77);
  EXPECT_EQ(file.GetSize(), 99u);
  producer.result = 0;
  EXPECT_EQ(file.MeasureSize(), IDirectoryEntry::ENTRY_OK);
  EXPECT_EQ(file.GetSize(), 12u);
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(ReadAll(*ItemOf(file).OpenContentFile()), "hello, world");
  }
}

TEST_F(Content, AFailureAfterTheLastByteIsNotLost) {
  producer.result = 1;
  Item& item = ItemOf(*root.AddProducedFile(u"file", &producer, 12, 0, 0));
  char buffer[12];
  uint32_t read = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    EXPECT_NE(item.OpenContentFile()->Read(buffer, sizeof buffer, &read), kFileOk);
  }
}

TEST_F(Content, FileFlagsChooseTheEntryKind) {
  using File = IDirectoryEntryContainer;
  File& file = *root.AddProducedFile(u"file", nullptr, 1, 0, 0);
  const std::tuple<bool, uint32_t, EntryKind> steps[] = {
      {true, File::kFixed | File::kImported, EntryKind::Fixed},
      {true, File::kInLaterTrack, EntryKind::Placed},
      {true, File::kImported | File::kLinked, EntryKind::Imported},
      {true, File::kLinked, EntryKind::Linked},
      {false, File::kLinked, EntryKind::Linked},
      {false, File::kFixed, EntryKind::New},
  };
  for (const auto& [on, mask, kind] : steps) {
    file.SetFileFlags(on, mask);
    EXPECT_EQ(ItemOf(file).GetEntryKind(), kind);
  }
  EXPECT_FALSE(ItemOf(file).GetFixedBlock());
  file.SetFixedStartBlock(300);
  EXPECT_EQ(ItemOf(file).GetFixedBlock(), 300u);
  EXPECT_EQ(file.GetStartBlock(), 300u);
}

}  // namespace
}  // namespace vorx::test
