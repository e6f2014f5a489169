/*
 * Builds a DVD-RW as a video recorder would leave it, finalizes and unfinalizes it, and checks the
 * disc with the UDF driver and lsdvd. Record lays real title sets out from kArea, adds file
 * systems and end anchors, and remembers in files_, manager_, kept_ and anchor_ what was written.
 * The tests then compare the disc with these after each service call, so Record has to run first.
 */
#include <filesystem>

#include "contracts/file_system/mem_file_producer.h"
#include "platform/unicode.h"
#include "tests/fsaccess/blockaccess/block_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"
#include "vorx/file_system_content.h"
#include "vorx/iso.h"
#include "vorx/video_recording.h"

namespace vorx::test {
namespace {

using FileSystemContent::IDirectoryEntryContainer;
using FileSystemContent::IFileSystemDescContainer;

// The title sets start at this block, and the area before it is for file systems and the video
// manager.
constexpr uint32_t kArea = 12272;
constexpr uint32_t kDiscBlocks = 40000;
// Blocks 704 to 2303 hold the recorder's own data, which neither finalizing nor unfinalizing may
// touch.
constexpr uint32_t kKeptStart = 704;
constexpr uint32_t kKeptEnd = 2304;
constexpr uint32_t kAnchorBlock = 256;
constexpr uint32_t kVideoFileSystems = VORX_ISO_ISO9660 | VORX_ISO_UDF | VORX_ISO_UDF_FOR_DVD_VIDEO;

// One title set of a short clip, made once.
const TempFolder& AuthoredTitles() {
  // Encoding is slow, so the static pointer lets the first caller do it once and later tests share
  // the folder.
  static const TempFolder* const folder = [] {
    auto* made = new TempFolder;
    const std::string at = Quote(made->Host(""));
    MustRun("cd " + at +
            " && ffmpeg -loglevel error -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i "
            "sine=frequency=440:sample_rate=48000 -t 1 -target pal-dvd -y a.mpg");
    made->Write("dvd.xml", R"(<dvdauthor dest="dvd">
  <vmgm/>
  <titleset><titles><pgc><vob file="a.mpg"/></pgc></titles></titleset>
</dvdauthor>)");
    MustRun("cd " + at + " && VIDEO_FORMAT=PAL dvdauthor -x dvd.xml");
    return made;
  }();
  return *folder;
}

using Spot = std::pair<uint64_t, uint64_t>;  // first block, size

// A started sector counts in full: 2048 bytes give 1 and 2049 give 2.
uint32_t SectorsOf(size_t bytes) { return static_cast<uint32_t>((bytes + 2047) / 2048); }

// A DVD-RW as a recorder leaves it before it is finalized: prepared, with the title sets behind the
// temporary area and a UDF and ISO 9660 file system of its own that lists the whole VIDEO_TS.
class TemporaryVmgiDisc : public DriveBlocksTest {
 protected:
  void SetUp() override {
    DriveBlocksTest::SetUp();
    Insert("dvd-rw:" + std::to_string(kDiscBlocks));
    ASSERT_EQ(VorxTEMPVMGIServicesPrepareMedium(device_, nullptr), VORX_VR_OK);
    expects_refusals_ = true;  // the drive knows no quick grow, which unfinalizing asks for
  }

