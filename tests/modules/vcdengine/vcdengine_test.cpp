// The engine module's folders and descriptors, as a compilation of two clips gets them.
#include <gtest/gtest.h>

#include <vector>

#include "audiovideo/vcd/video_cd_compilation.h"
#include "formats/vcd/descriptors.h"
#include "tests/audiovideo/vcd/mpeg_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_settings.h"

namespace vorx::test {
namespace {

using FileSystemContent::IDirectoryContainer;
using FileSystemContent::IDirectoryEntryContainer2;

// Gathers a producer's output in memory. It accepts every write, so a failure seen by Produce()
// does not come from the stream.
class Collect final : public FileSystemContent::IDataInputStream2 {
 public:
  // Frees nothing, because the stream is a local variable of Produce().
  void* Destroy(uint32_t /*flags*/) override { return nullptr; }
  bool Write(const void* data, uint32_t size) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    this->bytes.insert(this->bytes.end(), bytes, bytes + size);
    return true;
  }
  bool WantsData() override { return true; }
  bool Write2(const void* data, uint32_t size) override { return Write(data, size); }

  std::vector<uint8_t> bytes;
};

// Compilation() has to run before the other helpers, which use compilation_ and content_ without
// checking them. content_ is declared last and so is released before the compilation it was made
// from.
class VcdEngineTest : public ::testing::Test {
 protected:
  // Two clips, placed as a data track of `data_blocks` and each track's pause would place them.
  CVCDCompilation& Compilation(bool super_video_cd) {
    // A second call in the same test destroys the earlier compilation here, and content_ follows
    // at the end. Do not keep a reference or an entry from before across the call.
    compilation_.emplace(super_video_cd, nullptr);
    for (const char* name : {"a.mpg", "b.mpg"}) {
      auto item =
          std::make_unique<CVCDFileItem>(folder_.Write(name, MpegFixture::Clip(20).Text()), 0);
      // EXPECT and not ASSERT, here and below: a failing ASSERT returns without a value, which
      // does not compile in a method that returns a reference.
      EXPECT_TRUE(item->ScanSource());
      EXPECT_TRUE(compilation_->InsertItemAt(compilation_->GetListItemCount(), std::move(item)));
    }
    EXPECT_TRUE(compilation_->BuildContent());
    content_ = CreateCompilationContentConverter(compilation_->GetIsoPart());
    return *compilation_;
  }

  // Stands in for the engine's layout: each track starts 150 blocks behind the end of the one
  // before. With a first start of 600 and a clip of 100 blocks, the second track starts at 850.
  void Place(int32_t first_start) {
    int32_t start = first_start;
    for (int32_t i = 0; i < compilation_->GetVideoCount(); ++i) {
      compilation_->GetVideo(i)->SetEngineValue(start);
      start += static_cast<int32_t>(compilation_->GetVideo(i)->GetBlockCount()) + 150;
    }
  }

  // Null for a missing folder as well as for a missing file, so one call can check that either is
  // absent.
  IDirectoryEntryContainer2* File(const char16_t* folder, const char16_t* name) {
    IDirectoryContainer* dir = content_->GetRootContainer()->FindDirectory(folder);
    return dir ? dir->FindFileEntry(name) : nullptr;
  }

  // Null when the producer fails.
  std::optional<std::vector<uint8_t>> Produce(const char16_t* folder, const char16_t* name) {
    // A missing file, or one without a producer, gives no value either, so a test that expects a
    // failure should check separately that the file exists.
    IDirectoryEntryContainer2* file = File(folder, name);
    if (!file || !file->GetProducer()) return std::nullopt;
    Collect out;
    if (file->GetProducer()->Produce(&out) != 0) return std::nullopt;
    // The size in the directory entry is known before the content is produced, so the two must
    // agree to the byte.
    EXPECT_EQ(out.bytes.size(), file->GetSize());
    return out.bytes;
  }

  TempFolder folder_;
  std::optional<CVCDCompilation> compilation_;
  VorxPtr<CCompilationContentConverter> content_;
};

TEST_F(VcdEngineTest, AVideoCdDescribesItsTracksAtTheFixedBlocks) {
  CVCDCompilation& disc = Compilation(false);
  ASSERT_TRUE(File(u"VCD", u"INFO.VCD"));
  EXPECT_EQ(File(u"VCD", u"INFO.VCD")->GetStartBlock(), 150u);
  EXPECT_EQ(File(u"VCD", u"ENTRIES.VCD")->GetStartBlock(), 151u);
  for (const char16_t* folder : {u"CDI", u"EXT", u"SEGMENT"}) {
    EXPECT_TRUE(content_->GetRootContainer()->FindDirectory(folder)) << "folder missing";
  }
  EXPECT_EQ(File(u"SVCD", u"TRACKS.SVD"), nullptr);
  const std::optional<CWriteProposal> proposal = disc.GetWriteProposal();
  ASSERT_TRUE(proposal && proposal->sessions.size() == 1);
  EXPECT_EQ(proposal->sessions[0].track_modes, std::vector<TRACKMODE>(3, TRM_DATA_MODE2_2336))
      << "a Mode 2 data track, then the MPEG tracks";

  // Track 1 is the data track, so clip i is in track i + 2.
  const struct {
    const char16_t* name;
    uint32_t track;
  } tracks[] = {{u"AVSEQ01.DAT", 2}, {u"AVSEQ02.DAT", 3}};
  for (int32_t i = 0; i < 2; ++i) {
    IDirectoryEntryContainer2* file = File(u"MPEGAV", tracks[i].name);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetItemValue(), tracks[i].track);
    // A file counts 2048 bytes for each block, although its track is written in a mode of 2336. A
    // clip of 100 blocks is listed with 204800 bytes. The cast widens the count before it is
    // multiplied.
    EXPECT_EQ(file->GetSize(), uint64_t{disc.GetVideo(i)->GetBlockCount()} * 2048);
  }

