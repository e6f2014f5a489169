// Whole Video CDs and Super Video CDs as kelisogen makes their tracks: the tracks are laid down as
// the raw sectors of a disc written at once, and vcd-info, vcdxrip and ffprobe read the disc from
// its cue sheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "audiovideo/vcd/video_cd_compilation.h"
#include "audiovideo/vcd/video_encoding.h"
#include "contracts/burn/generator.h"
#include "contracts/module_names.h"
#include "contracts/progress.h"
#include "formats/cd/sector_codec.h"
#include "platform/module.h"
#include "tests/audiovideo/vcd/mpeg_fixture.h"
#include "tests/audiovideo/vcd/video_cd_clips.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

// 2336 bytes: a raw sector of 2352 without its 12 bytes of sync and 4 of header, which
// AppendSector adds.
constexpr uint32_t kSectorSize = cd::kMode2SectorSize;
constexpr uint8_t kMode2 = 2;

// Minutes, seconds and frames as a cue sheet has them, with 75 blocks to a second and 4500 to a
// minute: block 5000 becomes 01:06:50.
std::string Msf(uint32_t block) {
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", block / 4500, block / 75 % 60, block % 75);
  return text;
}

class VideoCdDisc : public ::testing::Test {
 protected:
  // Scans the file before the compilation takes ownership of the item. A failed ASSERT leaves only
  // this helper, and the calling test goes on.
  void AddVideo(CVCDCompilation& disc, const std::string& name) {
    auto item = std::make_unique<CVCDFileItem>(folder_.Path(name), 0);
    ASSERT_TRUE(item->ScanSource()) << name;
    ASSERT_TRUE(disc.InsertItemAt(disc.GetListItemCount(), std::move(item)));
  }

  void AppendSector(std::ofstream& bin, uint32_t block, const uint8_t* data) {
    const auto header =
        cd::SectorHeader{.block = static_cast<int32_t>(block), .mode = kMode2}.Write();
    bin.write(reinterpret_cast<const char*>(cd::kSync.data()), cd::kSync.size());
    bin.write(reinterpret_cast<const char*>(header.data()), header.size());
    bin.write(reinterpret_cast<const char*>(data), kSectorSize);
  }

  // Writes disc.bin and disc.cue as a recorder writes the tracks at once; answers the cue sheet's
  // host path.
  std::string WriteDisc(CVCDCompilation& disc) {
    CTransferSettings settings;
    const std::u16string name = disc.GetGeneratorLibraryName(&settings, nullptr);
    EXPECT_EQ(name, kIsoGeneratorModule);
    // Declared before the generator so that it is destroyed after it: the generator's code lies in
    // this library.
    platform::Module module = platform::Module::Load(name);
    auto* open = module.Find<OpenGeneratorFunction>(kOpenGeneratorName);
    EXPECT_TRUE(open);
    if (!open) return {};
    std::unique_ptr<CAbstractGenerator> generator(open());
    WriteMode mode = WriteMode::DiscAtOnce;
    // The steps depend on this order, and the chain stops at the first that fails.
    EXPECT_TRUE(generator->Init(nullptr, disc, settings) && generator->Begin() &&
                generator->Configure(mode, true, true) && generator->SetTarget({}));
    std::ofstream bin(folder_.Host("disc.bin"), std::ios::binary);
    std::string cue = "FILE \"disc.bin\" BINARY\n";
    uint32_t block = 0;
    std::vector<uint8_t> buffer(kSectorSize * 16);
    int number = 0;
    for (CTransferItem* track = generator->GetFirstItem(); track; track = track->GetNextItem()) {
      TrackProperties properties;
      EXPECT_TRUE(track->GetTrackInfo(properties));
      EXPECT_EQ(properties.mode, TRM_DATA_MODE2_2336);
      char line[40];
      std::snprintf(line, sizeof line, "  TRACK %02d MODE2/2352\n", ++number);
      cue += line;
      // The pause of the first track is not written, so disc.bin begins with that track's INDEX 01
      // at block 0. Later pauses become empty Form 2 sectors, and their blocks are counted so that
      // the following index stays right.
      if (number > 1) {
        cue += "    INDEX 00 " + Msf(block) + "\n";
        std::vector<uint8_t> pause(kSectorSize, 0);
        std::ranges::copy(cd::kEmptyForm2Subheader, pause.begin());
        for (uint32_t i = 0; i < properties.index_blocks[0]; ++i)
          AppendSector(bin, block++, pause.data());
      }
      cue += "    INDEX 01 " + Msf(block) + "\n";
      EXPECT_TRUE(track->Open());
      // Computed in 64 bits, since the bytes of a long track may exceed 32 bits. The total and the
      // buffer are both whole numbers of sectors, so a full read never ends inside one.
      uint64_t left = uint64_t{properties.index_blocks[1]} * kSectorSize;
      while (left > 0) {
        uint32_t read = 0;
        const auto size = static_cast<uint32_t>(std::min<uint64_t>(left, buffer.size()));
        EXPECT_TRUE(track->Read(buffer.data(), size, &read));
        EXPECT_EQ(read, size);
        // A short read would leave a partial sector, and reads of nothing would keep the loop
        // running for ever.
        if (read != size) break;
        for (uint32_t s = 0; s < read / kSectorSize; ++s)
          AppendSector(bin, block++, &buffer[s * kSectorSize]);
        left -= read;
      }
      track->Close();
    }
    generator->End();
    folder_.Write("disc.cue", cue);
    // The stream for disc.bin is flushed and closed as the function returns, before the caller
    // lets a tool read it.
    return folder_.Host("disc.cue");
  }

