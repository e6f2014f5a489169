// What the burn call builds of the records of audio, mixed-mode and free-style discs: the
// compilation that it hands to the burn routine, its tracks and what the recorder is asked.
#include <cstring>
#include <optional>
#include <thread>

#include "audiovideo/audio/compilation/mixed_mode_compilation.h"
#include "audiovideo/audio/plug_audio_item.h"
#include "burn/call/burn_preparation.h"
#include "burn/call/callback_audio_items.h"
#include "burn/call/compilation_builder.h"
#include "core/api/vorx_api.h"
#include "core/cd_text/cd_text_info.h"
#include "core/devices/device_handle.h"
#include "core/versions/write_record_check.h"
#include "support/errors/error_list.h"
#include "tests/burn/relay_driver.h"
#include "tests/endtoend/burn/burn_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"

namespace vorx::test {
namespace {

constexpr uint32_t kAtOnce = VORX_BURN_WRITE | VORX_BURN_DISC_AT_ONCE;
// Without the disc-at-once flag the tracks are written one by one, which brings the limits of that
// mode into the checks.
constexpr uint32_t kTrackAtOnce = VORX_BURN_WRITE;
// Differs from both 0 and 0xFF, the values with which the tests fill their buffers, so delivered
// bytes can be told from untouched ones.
constexpr uint8_t kSample = 0x5A;

// A caller's track: it delivers bytes of kSample, at most `per_call` at a time.
struct CallerTrack {
  uint32_t per_call = 0;           // 0: all that is asked
  std::optional<uint32_t> answer;  // answered in place of the bytes delivered
  bool ended = false;
  bool aborted = false;
  int abort_after = -1;  // calls, when not negative
  int calls = 0;
  // The thread of the latest read, by which a test sees whether the samples were fetched on a
  // thread other than its own.
  std::thread::id reader;

  static CallerTrack& Of(void* self) { return *static_cast<CallerTrack*>(self); }
  // The buffer is filled with at most `size` bytes even when `answer` claims more, so a false
  // answer can be tested without writing past the buffer.
  static uint32_t Transfer(void* self, uint8_t* buffer, uint32_t size) {
    CallerTrack& track = Of(self);
    ++track.calls;
    track.reader = std::this_thread::get_id();
    const uint32_t count = track.per_call == 0 ? size : std::min(size, track.per_call);
    std::memset(buffer, kSample, count);
    return track.answer.value_or(count);
  }
  static VORX_BOOL AtEnd(void* self) { return Of(self).ended; }
  // Reports failure when `aborted` is set or when enough reads were made: with `abort_after` at 20
  // it is true once the 20th read has begun. The default of -1 switches the count off.
  static VORX_BOOL Failed(void* self) {
    const CallerTrack& track = Of(self);
    return track.aborted || (track.abort_after >= 0 && track.calls >= track.abort_after) ? -1 : 0;
  }

