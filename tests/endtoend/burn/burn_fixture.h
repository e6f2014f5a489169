/*
 * Gives burn tests a finished ISO track made from one random file, and a progress table whose
 * callbacks write into the fixture. SetUp writes the file, then builds the item and the track from
 * it. Burn wraps the track in a write record and hands it to BurnRecord, which calls the engine
 * with the table. The callbacks find their way back through the user data pointer and fill the log
 * and the phases, which a test then asks about.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "tests/support/library_fixture.h"
#include "tests/support/shell.h"
#include "tests/support/test_clocks.h"

namespace vorx::test {

// A write record with room for `count` tracks.
template <typename Record, typename Track>
class RecordWith {
 public:
  // Dividing by 8 rounds down, so one more word covers the remainder: 100 bytes give 12 + 1 words,
  // or 104 bytes. A count of 0 still gets room for one track, and the vector starts out as zeros.
  explicit RecordWith(uint32_t count)
      : words_((offsetof(Record, tracks) + std::max(count, 1u) * sizeof(Track)) / 8 + 1) {
    record().track_count = count;
  }
  Record& record() { return *reinterpret_cast<Record*>(words_.data()); }
  // The index is not checked, so it must stay below the count given to the constructor.
  Track& track(uint32_t index) { return *(record().tracks + index); }

 private:
  std::vector<uint64_t> words_;
};

// A track of one file, and a record of what the engine reports while it burns.
class BurnTest : public LibraryTest {
 protected:
  static constexpr uint32_t kIsoFlags = VORX_ISO_ISO9660 | VORX_ISO_JOLIET | VORX_ISO_ROCK_RIDGE;
  static constexpr uint32_t kFileBlocks = 1500;

  void SetUp() override {
    LibraryTest::SetUp();
    source_ = folder_.Write("data.bin", content_);
    item_ = VorxCreateIsoItem();
    item_->nameWide = u"data.bin";
    // The item gets a pointer into source_, which must therefore not change before TearDown has
    // freed the items.
    item_->sourcePathWide = source_.c_str();
    track_ = VorxCreateIsoTrackEx(item_, u"TEST", kIsoFlags);
    // A wait that nothing ends must not hang the test.
    on_idle_ = [polls = 0]() mutable { return ++polls > 2000; };
  }

  void TearDown() override {
    // The track was made from the items, so it goes first.
    VorxFreeIsoTrack(track_);
    VorxFreeIsoItemTree(item_);
    LibraryTest::TearDown();
  }

  int32_t Burn(VORX_DEVICE_HANDLE device, VORX_MEDIA_TYPE media, uint32_t flags = VORX_BURN_WRITE) {
    const VORX_WRITE_DISC disc = {.iso_track = track_, .media = media};
    return BurnRecord(device, VORX_FORMAT_ISO_AUDIO, &disc, flags);
  }

  int32_t BurnRecord(VORX_DEVICE_HANDLE device, int32_t format, const void* record,
                     uint32_t flags = VORX_BURN_WRITE) {
    // Logged and Reported thus speak of the latest burn alone.
    log_.clear();
    phases_.clear();
    return VorxBurn(device, format, record, flags, 0, &progress_);
  }

  bool Logged(std::string_view text) const { return log_.find(text) != std::string::npos; }
  bool Reported(int32_t phase) const { return std::ranges::count(phases_, phase) > 0; }

  // Judged by xorriso.
  void ExpectDataIn(const std::string& image, const std::string& file = "data.bin") {
    MustRun("xorriso -osirrox on -indev " + Quote(image) + " -concat overwrite - /" + file +
            " | cmp - " + Quote(folder_.Host("data.bin")));
  }

  JumpingClock clock_;
  const TempFolder folder_;
  const std::string content_ = RandomBytes(kFileBlocks * 2048);
  std::u16string source_;
  ISO_ITEM_RECORD* item_ = nullptr;
  CVorxIsoTrack* track_ = nullptr;

  // The table looks these up at each call, so a test may replace them at any time before or during
  // a burn.
  std::function<bool(uint32_t percent)> on_percent_ = [](uint32_t) { return false; };
  std::function<bool()> on_is_aborted_ = [] { return false; };
  std::string log_;
  std::vector<int32_t> phases_;
  const VORX_PROGRESS progress_ = {
      .on_percent = [](void* self, uint32_t percent) -> VORX_BOOL {
        return Of(self).on_percent_(percent);
      },
      .is_aborted = [](void* self) -> VORX_BOOL { return Of(self).on_is_aborted_(); },
      .on_log_line = [](void* self, int32_t,
                        const VORX_WCHAR* text) { Of(self).log_ += ToUtf8(text) + "\n"; },
      .user_data = this,
      .on_phase = [](void* self, int32_t phase, void*) { Of(self).phases_.push_back(phase); }};

 private:
  // The cast holds because user_data is set from a BurnTest pointer, the same type that is taken
  // out here.
  static BurnTest& Of(void* self) { return *static_cast<BurnTest*>(self); }
};

}  // namespace vorx::test