  void Record() {
    const TempFolder& titles = AuthoredTitles();
    const std::string names[] = {"VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_01_0.BUP"};
    // The files lie back to back from kArea, each starting in the sector after the end of the one
    // before. The list is complete before the producers below take pointers into its strings.
    uint32_t next = kArea;
    for (const std::string& name : names) {
      files_.push_back({name, titles.Read("dvd/VIDEO_TS/" + name), next});
      next += SectorsOf(files_.back().bytes.size());
    }
    manager_ = titles.Read("dvd/VIDEO_TS/VIDEO_TS.IFO");

    auto* container = static_cast<IFileSystemDescContainer*>(VorxCreateFileSystemContainer());
    container->SetVolumeName(u"RECORDING");
    auto* folder = container->GetRootContainer()->AddDirectory(u"VIDEO_TS", -1);
    for (const RecordedFile& file : files_) {
      auto* entry = folder->AddProducedFile(
          FromUtf8(file.name).c_str(),
          new CMemFileProducer(file.bytes.data(), static_cast<uint32_t>(file.bytes.size())),
          file.bytes.size(), -1, -1);
      // Start block and fixed flag pin the entry to where its bytes must lie; the manager files
      // below are left for the builder to place.
      entry->SetStartBlock(file.block);
      entry->SetFileFlags(true, IDirectoryEntryContainer::kFixed);
    }
    for (const char16_t* name : {u"VIDEO_TS.IFO", u"VIDEO_TS.BUP"}) {
      folder->AddProducedFile(
          name, new CMemFileProducer(manager_.data(), static_cast<uint32_t>(manager_.size())),
          manager_.size(), -1, -1);
    }
    const TRACK_BUILD_OPTIONS options{.mediumType = VORX_MEDIA_DVD_M,
                                      .device = device_,
                                      .container = container,
                                      .containerFlags = kVideoFileSystems};
    uint64_t size = 0;
    VorxPtr<IVorxFileSystemFileHandle> image(
        VorxCreateFileSystemReadHandle(nullptr, &options, &size));
    ASSERT_TRUE(image) << Errors();
    std::string bytes(size, '\0');
    ASSERT_EQ(image->Read(bytes.data(), size), static_cast<int64_t>(size));
    // The handle was built over the container, so it is let go first.
    image.reset();
    container->Release();

    // What the recorder keeps in the middle of the area, and the anchors at the end of its volume.
    kept_ = Blocks(kKeptEnd - kKeptStart, 9);
    // The replacement is as long as what it covers, 1600 blocks, so nothing behind it moves.
    bytes.replace(kKeptStart * 2048, kept_.size(), kept_);
    // A quick-formatted DVD-RW grows from its start: the recorder's disc is recorded to its end.
    bytes.resize(uint64_t{kDiscBlocks} * 2048, '\0');
    ASSERT_EQ(Put(Open(), 0, bytes, Path::Direct), Ok);
    // The image's own anchor at block 256 serves as the content of both end anchors.
    anchor_ = bytes.substr(kAnchorBlock * 2048, 2048);
    ASSERT_EQ(access_->Flush(), Ok);
    PutEndAnchors();
  }

  // UDF looks for anchors at the last block and 256 before it, here 39999 and 39743. Dropping the
  // access at the end frees the drive for the service calls that follow.
  void PutEndAnchors() {
    EXPECT_EQ(Put(Open(), kDiscBlocks - 1, anchor_, Path::Direct), Ok);
    EXPECT_EQ(Put(*access_, kDiscBlocks - 1 - kAnchorBlock, anchor_, Path::Direct), Ok);
    EXPECT_EQ(access_->Flush(), Ok);
    access_.reset();
  }

  // Where the disc's UDF volume says that VIDEO_TS/NAME begins, and its size.
  Spot Place(const char16_t* name) {
    VorxPtr<IVorxMediumDriver> driver(VorxCreateFileSystemDriverFromBlockAccess(
        &Open(VORX_BLOCKS_READ_ONLY), 0, VORX_DRIVER_CALLER_KEEPS_ACCESS, u"keludfimport.dll"));
    if (!driver) return {};
    VorxPtr<IVorxFileSystemVolume> volume(driver->GetVolume(0));
    VorxPtr<IVorxFileSystemEntry> root(volume->GetRootEntry());
    VorxPtr<IVorxFileSystemEntry> folder(FindChild(*root, u"VIDEO_TS"));
    VorxPtr<IVorxFileSystemEntry> file(folder ? FindChild(*folder, name) : nullptr);
    return file ? Spot(file->GetLocation(), file->GetSize()) : Spot();
  }

  // The child belongs to the enumeration, which EndChildren closes, so a match is cloned first.
  // The caller owns the clone. Names are compared with case.
  static IVorxFileSystemEntry* FindChild(IVorxFileSystemEntry& folder, std::u16string_view name) {
    IVorxFileSystemEntry* child = nullptr;
    for (FSResult r = folder.GetFirstChild(&child); r == Ok && child;
         r = folder.GetNextChild(&child)) {
      if (child->GetName() == name) {
        IVorxFileSystemEntry* found = child->Clone();
        folder.EndChildren(&child);
        return found;
      }
    }
    return nullptr;
  }

  bool Unlocked() const { return !drive_.State().removal_prevented; }