  // The callbacks carry the address of this object, so it must stay in place as long as an item
  // may read from it.
  AudioCallbacks Callbacks() { return {this, &Transfer, &AtEnd, &Failed}; }
};

using DiscRecord = RecordWith<VORX_WRITE_DISC, VORX_AUDIO_TRACK>;
using FreeStyleRecord = RecordWith<VORX_WRITE_FREESTYLE, VORX_FREESTYLE_TRACK>;

// The kind and the data belong together: the kind decides which part of `data` is read, so a test
// that changes one later has to change the other.
void SetCallbacks(VORX_DATA_EXCHANGE& source, CallerTrack& caller) {
  source.kind = VORX_EXCHANGE_CALLBACKS;
  source.data.callbacks = caller.Callbacks();
}

// Looks for a part of the text in each described line of each entry, details included, so the
// tests need not know the full wording.
bool ListHolds(std::u16string_view text) {
  for (const CErrorClone& entry : ERRGetAllErrors()) {
    for (const std::u16string& line : entry.Describe({.detail = true})) {
      if (line.find(text) != std::u16string::npos) return true;
    }
  }
  return false;
}

// Widens each byte by itself, which is right for ASCII only; the texts of these tests are ASCII.
std::u16string Utf16(std::string_view text) { return {text.begin(), text.end()}; }

// Writes the lowest byte first, as WAV files need it: 44100 is 0xAC44 and becomes 44 AC 00 00 with
// four bytes.
std::string Le(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

// CD audio as a WAV file, written by hand.
std::string CdWave(const std::string& samples) {
  // PCM, two channels, 44100 samples per second, 176400 bytes per second (44100 times 4), 4 bytes
  // per sample pair and 16 bits per sample. These are 16 bytes in all, the size given in the chunk
  // header.
  const std::string format =
      Le(1, 2) + Le(2, 2) + Le(44100, 4) + Le(176400, 4) + Le(4, 2) + Le(16, 2);
  const std::string body = "WAVEfmt " + Le(16, 4) + format + "data" +
                           Le(static_cast<uint32_t>(samples.size()), 4) + samples;
  // The size after RIFF does not count the first 8 bytes of the file; it is 36 plus the length of
  // the samples.
  return "RIFF" + Le(static_cast<uint32_t>(body.size()), 4) + body;
}

// Uses EXPECT, since ASSERT cannot be used in a function that returns a value. When the question
// fails, the caller gets the default properties and the test goes on as failed.
TrackProperties InfoOf(CAbstractAudioItem& item) {
  TrackProperties track;
  EXPECT_TRUE(item.GetTrackInfo(track));
  return track;
}

// Builds compilations from records in the order of the burn call, but with a relay between the
// recorder and its driver. Tests set the relay's answers, the caller's tracks and the dialog
// answers first, then call Build and look at the result.
class DiscBuilding : public BurnTest {
 protected:
  void SetUp() override {
    BurnTest::SetUp();
    // The simulated drive has to exist before its letter can be opened, and the relay needs the
    // driver of the opened recorder, so the order of these steps is fixed.
    drive_.emplace("cd-r");
    device_ = FromHandle(OpenDrive('E'));
    ASSERT_NE(device_, nullptr);
    relay_.emplace(*device_->GetDriver());
    adapter_.emplace(progress_);
  }

  void TearDown() override {
    // The builder goes while the request, the callers' data and the drive that it was made with
    // still exist.
    builder_.reset();
    GetVorxAPI().SetActiveBurnRecorder(nullptr);
    ERRClearErrors();
    // The cross-fades and the expected version are settings of the whole API. They are put back
    // here so that a test that changed them does not alter the next one.
    VorxSetOption(VORX_OPTION_CROSS_FADES, nullptr);
    VorxSetExpectedAPIVersionEx(10, 1, 0, 0, nullptr);
    BurnTest::TearDown();
  }

  // As the burn call builds it, up to the burn.
  BuiltCompilation Build(int32_t format, const void* record, uint32_t flags = kAtOnce) {
    EXPECT_TRUE(PrepareRecorderForBurn(*device_, flags));
    // The old builder was made from the old request, which the emplace below destroys, so it has
    // to go first.
    builder_.reset();
    request_.emplace(
        BurnRequest{*relay_, record, GetWriteRecordMedia(format, record), flags, &*adapter_});
    builder_ = format == VORX_FORMAT_FREESTYLE ? MakeFreeStyleBuilder(*request_)
                                               : MakeDiscBuilder(*request_);
    // A record that the builder does not recognize ends here with an empty result, before any
    // settings are made.
    if (!builder_->RecognizesRecord()) return {};
    settings_ = BurnSettings();
    // The builder may change the flags before they become settings, so the settings are made from
    // its answer and not from the caller's flags.
    ApplyBurnFlagsToSettings(builder_->AdjustFlags(flags), settings_, 1);
    return builder_->Build(settings_);
  }

  // The result only points at the compilation, so a temporary one may be passed. Use the reference
  // before the next Build, which replaces the builder.
  static CAPIAudioCompilation& AudioOf(const BuiltCompilation& built) {
    auto* audio = dynamic_cast<CAPIAudioCompilation*>(built.compilation);
    EXPECT_NE(audio, nullptr) << Errors();
    return *audio;
  }

  // `count` callback tracks of `blocks` each, from one caller.
  DiscRecord CallerDisc(uint32_t count, uint32_t blocks = 600) {
    DiscRecord disc(count);
    for (uint32_t i = 0; i < count; ++i) {
      VORX_AUDIO_TRACK& track = disc.track(i);
      track.pause_blocks = kStandardPauseBlocks;
      // The tracks share one caller, so `caller_.calls` counts the reads of the whole disc.
      SetCallbacks(track.source, caller_);
      track.block_count = blocks;
    }
    return disc;
  }

  // Answers `answer` to the audio question and keeps what it was asked.
  void AnswerAudioProblems(int32_t answer) {
    on_dialog_ = [this, answer](int32_t request, intptr_t data, intptr_t) -> int32_t {
      if (request != VORX_DIALOG_AUDIO_PROBLEMS) return VORX_ANSWER_DEFAULT;
      // For this request `data` is a mask of the problems found. Other dialogs get the default
      // answer and leave no trace in `asked_`.
      asked_.push_back(static_cast<uint32_t>(data));
      return answer;
    };
  }

  std::optional<SimulatedDrive> drive_;
  CRecorderInfo* device_ = nullptr;
  std::optional<RelayDriver> relay_;
  std::optional<CAPIProgress> adapter_;
  std::optional<BurnRequest> request_;
  // Declared after the request, the adapter, the relay and the drive, so it is also destroyed
  // before them.
  std::unique_ptr<CompilationBuilder> builder_;
  BurnSettings settings_;
  CallerTrack caller_;
  std::vector<uint32_t> asked_;
};

// Each track leaves out something else: the second has no title and no pause, the third no
// performer. A value that slipped to a neighbouring track would show.
TEST_F(DiscBuilding, CallersTracksBecomeItemsWithTheirPausesTextsAndNumbers) {
  DiscRecord disc = CallerDisc(3, 400);
  const uint32_t pauses[] = {150, 0, 375};
  const char* titles[] = {"One", nullptr, "Three"};
  const char* performers[] = {"Ann", "Bob", nullptr};
  for (uint32_t i = 0; i < 3; ++i) {
    disc.track(i).pause_blocks = pauses[i];
    disc.track(i).title = titles[i];
    disc.track(i).performer = performers[i];
    disc.track(i).item_value = i == 1 ? 7 : 0;
  }
  const BuiltCompilation built = Build(VORX_FORMAT_ISO_AUDIO, &disc.record());
  CAPIAudioCompilation& audio = AudioOf(built);
  ASSERT_EQ(audio.GetItemCount(), 3);
  EXPECT_EQ(built.settings, &audio.GetBurnSettings());
  EXPECT_EQ(built.settings->write_mode, WriteMode::DiscAtOnce);
  // The titles and performers reach the items, but without the CD-TEXT flag the compilation gets
  // no CD-TEXT.
  EXPECT_EQ(audio.GetCdTextInfo(), nullptr);
  EXPECT_TRUE(asked_.empty());
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CAbstractAudioItem& item = *audio.GetAudioItem(i);
    EXPECT_EQ(item.GetKindTag(), MediaKindTag::Callback);
    EXPECT_EQ(item.GetTrackNumber(), i + 1);
    EXPECT_EQ(item.GetTrackRecordWord(), i == 1 ? 7 : 0);
    if (titles[i]) {
      EXPECT_EQ(item.GetTrackTitle(), Utf16(titles[i]));
    }
    if (performers[i]) {
      EXPECT_EQ(item.GetTrackArtist(), Utf16(performers[i]));
    }
    const TrackProperties track = InfoOf(item);
    EXPECT_EQ(track.mode, TRM_AUDIO_NOPRE);
    // Index 0 is the pause and index 1 the track itself, both as lengths in blocks.
    EXPECT_EQ(track.index_blocks[0], pauses[i]);
    EXPECT_EQ(track.index_blocks[1], 400u);
  }
}

TEST_F(DiscBuilding, FilesAreDecodedThroughTheAudioPlugIns) {
  const std::string samples = RandomBytes(400 * kCdFrameBytes);
  const std::string path = ToUtf8(folder_.Write("song.wav", CdWave(samples)));
  // The first track stays a callback track, so the file also shows that both kinds can stand on
  // one disc and that its number is 2.
  DiscRecord disc = CallerDisc(2);
  disc.track(1).source.kind = VORX_EXCHANGE_WAV_FILE;
  std::strcpy(disc.track(1).source.data.file_name, path.c_str());
  CAPIAudioCompilation& audio = AudioOf(Build(VORX_FORMAT_ISO_AUDIO, &disc.record()));
  auto* item = dynamic_cast<CPlugAudioItem*>(audio.GetAudioItem(1));
  ASSERT_NE(item, nullptr);
  // The length comes from the file: 400 blocks, although the record says 600.
  EXPECT_EQ(item->GetSizeInBlocks(), 400u);
  EXPECT_EQ(*item->GetTrackNumberRef(), 2);
  std::string read(samples.size(), '\0');
  uint32_t count = 0;
  ASSERT_TRUE(item->Open()) << Errors();
  ASSERT_TRUE(item->Read(read.data(), static_cast<uint32_t>(read.size()), &count));
  item->Close();
  EXPECT_EQ(count, samples.size());
  // Compared inside EXPECT_TRUE, so a failure does not print almost a megabyte of random bytes.
  EXPECT_TRUE(read == samples);
}

// Before anything is written.
TEST_F(DiscBuilding, AFileThatCannotBeDecodedFailsTheBurn) {
  const std::string garbage = ToUtf8(folder_.Write("garbage.wav", RandomBytes(100000)));
  // One file does not exist and the other exists but holds no audio; both must fail in the same
  // way.
  for (const std::string& path : {folder_.Host("missing.mp3"), garbage}) {
    SCOPED_TRACE(path);
    DiscRecord disc = CallerDisc(1);
    disc.track(0).source.kind = VORX_EXCHANGE_AUDIO_FILE;
    disc.track(0).source.data.long_file_name = {0, path.c_str()};
    // Goes through the whole burn call and not through Build, because the result code and the
    // error log are what the caller sees.
    EXPECT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_ISO_AUDIO, &disc.record(), kAtOnce),
              VORX_BURN_FAILED);
    EXPECT_NE(TakeText(VorxGetErrorLog()).find("Failed to init audio item"), std::string::npos);
  }
}

