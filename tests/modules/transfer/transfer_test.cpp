// The transfer engine, between a generator of made-up bytes and the image recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "contracts/burn/generator.h"
#include "contracts/module_names.h"
#include "contracts/progress.h"
#include "foundation/files/mem_pfile.h"
#include "foundation/files/split_file.h"
#include "platform/module.h"
#include "platform/unicode.h"
#include "tests/support/shell.h"
#include "tests/support/temp_folder.h"

namespace vorx {
namespace {

// With 128 blocks to a chunk these are 11 full chunks, up to block 1407, and a last one of 93
// blocks.
constexpr uint32_t kBlocks = 1501;  // more than the buffer holds, and no whole number of chunks

// Plays the generator and its one track at once: GetFirstItem returns the object itself and
// GetNextItem ends the list. The tests steer it through its public fields and read from them what
// the engine asked for.
struct MemoryTrack : CTransferItem, CAbstractGenerator {
  std::u16string_view GetName() const override { return u"track"; }
  bool Open() override {
    position = 0;
    ++times_opened;
    return true;
  }
  bool Read(void* buffer, uint32_t size, uint32_t* read) override {
    // The hook runs before any byte is copied, so what it does to `bytes` or to the progress
    // already counts for this read, and an exception leaves position where it was.
    on_read();
    *read = bytes.copy(static_cast<char*>(buffer), size, position);
    // copy gives fewer bytes than asked for at the end of the string and 0 behind the last one.
    // Such a short read still returns true, so the engine has to notice it by the count.
    position += *read;
    return true;
  }
  void Close() override {}
  CTransferItem* GetNextItem() override { return nullptr; }
  bool WantsCaching() override { return true; }

  bool Init(CProgress*, CCompilation&, const CTransferSettings&) override { return true; }
  bool Begin() override {
    // The length announced is fixed, even when a test shortens `bytes`; this is how a source that
    // ends too early is made.
    SetTrackInfo(TrackProperties::Of(TRM_DATA_MODE1, kBlocks));
    return true;
  }
  // It has no layout for a DVD.
  bool SetTarget(const TargetDisc& disc) override {
    // The answer is also kept, so that a test can see what the last call said.
    return laid_out = !HasAny(disc.medium, DISC_MEDIA_TYPE::DVD_ANY);
  }
  CTransferItem* GetFirstItem() override { return this; }
  void End() override {}

  std::string bytes = test::RandomBytes(kBlocks * 2048);
  size_t position = 0;
  int times_opened = 0;
  bool laid_out = true;
  // An empty lambda, not an empty std::function, which would throw when Read calls it.
  std::function<void()> on_read = [] {};
};

// Records how far each report says the pass has come, and insists that the total is the track's
// number of blocks. An abort is asked for through IsAborted, while SetProgress returns false
// throughout.
struct Watcher : CProgress {
  bool SetProgress(uint32_t done, uint32_t total) override {
    EXPECT_EQ(total, kBlocks);
    reports.push_back(done);
    return false;
  }
  bool IsAborted() override { return aborted; }

  std::vector<uint32_t> reports;
  bool aborted = false;
};

struct AnyCompilation : CCompilation {
  std::u16string_view GetName() const override { return u"any"; }
};

// The members' order matters: transfer_ is made last from settings_ and goes first, before the
// track, the progress, the drivers and the files it works with. Tests add recorders and cache
// settings to settings_ after transfer_ has been made, and the engine has to follow these changes.
class Transfer : public testing::Test {
 protected:
  void SetUp() override {
    ERRClearErrors();
    ASSERT_TRUE(transfer_->Connect(track_, compilation_, progress_));
  }

  void AddRecorder(std::string_view image_name) {
    auto* connect = module_.Find<ConnectDriveFunction>(kConnectDriveName);
    // The driver is handed the address of its file. A deque keeps its elements where they are when
    // another is added at the end, which a vector would not, so a second recorder does not upset
    // the first.
    auto& driver = drivers_.emplace_back(connect({}, kDriverVersion));
    driver->SetPropertyPtr(DriveProperty::OutputFile,
                           &files_.emplace_back(folder_.Path(image_name), /*write=*/true));
    settings_.recorders.push_back(driver.get());
  }