  struct RecordedFile {
    std::string name;
    std::string bytes;
    uint32_t block;
  };
  std::vector<RecordedFile> files_;
  std::string manager_;
  std::string kept_;
  std::string anchor_;
};

TEST_F(TemporaryVmgiDisc,
       FinalizingPutsTheVideoManagerBeforeTheTitleSetsAndUnfinalizingTakesItAway) {
  Record();
  EXPECT_EQ(VorxTEMPVMGIServicesUnfinalizeMedium(device_), VORX_VR_FAILED);  // not finalized yet
  ASSERT_EQ(VorxTEMPVMGIServicesFinalizeMedium(device_, nullptr, VORX_TEMPVMGI_WRITE_MANAGER,
                                               u"HOLIDAY", nullptr, 0, nullptr, 0),
            VORX_VR_OK)
      << Errors();
  EXPECT_TRUE(Unlocked());
  // IFO and BUP end right where the titles begin: with a manager of 5 sectors they would start at
  // 12262 and 12267.
  const uint32_t ifo = SectorsOf(manager_.size());
  EXPECT_EQ(Place(u"VIDEO_TS.IFO"), Spot(kArea - 2 * ifo, manager_.size()));
  EXPECT_EQ(Place(u"VIDEO_TS.BUP"), Spot(kArea - ifo, manager_.size()));
  // The titles were recorded once and must not move, so the new file system has to list them at
  // their old blocks.
  for (const RecordedFile& file : files_) {
    EXPECT_EQ(Place(FromUtf8(file.name).c_str()).first, file.block) << file.name;
  }
  // Place left the disc open read-only, so that access is closed before the next checks.
  access_.reset();
  EXPECT_TRUE(Holds(kKeptStart, kept_));
  // lsdvd reads the image as a player would, from the manager to the titles; the disc title comes
  // from the name given to finalizing.
  const std::string titles = MustRun("lsdvd " + Quote(drive_.HostFile()) + " 2>&1");
  EXPECT_NE(titles.find("Title: 01"), std::string::npos) << titles;
  EXPECT_NE(titles.find("Disc Title: HOLIDAY"), std::string::npos) << titles;

  ASSERT_EQ(VorxTEMPVMGIServicesUnfinalizeMedium(device_), VORX_VR_OK) << Errors();
  EXPECT_TRUE(Unlocked());
  EXPECT_TRUE(Holds(0, std::string(kKeptStart * 2048, '\0')));
  EXPECT_TRUE(Holds(kKeptStart, kept_));
  // Covers 2304 to 12270; block 12271, the last before the titles, is not compared.
  EXPECT_TRUE(Holds(kKeptEnd, std::string((kArea - 1 - kKeptEnd) * 2048, '\0')));
  EXPECT_TRUE(Holds(kDiscBlocks - 1, std::string(2048, '\0')));
  EXPECT_TRUE(Holds(kDiscBlocks - 1 - kAnchorBlock, std::string(2048, '\0')));
  // The first title block shows that the wiping stopped before kArea.
  EXPECT_TRUE(Holds(kArea, files_.front().bytes.substr(0, 2048)));
  // Nothing marks it as finalized any more.
  EXPECT_EQ(VorxTEMPVMGIServicesUnfinalizeMedium(device_), VORX_VR_FAILED);
}

TEST_F(TemporaryVmgiDisc, AWriteErrorAnswersItsFailureAndGivesTheDriveBack) {
  Record();
  // Block 12271 is the last one of the manager's backup, so finalizing fails late in its writing.
  drive_.FailWrite(kArea - 1);
  EXPECT_EQ(VorxTEMPVMGIServicesFinalizeMedium(device_, nullptr, VORX_TEMPVMGI_WRITE_MANAGER,
                                               u"HOLIDAY", nullptr, 0, nullptr, 0),
            VORX_VR_WRITE_FAILED);
  EXPECT_TRUE(Unlocked());
  // One block for each stretch that unfinalizing clears: before the kept data, behind it, and the
  // anchors at the end.
  for (const uint32_t block : {100u, kArea - 2, kDiscBlocks - 1}) {
    SCOPED_TRACE(block);
    drive_.ClearFaults();
    // Each round needs a finalized disc again, since unfinalizing refuses any other. Here the
    // caller supplies the manager instead of leaving it to the service.
    ASSERT_EQ(VorxTEMPVMGIServicesFinalizeMedium(device_, nullptr, VORX_TEMPVMGI_WRITE_MANAGER,
                                                 u"HOLIDAY", manager_.data(), manager_.size(),
                                                 nullptr, 0),
              VORX_VR_OK)
        << Errors();
    // The anchors go down before the fault is set, because a fault at 39999 would otherwise hit
    // this write and not the call under test.
    PutEndAnchors();
    drive_.FailWrite(block);
    EXPECT_EQ(VorxTEMPVMGIServicesUnfinalizeMedium(device_), VORX_VR_FAILED);
    EXPECT_TRUE(Unlocked());
  }
}

}  // namespace
}  // namespace vorx::test