TEST_F(DiscBuilding, IndexMarksAreSortedAndThoseOutsideTheTrackLeftOut) {
  DiscRecord disc = CallerDisc(1, 600);
  // The marks are byte offsets, 2352 to a block, and stand out of order. They fall on blocks 300,
  // 0, 100, 100 and 9000 of a track of 600 blocks.
  const uint32_t marks[] = {2352 * 300, 2351, 2352 * 100, 2352 * 100 + 5, 2352 * 9000};
  disc.track(0).index_count = std::size(marks);
  std::ranges::copy(marks, disc.track(0).index_bytes);
  CAPIAudioCompilation& audio = AudioOf(Build(VORX_FORMAT_ISO_AUDIO, &disc.record()));
  const TrackProperties track = InfoOf(*audio.GetAudioItem(0));
  // 2351 bytes is block 0, the start; the repeat of block 100 and the mark past the end go.
  ASSERT_EQ(track.last_index, 3);
  // The values are lengths and not positions: the marks at 100 and 300 cut the 600 blocks into
  // 100, 200 and 300.
  EXPECT_EQ(track.index_blocks[1], 100u);
  EXPECT_EQ(track.index_blocks[2], 200u);
  EXPECT_EQ(track.index_blocks[3], 300u);
}

TEST_F(DiscBuilding, FreeStyleIndexMarksAreInBlocks) {
  FreeStyleRecord disc(1);
  VORX_FREESTYLE_TRACK& track = disc.track(0);
  track.mode = VORX_TRACK_MODE_AUDIO;
  track.pause_blocks = kStandardPauseBlocks;
  SetCallbacks(track.source, caller_);
  track.block_count = 400;
  track.index_count = 2;
  // Given as 250 and 50, they are sorted to 50 and 250 and cut the 400 blocks into 50, 200 and
  // 150.
  track.index_blocks[0] = 250;
  track.index_blocks[1] = 50;
  CAPIAudioCompilation& audio = AudioOf(Build(VORX_FORMAT_FREESTYLE, &disc.record()));
  const TrackProperties info = InfoOf(*audio.GetAudioItem(0));
  ASSERT_EQ(info.last_index, 3);
  EXPECT_EQ(info.index_blocks[1], 50u);
  EXPECT_EQ(info.index_blocks[2], 200u);
  EXPECT_EQ(info.index_blocks[3], 150u);
}