  bool Exists(std::string_view name) {
    return test::Shell("test -e " + test::Quote(folder_.Host(name))).ok();
  }
  static std::string LastError() { return ToUtf8(GetLatestErrorDescription(false)); }

  test::TempFolder folder_;
  platform::Module module_ = platform::Module::Load(kImageRecorderModule);
  std::deque<CSplittedImageFile> files_;
  std::vector<std::unique_ptr<CDRDriver>> drivers_;
  MemoryTrack track_;
  AnyCompilation compilation_;
  Watcher progress_;
  CTransferSettings settings_;
  std::unique_ptr<CAbstractTransfer> transfer_ = OpenTransfer(settings_, kTransferVersion);
};

TEST_F(Transfer, ReadsOnceForSeveralRecordersAndReplacesOldImages) {
  // The old image is twice as long as the new one and has a second part, so anything left of
  // either would show. The capitals in b.ISO test that the format is found whatever the case of
  // the extension.
  folder_.Write("a.iso", std::string(2 * track_.bytes.size(), 'x'));
  folder_.Write("a.iso.001", "a part of the old image");
  AddRecorder("a.iso");
  AddRecorder("b.ISO");

  ASSERT_TRUE(transfer_->Run(TransferPass::Write));
  EXPECT_EQ(track_.times_opened, 1);
  // Compared inside EXPECT_TRUE, so that a failure does not print two strings of 3,074,048 bytes.
  EXPECT_TRUE(folder_.Read("a.iso") == track_.bytes);
  EXPECT_TRUE(folder_.Read("b.ISO") == track_.bytes);
  EXPECT_FALSE(Exists("a.iso.001"));
  EXPECT_TRUE(std::ranges::is_sorted(progress_.reports));
  EXPECT_EQ(progress_.reports.back(), kBlocks);
}

// A chunk is compared while the next is read back: the first difference is named, wherever it
// lies in its chunk of 128 blocks and whatever follows it.
TEST_F(Transfer, VerifyNamesTheFirstBlockThatDiffers) {
  AddRecorder("a.iso");
  // Nothing has been written yet, so there is nothing that could match.
  EXPECT_FALSE(transfer_->Run(TransferPass::Verify));
  ASSERT_TRUE(transfer_->Run(TransferPass::Write));
  EXPECT_TRUE(transfer_->Run(TransferPass::Verify));

  const std::string bytes = track_.bytes;
  // The first block, the last of a chunk, a pair across the border of two chunks, a pair in chunks
  // 9 and 10 (1234 / 128 = 9, 1400 / 128 = 10), and the last block of the short chunk at the end.
  const std::vector<std::vector<uint32_t>> differences = {
      {0}, {127}, {127, 128}, {1234, 1400}, {kBlocks - 1}};
  for (const std::vector<uint32_t>& blocks : differences) {
    // Changes the source and not the image, by one bit in the last byte of the block, so a
    // comparison that stops short of the block's end would miss it.
    for (const uint32_t block : blocks) track_.bytes[block * 2048 + 2047] ^= 1;
    ERRClearErrors();
    EXPECT_FALSE(transfer_->Run(TransferPass::Verify));
    // The space at the end keeps "block 127" from being found in a longer number such as 1270.
    const std::string named = "block " + std::to_string(blocks.front()) + " ";
    EXPECT_NE(LastError().find(named), std::string::npos) << LastError();
    track_.bytes = bytes;
  }
  EXPECT_TRUE(transfer_->Run(TransferPass::Verify));
}

TEST_F(Transfer, SimulationAndSpeedTestLeaveTheImageAlone) {
  folder_.Write("a.iso", "old");
  AddRecorder("a.iso");
  EXPECT_TRUE(transfer_->Run(TransferPass::SpeedTest));
  EXPECT_GT(transfer_->GetSourceRate(), 0);
  EXPECT_TRUE(transfer_->Run(TransferPass::Simulate));
  // Closing the file first brings anything it might still have to write into the comparison.
  files_[0].Close();
  EXPECT_EQ(folder_.Read("a.iso"), "old");
}

TEST_F(Transfer, CachedTracksAreNotReadAgainUnlessTheyDidNotFit) {
  AddRecorder("a.iso");
  CMemPFile cache;
  settings_.cache_file = &cache;
  // One byte less than the track needs: the pass succeeds all the same, but leaves the cache
  // empty.
  settings_.cache_limit = track_.bytes.size() - 1;
  ASSERT_TRUE(transfer_->Run(TransferPass::Cache));
  EXPECT_EQ(cache.GetLength(), 0);

  ++settings_.cache_limit;
  ASSERT_TRUE(transfer_->Start() && transfer_->Run(TransferPass::Cache));
  ASSERT_TRUE(transfer_->Run(TransferPass::Write));
  // One opening covers all three passes: the track that did not fit was not opened, the second
  // pass read it into the cache, and the writing took it from there.
  EXPECT_EQ(track_.times_opened, 1);
  EXPECT_TRUE(folder_.Read("a.iso") == track_.bytes);
}

// Whatever interrupts a pass, it stops with a chunk under comparison or being read back.
TEST_F(Transfer, AnInterruptedPassFailsAndTheNextWorks) {
  AddRecorder("a.iso");
  const std::string bytes = track_.bytes;
  // Three ways to break off: the user aborts, the source turns out one byte short, and a read
  // throws.
  const std::function<void()> interruptions[] = {
      [&] { progress_.aborted = true; },
      [&] { track_.bytes.resize(bytes.size() - 1); },
      [] { throw std::bad_alloc(); },
  };
  const auto interrupt_each = [&](TransferPass pass) {
    for (const auto& interrupt : interruptions) {
      track_.on_read = [&] {
        // Strikes once 10 chunks of 256 KiB, 2,621,440 of the 3,074,048 bytes, have been read,
        // when the pass is well under way. It strikes again at later reads, which changes nothing.
        if (track_.position >= 10 * 256 * 1024) interrupt();
      };
      try {
        // Run may return false or let the exception through; returning true is the one outcome
        // that fails.
        EXPECT_FALSE(transfer_->Run(pass));
      } catch (const std::bad_alloc&) {
      }
      // An interrupted writing must not leave an unfinished image behind. An interrupted
      // verification has no such duty, as the image it reads is whole.
      EXPECT_TRUE(pass != TransferPass::Write || !Exists("a.iso"));
      progress_.aborted = false;
      track_.bytes = bytes;
      track_.on_read = [] {};
    }
  };

  interrupt_each(TransferPass::Write);
  // The good image written here is also what the verifications below need.
  ASSERT_TRUE(transfer_->Run(TransferPass::Write));
  EXPECT_TRUE(folder_.Read("a.iso") == bytes);

  interrupt_each(TransferPass::Verify);
  EXPECT_TRUE(transfer_->Run(TransferPass::Verify));
}

TEST_F(Transfer, TracksAreMadeAnewAfterADiscThatTheyCouldNotBeMadeFor) {
  using enum DISC_MEDIA_TYPE;
  AddRecorder("a.iso");
  for (const DISC_MEDIA_TYPE medium : {CDR, DVD_P_R, CDR}) {
    drivers_[0]->SetProperty(DriveProperty::MediumFilter, static_cast<int32_t>(medium));
    // The same recorder gets a CD, a DVD and a CD again, and only the DVD may be refused.
    EXPECT_EQ(transfer_->PrepareRecorder(0), medium == CDR);
  }
  // This holds the track's last answer. The DVD turned it to false, so it is true again only if
  // the engine asked anew for the second CD.
  EXPECT_TRUE(track_.laid_out);
}

TEST_F(Transfer, OneFailingRecorderFailsThePassButSpoilsNoOtherDisc) {
  // The file is created without trouble; it is the extension that no image format answers to. This
  // recorder comes first, so the good one behind it must be served in spite of the failure.
  AddRecorder("a.unknown");
  AddRecorder("b.iso");
  EXPECT_FALSE(transfer_->Run(TransferPass::Write));
  EXPECT_EQ(ERRGetAllErrors().back().GetError(), ToNumber(DriveError::ImageFormatNotSupported));
  EXPECT_TRUE(folder_.Read("b.iso") == track_.bytes);
}

}  // namespace
}  // namespace vorx