  TempFolder folder_;
};

TEST_F(VideoCdDisc, BothKindsOfDiscAreReadBackByTheirOwnTools) {
  const std::vector<VideoCdDiscCase> cases = MakeClipDiscs(folder_);
  for (const auto& c : cases) {
    CVCDCompilation disc(c.super_video_cd, nullptr);
    for (const std::string& file : c.files) AddVideo(disc, file);
    ASSERT_TRUE(disc.BuildContent());
    const std::string cue = WriteDisc(disc);
    // The address of `c` gives its index in the vector, and so a separate folder for each disc.
    // This works only while the loop takes `c` by reference.
    ExpectClipsReadBack(cue, c, folder_, folder_.Host("rip" + std::to_string(&c - cases.data())));
  }
}

// Asks to stop once the encoding has begun.
class AbortingProgress final : public CProgress {
 public:
  bool SetProgress(uint32_t done, uint32_t /*total*/) override { return done > 0; }
};

TEST_F(VideoCdDisc, AVideoOfAnotherFormatIsEncodedForTheDiscAndItsFileGoesAfterwards) {
  MakeClipToEncode(folder_.Host("clip.avi"));
  MustRun("mkdir " + Quote(folder_.Host("work")));
  const VideoEncodingTarget target{.temporary_folder = folder_.Path("work")};
  const auto work_files = [&] { return MustRun("ls -A " + Quote(folder_.Host("work"))); };

  CVCDCompilation aborted(false, nullptr);
  auto item = MakeVideoItem(folder_.Path("clip.avi"), false, target);
  ASSERT_TRUE(item && item->ScanSource());
  ASSERT_TRUE(aborted.InsertItemAt(0, std::move(item)));
  ASSERT_TRUE(aborted.BuildContent());
  AbortingProgress stop;
  // Asking for the generator's name is what starts the encoding; an empty name reports that it did
  // not finish.
  EXPECT_TRUE(aborted.GetGeneratorLibraryName(nullptr, &stop).empty());
  // The aborted compilation still exists here, so it is the abort and not a destructor that has to
  // remove the files.
  EXPECT_EQ(work_files(), "") << "after an abort";

  CVCDCompilation disc(false, nullptr);
  item = MakeVideoItem(folder_.Path("clip.avi"), false, target);
  ASSERT_TRUE(item && item->ScanSource());
  ASSERT_TRUE(disc.InsertItemAt(0, std::move(item)));
  ASSERT_TRUE(disc.BuildContent());
  // Encodes the clip on the way, through the same request for the generator's name, this time
  // without a progress object.
  const std::string cue = WriteDisc(disc);
  EXPECT_NE(work_files(), "") << "the encoded file is read while the disc is written";
  MustRun("vcd-info --no-banner --cue-file " + Quote(cue));
  // vcdxrip puts the files it extracts into the current directory, hence the change of folder;
  // avseq01.mpg is then looked for there.
  MustRun("cd " + Quote(folder_.Host()) + " && vcdxrip --cue-file " + Quote(cue));
  EXPECT_EQ(MustRun("ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 " +
                    Quote(folder_.Host("avseq01.mpg"))),
            "mpeg1video,352,288\nmp2\n");
  EXPECT_NEAR(CountVideoFrames(folder_.Host("avseq01.mpg")), 75, 2) << "3 s at 25 frames a second";
  EXPECT_TRUE(disc.NotifyEndOfBurn());
  // The disc is still alive, so the encoded file must have gone through NotifyEndOfBurn.
  EXPECT_EQ(work_files(), "") << "after the burn";
}

}  // namespace
}  // namespace vorx::test