TEST_F(DiscBuilding, RefusesTracksThatCannotBeWritten) {
  struct Case {
    const char* name;
    std::function<void(DiscRecord&)> change;
    std::u16string_view message;
  };
  // Each case spoils only the second track of a disc that is otherwise good, so the message can
  // come from that change alone. The shortest track is 4 seconds of 75 blocks, or 300, so 299 is
  // the first length that is refused.
  const Case cases[] = {
      {"99 index marks", [](DiscRecord& disc) { disc.track(1).index_count = 99; },
       u"more than the 98"},
      {"an unknown source", [](DiscRecord& disc) { disc.track(1).source.kind = 7; },
       u"Failed to create audio item"},
      {"a raw file, which only free-style discs have",
       [](DiscRecord& disc) { disc.track(1).source.kind = VORX_EXCHANGE_RAW_FILE; },
       u"Failed to create audio item"},
      {"a track shorter than 4 seconds", [](DiscRecord& disc) { disc.track(1).block_count = 299; },
       u"Failed to init audio item"},
      {"no read function",
       [](DiscRecord& disc) { disc.track(1).source.data.callbacks.transfer = nullptr; },
       u"Failed to init audio item"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    DiscRecord disc = CallerDisc(2);
    test.change(disc);
    EXPECT_EQ(Build(VORX_FORMAT_ISO_AUDIO, &disc.record()).compilation, nullptr);
    EXPECT_TRUE(ListHolds(test.message)) << Errors();
    // A refusal by the builder is a failure, not an abort by the user; the burn call returns
    // different codes for the two.
    EXPECT_FALSE(builder_->WasAborted());
  }
}

// Records of callers before the media field (and before the container field of free-style
// discs) had their tracks where those fields are now.
TEST_F(DiscBuilding, OlderCallersTracksBeginEarlier) {
  // The version that the caller claims to know decides where the tracks are looked for. TearDown
  // sets it back.
  VorxSetExpectedAPIVersionEx(5, 5, 4, 0, nullptr);
  DiscRecord disc(2);
  FreeStyleRecord free_style(2);
  // The old places need not suit the alignment of a 64-bit record, so the tracks are copied there.
  for (int i = 0; i < 2; ++i) {
    VORX_AUDIO_TRACK track{};
    SetCallbacks(track.source, caller_);
    // The lengths differ by one, so the second track is recognized only if it was read at the
    // right distance from the first.
    track.block_count = 300 + i;
    track.pause_blocks = kStandardPauseBlocks;
    // The address of the field that came later is where the older tracks began. Two tracks fit,
    // because they start earlier than in the record of today, which has room for two.
    std::memcpy(reinterpret_cast<std::byte*>(&disc.record().media) + i * sizeof track, &track,
                sizeof track);
    VORX_FREESTYLE_TRACK free_track{};
    free_track.mode = VORX_TRACK_MODE_AUDIO;
    SetCallbacks(free_track.source, caller_);
    free_track.block_count = 400 + i;
    free_track.pause_blocks = kStandardPauseBlocks;
    std::memcpy(
        reinterpret_cast<std::byte*>(&free_style.record().container) + i * sizeof free_track,
        &free_track, sizeof free_track);
  }
  const std::pair<int32_t, const void*> records[] = {{VORX_FORMAT_ISO_AUDIO, &disc.record()},
                                                     {VORX_FORMAT_FREESTYLE, &free_style.record()}};
  for (const auto& [format, record] : records) {
    SCOPED_TRACE(format);
    CAPIAudioCompilation& audio = AudioOf(Build(format, record));
    ASSERT_EQ(audio.GetItemCount(), 2);
    // The second track has 300 + 1 blocks in one record and 400 + 1 in the other.
    const uint32_t blocks = format == VORX_FORMAT_ISO_AUDIO ? 301 : 401;
    EXPECT_EQ(audio.GetAudioItem(1)->GetSizeInBlocks(), blocks);
  }
}

// Tests both sides of the limit: 99 tracks are built and 100 are refused. Each has 300 blocks, the
// shortest length allowed, so the length is no reason to refuse them.
TEST_F(DiscBuilding, ACdHoldsAtMost99Tracks) {
  DiscRecord most = CallerDisc(99, 300);
  EXPECT_EQ(AudioOf(Build(VORX_FORMAT_ISO_AUDIO, &most.record())).GetItemCount(), 99);
  DiscRecord more = CallerDisc(100, 300);
  EXPECT_EQ(Build(VORX_FORMAT_ISO_AUDIO, &more.record()).compilation, nullptr);
  EXPECT_TRUE(ListHolds(u"at most 99")) << Errors();
}

TEST_F(DiscBuilding, CrossFadesFollowTheCallersListFromTheSecondTrackOn) {
  // Entries of 8, 12 and 8 bytes: the size, then the fade in CD frames.
  const uint32_t list[] = {8, 75, 12, 150, 0xDEAD, 8, 30};
  ASSERT_EQ(VorxSetOption(VORX_OPTION_CROSS_FADES, const_cast<uint32_t*>(list)), 0);
  DiscRecord disc = CallerDisc(3);
  CAPIAudioCompilation& audio = AudioOf(Build(VORX_FORMAT_ISO_AUDIO, &disc.record()));
  // The first entry asks for 75 frames, but the first track has nothing before it to fade over, so
  // its fade is 0.
  const int32_t fades[] = {0, 150, 30};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(audio.GetAudioItem(i)->GetCrossFadeLength().GetCount(), fades[i]) << i;
  }
  // The end of a track is where the next one's fade starts.
  EXPECT_EQ(ToCdFrames(audio.GetAudioItem(0)->GetEffectiveEnd()), 600 - 150);
}

