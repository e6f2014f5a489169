// What an application should not hand to a burn ends in an error or in a sound image.
#include <stdexcept>

#include "tests/endtoend/burn/burn_fixture.h"
#include "vorx/file_system_content.h"

namespace vorx::test {
namespace {

using namespace FileSystemContent;

// Feeds burns with odd names, producers that break their word and item lists that form circles,
// and expects either VORX_BURN_FAILED or an image that outside tools read in full. Produced files
// go through the container that the fixture keeps for the whole test, so one tree can be burned
// several times with different flags. The last two tests use the item list of the base fixture
// instead.
class Producer final : public VorxImplements<IFileProducer> {
 public:
  using Body = std::function<int32_t(IDataInputStream2&)>;

  explicit Producer(Body body) : body_(std::move(body)) {}
  // A body returns 0 for success, which is why the bodies here negate the result of Write. What a
  // body throws passes straight through to the caller of Produce.
  int32_t Produce(IDataInputStream2* stream) override { return body_(*stream); }
  // The object deletes itself, so it has to come from new and must not be touched after its
  // release.
  void Release() override { delete this; }

 private:
  const Body body_;
};

class CarelessCaller : public BurnTest {
 protected:
  static constexpr uint32_t kJoliet = VORX_ISO_ISO9660 | VORX_ISO_JOLIET;

  void SetUp() override {
    BurnTest::SetUp();
    container_ = static_cast<IFileSystemDescContainer*>(VorxCreateFileSystemContainer());
    root_ = container_->GetRootContainer();
  }

  void TearDown() override {
    // The container goes before the base fixture is taken down, the reverse of SetUp. root_ comes
    // from the container and is not released here.
    container_->Release();
    BurnTest::TearDown();
  }

  VORX_DEVICE_HANDLE Recorder() {
    const VORX_DEVICE_HANDLE recorder = OpenImageRecorder();
    VorxInitImageRecorder(recorder, nullptr, 0, 0);
    // Each burn of a test writes to the same a.iso, so an image must be examined before the next
    // burn.
    VorxInitImageRecorder(recorder, folder_.Path("a.iso").c_str(), 0, VORX_MEDIA_CD);
    return recorder;
  }

  int32_t BurnContainer(uint32_t flags) {
    const VORX_WRITE_CONTAINER record = {.container = container_, .iso_flags = flags};
    return BurnRecord(Recorder(), VORX_FORMAT_CONTAINER, &record);
  }

  // Each file gets a line of its own as its content.
  void AddFile(IDirectoryContainer& folder, const std::u16string& name) {
    // The running number makes each content unique: the first file holds "1", the second "2".
    const std::string line = std::to_string(++file_count_) + "\n";
    // The line is captured by value because the producer runs during the burn, when AddFile has
    // long returned.
    const auto write = [line](IDataInputStream2& stream) {
      return !stream.Write(line.data(), static_cast<uint32_t>(line.size()));
    };
    ASSERT_TRUE(folder.AddProducedFile(name.c_str(), new Producer(write), line.size(), 0, 0));
  }

  std::string Run(const std::string& command) {
    return MustRun("cd " + Quote(folder_.Host()) + " && " + command);
  }

  int CountExtractedFiles(const std::string& extract) {
    // The extracted tree may be read-only, and without the chmod the rm of the next call could
    // fail on it.
    Run("rm -rf out && " + extract + " && chmod -R u+w out");
    // Distinct lines are counted, not files: if one file took the place of another, or its content
    // showed up twice, the number would fall short of file_count_.
    return std::stoi(Run("find out -type f -exec cat {} + | sort -u | wc -l"));
  }