  disc.GetGeneratorLibraryName(nullptr, nullptr);  // the engine forgets any placement
  EXPECT_FALSE(Produce(u"VCD", u"ENTRIES.VCD"))
      << "descriptors before the layout placed the tracks";
  constexpr int32_t kFirstTrack = 600;
  Place(kFirstTrack);
  const std::optional<std::vector<uint8_t>> info_bytes = Produce(u"VCD", u"INFO.VCD");
  ASSERT_TRUE(info_bytes);
  const std::optional<vcd::InfoDescriptor> info = vcd::InfoDescriptor::Parse(*info_bytes);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->kind, vcd::DiscKind::VideoCd);
  EXPECT_TRUE(info->IsPal(0) && info->IsPal(1));
  // The two clips take the indexes 0 and 1; an index without a clip must not be reported as PAL.
  EXPECT_FALSE(info->IsPal(2));

  const std::optional<vcd::EntriesDescriptor> entries =
      vcd::EntriesDescriptor::Parse(*Produce(u"VCD", u"ENTRIES.VCD"));
  ASSERT_TRUE(entries);
  ASSERT_GE(entries->entries.size(), 2u);
  // Track 2 was placed at 600 and its first entry lies 30 blocks further in, at 630.
  EXPECT_EQ(entries->entries.front(), (vcd::EntriesDescriptor::Entry{2, kFirstTrack + 30}));
  // The same sum as in Place(): the first start, the first clip's blocks and the pause of 150.
  const int32_t second =
      kFirstTrack + static_cast<int32_t>(disc.GetVideo(0)->GetBlockCount()) + 150;
  EXPECT_EQ(entries->entries.back().track, 3);
  // Only a lower bound, because a clip may have several entries and the last one can lie deeper in
  // the second track.
  EXPECT_GE(entries->entries.back().block, second + 30);
}

TEST_F(VcdEngineTest, ASuperVideoCdAddsItsTrackListAndSearchPoints) {
  CVCDCompilation& disc = Compilation(true);
  for (const char16_t* name : {u"INFO.SVD", u"ENTRIES.SVD", u"TRACKS.SVD", u"SEARCH.DAT"}) {
    EXPECT_TRUE(File(u"SVCD", name)) << "file missing";
  }
  // The clips are in another folder here and end in .MPG, where the other kind of disc has MPEGAV
  // and .DAT.
  EXPECT_TRUE(File(u"MPEG2", u"AVSEQ02.MPG"));
  EXPECT_EQ(content_->GetRootContainer()->FindDirectory(u"VCD"), nullptr);

  disc.GetGeneratorLibraryName(nullptr, nullptr);  // the engine forgets any placement
  Place(600);
  const std::optional<vcd::TracksDescriptor> tracks =
      vcd::TracksDescriptor::Parse(*Produce(u"SVCD", u"TRACKS.SVD"));
  ASSERT_TRUE(tracks);
  ASSERT_EQ(tracks->tracks.size(), 2u);
  // This list holds the clips only: index 0 is the first clip, not the data track.
  EXPECT_EQ(tracks->tracks[0].playing_frames, disc.GetVideo(0)->GetPlayingTime());
  EXPECT_EQ(tracks->tracks[1].content, disc.GetVideo(1)->GetContentByte());

  const std::optional<std::vector<uint8_t>> search_bytes = Produce(u"SVCD", u"SEARCH.DAT");
  ASSERT_TRUE(search_bytes);
  const std::optional<vcd::SearchDescriptor> search = vcd::SearchDescriptor::Parse(*search_bytes);
  ASSERT_TRUE(search);
  ASSERT_FALSE(search->blocks.empty());
  // The first track's start of 600 and the same 30 blocks as for the entries of a Video CD.
  EXPECT_EQ(search->blocks.front(), 630);
  // The points of both clips form one list, which rises because the second track lies behind the
  // first.
  EXPECT_TRUE(std::ranges::is_sorted(search->blocks));

  // The scan information points at the same pictures, track by track.
  const std::optional<std::vector<uint8_t>> scan_bytes = Produce(u"EXT", u"SCANDATA.DAT");
  ASSERT_TRUE(scan_bytes);
  const std::optional<vcd::ScanDescriptor> scan = vcd::ScanDescriptor::Parse(*scan_bytes);
  ASSERT_TRUE(scan);
  ASSERT_EQ(scan->tracks.size(), 2u);
  // Joined in track order, the points of the single tracks must give exactly the list of
  // SEARCH.DAT, with none missing, added or moved.
  std::vector<int32_t> points;
  for (int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(scan->tracks[i].number, i + 2);
    EXPECT_EQ(scan->tracks[i].playing_frames, disc.GetVideo(i)->GetPlayingTime());
    points.insert(points.end(), scan->tracks[i].blocks.begin(), scan->tracks[i].blocks.end());
  }
  EXPECT_EQ(points, search->blocks);
}

TEST_F(VcdEngineTest, ScanInformationOnlyOnASuperVideoCdThatWantsIt) {
  Compilation(false);
  EXPECT_EQ(File(u"EXT", u"SCANDATA.DAT"), nullptr);
  TestSettings settings;
  // Set before Compilation() builds the content, since the choice of files is made by the time
  // File() looks for them.
  settings.SetInt(u"SVCDDoc", u"FakeScanData", 0);
  Compilation(true);
  EXPECT_EQ(File(u"EXT", u"SCANDATA.DAT"), nullptr);
  // The setting takes away the scan information only; the search points stay.
  EXPECT_TRUE(File(u"SVCD", u"SEARCH.DAT"));
}

}  // namespace
}  // namespace vorx::test