// As the audio generator reads them: the second track fades over the end of the first, reading
// its caller's samples on the reader thread of its chain.
TEST_F(DiscBuilding, ACallersTrackWithACrossFadeIsReadOnAReaderThread) {
  // No fade for the first track and 75 frames, one second, for the second.
  const uint32_t list[] = {8, 0, 8, 75};
  ASSERT_EQ(VorxSetOption(VORX_OPTION_CROSS_FADES, const_cast<uint32_t*>(list)), 0);
  for (const bool abort : {false, true}) {
    SCOPED_TRACE(abort ? "aborted" : "read");
    // 5000 bytes per read do not divide into blocks of 2352, so blocks have to be put together
    // from several reads. The abort after 20 reads comes at about 100000 of the track's 940800
    // bytes.
    CallerTrack second{.per_call = 5000, .abort_after = abort ? 20 : -1};
    DiscRecord disc = CallerDisc(2, 400);
    SetCallbacks(disc.track(1).source, second);
    CAPIAudioCompilation& audio = AudioOf(Build(VORX_FORMAT_ISO_AUDIO, &disc.record()));
    bool all_read = true;
    for (int32_t i = 0; i < 2; ++i) {
      CAbstractAudioItem& item = *audio.GetAudioItem(i);
      // Only the effective part is read. The first track gives up its last 75 blocks to the fade,
      // so 325 of its 400 remain here.
      const uint64_t size =
          item.TimeToBytes(item.GetEffectiveEnd()) - item.TimeToBytes(item.GetEffectiveStart());
      std::vector<uint8_t> samples(size);
      uint32_t read = 0;
      // The filters have to be ready before the item is opened. Close and ResetReader run even
      // when the read has failed, so the loop is left only after them.
      ASSERT_TRUE(item.PrepareFilters());
      ASSERT_TRUE(item.Open()) << Errors();
      all_read = item.Read(samples.data(), static_cast<uint32_t>(size), &read);
      item.Close();
      item.ResetReader();
      if (!all_read) break;
      EXPECT_EQ(read, size) << i;
    }
    EXPECT_EQ(all_read, !abort);
    // The second caller must have been read on a thread other than that of the test, in the
    // aborted run too.
    EXPECT_NE(second.reader, std::this_thread::get_id());
    if (abort) {
      EXPECT_TRUE(ListHolds(u"The caller aborted")) << Errors();
    }
  }
}

TEST_F(DiscBuilding, CdTextReachesTheCompilationOnlyWhenTheRecorderWritesIt) {
  struct Case {
    uint32_t flags;
    bool recorder_writes_it;
    enum { None, SingleByte, Japanese } expected;
  };
  // CD-TEXT needs both the flag of the caller and a recorder that can write it; the first two
  // cases each lack one of them.
  const Case cases[] = {
      {0, true, Case::None},
      {VORX_BURN_CD_TEXT, false, Case::None},
      {VORX_BURN_CD_TEXT, true, Case::SingleByte},
      {VORX_BURN_CD_TEXT | VORX_BURN_JAPANESE_CD_TEXT, true, Case::Japanese},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << test.flags << " " << test.recorder_writes_it);
    relay_->answers[DriveProperty::CdTextWriting] = test.recorder_writes_it;
    DiscRecord disc = CallerDisc(2);
    disc.record().title = "Album";
    disc.record().performer = "Band";
    disc.track(0).title = "First";
    CAPIAudioCompilation& audio =
        AudioOf(Build(VORX_FORMAT_ISO_AUDIO, &disc.record(), kAtOnce | test.flags));
    CAbstractCDTextInfo* texts = audio.GetCdTextInfo();
    if (test.expected == Case::None) {
      EXPECT_EQ(texts, nullptr);
      continue;
    }
    ASSERT_NE(texts, nullptr);
    // The second track has no title but is counted all the same.
    ASSERT_EQ(texts->GetTrackCount(), 2);
    const bool japanese = test.expected == Case::Japanese;
    // The Japanese texts are an object of another kind, which does not give itself out as the
    // single-byte one.
    EXPECT_EQ(texts->AsCDTextInfo() == nullptr, japanese);
    if (!japanese) {
      EXPECT_EQ(texts->GetAlbumTitle(), u"Album");
      EXPECT_EQ(texts->GetAlbumArtist(), u"Band");
      EXPECT_EQ(texts->GetTrackTitle(0), u"First");
      continue;
    }
    // In full-width characters.
    EXPECT_EQ(texts->GetAlbumTitle().size(), 10u);
    CdTextBlockInfo block;
    ASSERT_TRUE(texts->GetBlockInfo(block));
    EXPECT_EQ(block.language, 0x69);
    EXPECT_TRUE(block.double_byte);
  }
}