  IFileSystemDescContainer* container_ = nullptr;
  IDirectoryContainer* root_ = nullptr;
  int file_count_ = 0;
};

TEST_F(CarelessCaller, OddNamesHideNoFile) {
  // Several of these collide once a file system trims or replaces characters, such as "a" with
  // "a." or "a/b" with "a_b". The last two are a lone surrogate and a code unit that is no
  // character.
  for (const char16_t* name :
       {u".", u"..", u"...", u"a", u"a.", u"a..", u" ", u"a/b", u"a_b", u"\xD800", u"\xFFFF"}) {
    AddFile(*root_, name);
  }
  AddFile(*root_, std::u16string(5000, u'h'));
  // Taken literally as a path, d/../a would be the file a of the root.
  AddFile(*root_->AddDirectory(u"d", 0)->AddDirectory(u"..", 0), u"a");

  for (const uint32_t flags : {kJoliet, uint32_t{VORX_ISO_UDF}}) {
    ASSERT_EQ(BurnContainer(flags), VORX_BURN_OK) << log_;
    EXPECT_EQ(CountExtractedFiles("7zz x -y -oout a.iso"), file_count_) << flags;
  }
  ASSERT_EQ(BurnContainer(kIsoFlags), VORX_BURN_OK) << log_;
  EXPECT_EQ(CountExtractedFiles("xorriso -osirrox on -indev a.iso -extract / out"), file_count_);
}

TEST_F(CarelessCaller, NamesFollowTheFileSystemOfEachBurn) {
  AddFile(*root_, std::u16string(100, u'n'));
  // The 100 characters are cut to 64 for Joliet. The UDF burn after it shows that the cut did not
  // reach the name kept in the container, and the last burn that the order does not matter.
  for (const auto& [flags, length] : {std::pair(kJoliet, 64), {VORX_ISO_UDF, 100}, {kJoliet, 64}}) {
    ASSERT_EQ(BurnContainer(flags), VORX_BURN_OK) << log_;
    EXPECT_EQ(Run("7zz l -slt a.iso | grep '^Path = n'"),
              "Path = " + std::string(length, 'n') + "\n");
  }
}

TEST_F(CarelessCaller, AFileThatIsNotAsAnnouncedFailsTheBurn) {
  const auto write_ten = [](IDataInputStream2& stream) { return !stream.Write("0123456789", 10); };
  // All ten announced bytes are written first, so the exception alone has to fail the burn.
  const auto throw_late = [&](IDataInputStream2& stream) -> int32_t {
    write_ten(stream);
    throw std::runtime_error("too late");
  };
  // In turn: one byte fewer than announced, an exception after the right size, an empty file whose
  // producer reports an error, and a size that wraps to 2^64 - 5.
  const std::pair<uint64_t, Producer::Body> cases[] = {
      {11, write_ten},
      {10, throw_late},
      {0, [](IDataInputStream2&) { return 1; }},
      {static_cast<uint64_t>(-5), write_ten},
  };
  for (const auto& [size, body] : cases) {
    root_->AddProducedFile(u"bad.bin", new Producer(body), size, 0, 0);
    EXPECT_EQ(BurnContainer(kIsoFlags), VORX_BURN_FAILED) << size;
    EXPECT_TRUE(Logged("bad.bin")) << log_;
    // The entry is removed so that the next case can use the name again and fails for its own
    // reason only.
    root_->RemoveEntry(u"bad.bin");
  }
}

TEST_F(CarelessCaller, AFolderAsAFilesSourceFailsTheBurn) {
  // The string must outlive the burn, as the item holds only a pointer to its characters.
  const std::u16string source = folder_.Path("");
  item_->sourcePathWide = source.c_str();
  EXPECT_EQ(Burn(Recorder(), VORX_MEDIA_CD), VORX_BURN_FAILED);
  EXPECT_TRUE(Logged("data.bin")) << log_;
}

TEST_F(CarelessCaller, ItemsThatAreLinkedInACircleFailTheBurn) {
  ISO_ITEM_RECORD* const folder = item_->nextSibling = VorxCreateIsoItem();
  folder->nameWide = u"folder";
  folder->isDirectory = true;
  // The first circle runs through siblings, item to folder and back. In the second the folder
  // contains the item whose next sibling is that same folder. Each link is cut after its burn, so
  // the cases do not mix.
  for (ISO_ITEM_RECORD** link : {&folder->nextSibling, &folder->firstChild}) {
    *link = item_;
    EXPECT_EQ(Burn(Recorder(), VORX_MEDIA_CD), VORX_BURN_FAILED);
    *link = nullptr;
  }
}

}  // namespace
}  // namespace vorx::test