// Each case has one problem and is answered with no and then with yes. No aborts the build, and
// yes lets the builder correct the disc and go on.
TEST_F(DiscBuilding, WhatTheRecorderCannotWriteIsPutToTheUser) {
  using namespace tao_ability;
  struct Case {
    const char* name;
    uint32_t flags;
    std::map<DriveProperty, int32_t> answers;
    std::function<void(DiscRecord&)> change;
    uint32_t mask;
  };
  const Case cases[] = {
      {"a first pause below 2 seconds, at once",
       kAtOnce,
       {},
       [](DiscRecord& disc) { disc.track(0).pause_blocks = 0; },
       audio_problem::kFirstPause},
      {"index marks, track by track",
       kTrackAtOnce,
       {{DriveProperty::TaoAbilities, kSupported}},
       [](DiscRecord& disc) {
         disc.track(1).index_count = 1;
         disc.track(1).index_bytes[0] = 2352 * 100;
       },
       audio_problem::kIndexMarks},
      {"a pause of its own, track by track",
       kTrackAtOnce,
       {{DriveProperty::TaoAbilities, kSupported},
        {DriveProperty::MinPause, 150},
        {DriveProperty::MaxPause, 150}},
       [](DiscRecord& disc) { disc.track(1).pause_blocks = 0; },
       audio_problem::kPauses},
  };
  for (const Case& test : cases) {
    for (const int32_t answer : {VORX_ANSWER_NO, VORX_ANSWER_YES}) {
      SCOPED_TRACE(testing::Message() << test.name << ", answered " << answer);
      asked_.clear();
      AnswerAudioProblems(answer);
      // Replaces the whole map, so answers of the case before do not stay in force.
      relay_->answers = test.answers;
      DiscRecord disc = CallerDisc(2);
      test.change(disc);
      const BuiltCompilation built = Build(VORX_FORMAT_ISO_AUDIO, &disc.record(), test.flags);
      // One question with exactly the one bit: neither a second question nor another problem in
      // the mask.
      EXPECT_EQ(asked_, std::vector<uint32_t>{test.mask});
      if (answer == VORX_ANSWER_NO) {
        EXPECT_EQ(built.compilation, nullptr);
        EXPECT_TRUE(builder_->WasAborted());
        EXPECT_TRUE(ListHolds(u"Aborted due to audio problems.")) << Errors();
        continue;
      }
      CAPIAudioCompilation& audio = AudioOf(built);
      for (int32_t i = 0; i < 2; ++i) {
        const TrackProperties track = InfoOf(*audio.GetAudioItem(i));
        // After the correction each track has the standard pause and no index marks beyond index
        // 1, whichever problem was found.
        EXPECT_EQ(track.index_blocks[0], kStandardPauseBlocks) << i;
        EXPECT_EQ(track.last_index, 1) << i;
      }
    }
  }
}

// The check answers nothing when the recorder cannot say which pauses it writes: no question
// with a meaningless mask.
TEST_F(DiscBuilding, ARecorderThatCannotBeCheckedIsNotAskedAbout) {
  AnswerAudioProblems(VORX_ANSWER_YES);
  relay_->answers = {{DriveProperty::TaoAbilities, tao_ability::kSupported}};
  // The recorder refuses the question for its shortest pause, so it cannot be said whether a pause
  // of 0 is possible.
  relay_->refused = {DriveProperty::MinPause};
  DiscRecord disc = CallerDisc(2);
  disc.track(1).pause_blocks = 0;
  CAPIAudioCompilation& audio = AudioOf(Build(VORX_FORMAT_ISO_AUDIO, &disc.record(), kTrackAtOnce));
  EXPECT_TRUE(asked_.empty());
  // The pause stays as the caller gave it: nothing was asked, so nothing was corrected.
  EXPECT_EQ(InfoOf(*audio.GetAudioItem(1)).index_blocks[0], 0u);
  EXPECT_TRUE(ListHolds(u"cannot say which pauses it writes"));
}

// Tells the two result codes apart on the same record: the user's no gives an abort, while a track
// that cannot be made gives a failure.
TEST_F(DiscBuilding, ABurnRefusedOverAudioProblemsIsAborted) {
  AnswerAudioProblems(VORX_ANSWER_NO);
  DiscRecord disc = CallerDisc(1);
  disc.track(0).pause_blocks = 0;
  EXPECT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_ISO_AUDIO, &disc.record(), kAtOnce),
            VORX_BURN_ABORTED);
  EXPECT_NE(TakeText(VorxGetErrorLog()).find("Aborted due to audio problems."), std::string::npos);
  // The refusal comes before the first sample is read from the caller.
  EXPECT_EQ(caller_.calls, 0);

  disc.track(0).source.kind = 7;
  EXPECT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_ISO_AUDIO, &disc.record(), kAtOnce),
            VORX_BURN_FAILED);
  EXPECT_NE(TakeText(VorxGetErrorLog()).find("Failed to create audio item"), std::string::npos);
}

// A disc without tracks cannot be corrected into one that can be written.
TEST_F(DiscBuilding, ACorrectionThatFailsFailsTheBurn) {
  AnswerAudioProblems(VORX_ANSWER_YES);
  DiscRecord disc(0);
  EXPECT_EQ(BurnRecord(OpenDrive('E'), VORX_FORMAT_ISO_AUDIO, &disc.record(), kAtOnce),
            VORX_BURN_FAILED);
  // The user did agree to the correction, so the result is a failure and not an abort.
  EXPECT_EQ(asked_, std::vector<uint32_t>{audio_problem::kNoTracks});
  EXPECT_NE(TakeText(VorxGetErrorLog()).find("could not be changed"), std::string::npos);
}

// Three modes on one disc, the first from a raw file and the others from the caller. The differing
// block sizes show that each track keeps its own layout.
TEST_F(DiscBuilding, FreeStyleTracksKeepTheirModes) {
  const std::string blocks = RandomBytes(400 * 2048);
  const std::u16string raw = folder_.Write("track.raw", blocks);
  const std::string raw_name = ToUtf8(raw);
  relay_->answers[DriveProperty::CdTextWriting] = 1;
  FreeStyleRecord disc(3);
  const int32_t modes[] = {VORX_TRACK_MODE_1, VORX_TRACK_MODE_AUDIO, VORX_TRACK_MODE_2_FORM_1};
  for (uint32_t i = 0; i < 3; ++i) {
    VORX_FREESTYLE_TRACK& track = disc.track(i);
    track.mode = modes[i];
    track.pause_blocks = kStandardPauseBlocks;
    track.title = i == 1 ? "Song" : "Data";
    SetCallbacks(track.source, caller_);
    track.block_count = 300;
  }
  // Replaces the callbacks set in the loop. The block count of 300 stays in the record, but the
  // file of 400 blocks of 2048 bytes decides the length.
  disc.track(0).source.kind = VORX_EXCHANGE_RAW_FILE;
  disc.track(0).source.data.long_file_name = {0, raw_name.c_str()};

  CAPIAudioCompilation& audio =
      AudioOf(Build(VORX_FORMAT_FREESTYLE, &disc.record(), kAtOnce | VORX_BURN_CD_TEXT));
  ASSERT_EQ(audio.GetItemCount(), 3);
  const struct {
    TRACKMODE mode;
    // The control bits of the track: 4 marks data and 0 marks audio without pre-emphasis.
    uint8_t control;
    uint32_t block_size;
    uint32_t blocks;
  } expected[] = {{TRM_DATA_MODE1, 4, 2048, 400},
                  {TRM_AUDIO_NOPRE, 0, 2352, 300},
                  {TRM_DATA_MODE2_FORM1_NOSUB, 4, 2048, 300}};
  for (int32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    CAbstractAudioItem& item = *audio.GetAudioItem(i);
    EXPECT_EQ(item.GetKindTag(), MediaKindTag::FreeStyle);
    const TrackProperties track = InfoOf(item);
    EXPECT_EQ(track.mode, expected[i].mode);
    EXPECT_EQ(track.control, expected[i].control);
    EXPECT_EQ(track.block_size, expected[i].block_size);
    EXPECT_EQ(track.index_blocks[1], expected[i].blocks);
    EXPECT_EQ(item.GetDataSize(), uint64_t{expected[i].block_size} * expected[i].blocks);
  }
  // Only the audio track has CD-TEXT.
  ASSERT_EQ(audio.GetCdTextInfo()->GetTrackCount(), 1);
  EXPECT_EQ(audio.GetCdTextInfo()->GetTrackTitle(0), u"Song");

  // The raw track gives the file's blocks, again after a second opening.
  CAbstractAudioItem& data = *audio.GetAudioItem(0);
  for (int pass = 0; pass < 2; ++pass) {
    // One block longer than the file, so the count shows that the read stops at the end of the
    // file and still succeeds.
    std::string read(blocks.size() + 2048, '\0');
    uint32_t count = 0;
    ASSERT_TRUE(data.Open());
    ASSERT_TRUE(data.Read(read.data(), static_cast<uint32_t>(read.size()), &count));
    data.Close();
    EXPECT_EQ(count, blocks.size());
    EXPECT_TRUE(read.starts_with(blocks));
  }
}

// The track is good until the case changes it: mode 1, callbacks as its source and 300 blocks.
TEST_F(DiscBuilding, RefusesFreeStyleTracksThatCannotBeWritten) {
  struct Case {
    const char* name;
    std::function<void(VORX_FREESTYLE_TRACK&)> change;
    std::u16string_view message;
  };
  const Case cases[] = {
      {"an unknown mode", [](VORX_FREESTYLE_TRACK& track) { track.mode = 3; },
       u"Wrong mode for track, don't know how to burn it"},
      {"a missing raw file",
       [](VORX_FREESTYLE_TRACK& track) {
         track.source.kind = VORX_EXCHANGE_RAW_FILE;
         std::strcpy(track.source.data.file_name, "/no/such/file.raw");
       },
       u"Failed to init audio item"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    FreeStyleRecord disc(1);
    disc.track(0).mode = VORX_TRACK_MODE_1;
    SetCallbacks(disc.track(0).source, caller_);
    disc.track(0).block_count = 300;
    test.change(disc.track(0));
    EXPECT_EQ(Build(VORX_FORMAT_FREESTYLE, &disc.record()).compilation, nullptr);
    EXPECT_TRUE(ListHolds(test.message)) << Errors();
  }
}

TEST_F(DiscBuilding, AMixedModeDiscPutsItsDataTrackFirst) {
  DiscRecord disc = CallerDisc(2);
  disc.record().iso_track = track_;
  // The data track alone is not enough; this switch makes one disc of the data and the audio
  // tracks.
  disc.record().mixed_mode = true;
  const BuiltCompilation built = Build(VORX_FORMAT_ISO_AUDIO, &disc.record());
  auto* mixed = dynamic_cast<CAPIMixedModeCompilation*>(built.compilation);
  ASSERT_NE(mixed, nullptr) << Errors();
  EXPECT_TRUE(mixed->IsTypeOf(ItemKind::MixedModeCompilation));
  ASSERT_NE(mixed->GetIsoCompilation(), nullptr);
  auto* audio = dynamic_cast<CAPIAudioCompilation*>(mixed->GetTrackCompilation());
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(audio->GetItemCount(), 2);
  EXPECT_TRUE(mixed->IsIncrementalWrite());
  EXPECT_EQ(mixed->GetGeneratorLibraryName(nullptr, &*adapter_), u"kelgenerator.dll") << Errors();
  const std::optional<CWriteProposal> proposal = mixed->GetWriteProposal();
  ASSERT_TRUE(proposal);
  ASSERT_EQ(proposal->sessions.size(), 1u);
  // A single session holds the data track followed by the two audio tracks.
  EXPECT_EQ(proposal->sessions[0].track_modes,
            (std::vector<TRACKMODE>{TRM_DATA_MODE1, TRM_AUDIO_NOPRE, TRM_AUDIO_NOPRE}));
}

TEST_F(DiscBuilding, WithoutTheMixedModeSwitchOnlyTheDataIsBurned) {
  DiscRecord disc = CallerDisc(2);
  disc.record().iso_track = track_;
  const BuiltCompilation built = Build(VORX_FORMAT_ISO_AUDIO, &disc.record());
  ASSERT_NE(built.compilation, nullptr) << Errors();
  // The compilation is itself the data compilation, with no mixed-mode one around it.
  EXPECT_EQ(built.compilation->GetIsoCompilation(), built.compilation);
  // The build succeeds, but the list tells that the audio tracks were not taken.
  EXPECT_TRUE(ListHolds(u"No audio track specified for the first session"));
}

TEST_F(DiscBuilding, ACallersTrackReadsUntilItsBufferIsFull) {
  caller_.per_call = 1000;
  CCallbackAudioItem item(caller_.Callbacks(), 300);
  std::vector<uint8_t> buffer(kCdFrameBytes);
  uint32_t read = 0;
  EXPECT_EQ(item.ReadSamples(buffer.data(), kCdFrameBytes, &read), 0);
  EXPECT_EQ(read, uint32_t{kCdFrameBytes});
  // A block of 2352 bytes at 1000 per call needs three calls: 1000, 1000 and the remaining 352.
  EXPECT_EQ(caller_.calls, 3);
  EXPECT_EQ(std::ranges::count(buffer, kSample), kCdFrameBytes);
}

TEST_F(DiscBuilding, ACallersTrackFailsOnAnAnswerThatItCannotUse) {
  struct Case {
    const char* name;
    std::function<void(CallerTrack&)> change;
    int32_t answer;
    uint32_t read;
  };
  // An answer of 0 bytes is an error unless the caller also says that the track has ended. The
  // negative count becomes 4294967291 as an unsigned number and so counts as more than was asked.
  const Case cases[] = {
      {"no bytes", [](CallerTrack& track) { track.answer = 0; }, -1, 0},
      {"more than asked", [](CallerTrack& track) { track.answer = kCdFrameBytes + 1; }, -1, 0},
      {"a negative count", [](CallerTrack& track) { track.answer = uint32_t(-5); }, -1, 0},
      {"an abort", [](CallerTrack& track) { track.aborted = true; }, -1, 0},
      {"the end before the first byte", [](CallerTrack& track) { track.ended = true; }, 0, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    CallerTrack caller;
    test.change(caller);
    CCallbackAudioItem item(caller.Callbacks(), 300);
    std::vector<uint8_t> buffer(kCdFrameBytes, 0xFF);
    // Starts at a value that no case expects, so the item has to set the count to 0 itself, also
    // when it fails.
    uint32_t read = 99;
    EXPECT_EQ(item.ReadSamples(buffer.data(), kCdFrameBytes, &read), test.answer);
    EXPECT_EQ(read, test.read);
    if (test.answer == 0) {
      // At the end of the track the read succeeds with a count of 0 and fills the buffer with
      // silence. The 0xFF from before would show any byte left out.
      EXPECT_EQ(std::ranges::count(buffer, 0), kCdFrameBytes);
    }
  }
}

}  // namespace
}  // namespace vorx::test
