/*
 * The tests check how an audio compilation judges and repairs its tracks for a recorder, and how
 * it links, measures and describes them. SilentItem stands for a track and Compilation puts
 * several of them into a CAPIAudioCompilation, keeping plain pointers to look at them later.
 * ScriptedDriver plays the recorder and answers only the properties that a test gives it.
 * CheckAgainstRecorder() returns a mask of problems, zero for none, or no value when it cannot
 * judge. With its last argument true it changes the tracks instead of reporting, so the tests that
 * do both report first.
 */
#include <gtest/gtest.h>

#include "audiovideo/audio/compilation/audio_compilation.h"
#include "core/cd_text/cd_text_info.h"
#include "tests/core/scripted_driver.h"

namespace vorx {
namespace {

// A silent track of a given length, which is all that the compilation asks of its tracks.
class SilentItem : public CAbstractAudioItem {
 public:
  // The default pause of 150 frames is 2 seconds at 75 frames a second.
  explicit SilentItem(int32_t frames, int32_t pause = 150) : frames_(frames) {
    SetPause(CRational::FromFrames(pause));
  }
  // Called here because virtual calls no longer reach this class's overrides once the base
  // destructor runs.
  ~SilentItem() override { EndUse(); }

  bool GetTrackInfo(TrackProperties& track) override {
    track = TrackProperties::Of(TRM_AUDIO_NOPRE, frames_);
    // The pause goes into index 0, after Of() has filled the record from the length alone.
    track.index_blocks[0] = GetPause().GetCount();
    return true;
  }

  bool SeekBytes(uint64_t) override { return true; }
  // The comma expression sets the count to zero and then returns 0: success with nothing read.
  int32_t ReadSamples(void*, uint32_t, uint32_t* read) override { return *read = 0, 0; }
  std::u16string_view GetAlbumText() const override { return {}; }
  void SetAlbumText(std::u16string_view) override {}
  std::u16string_view GetFormatText() const override { return {}; }
  AudioFormat GetAudioFormat() const override { return kCdAudioFormat; }
  // Hands out the field itself, so a flag cleared through the pointer is also cleared for the
  // test.
  int32_t* GetTrackFlagWord() override { return &flag_word; }
  MediaKindTag GetKindTag() const override { return MediaKindTag::Callback; }
  bool IsPluginItem() const override { return false; }
  std::unique_ptr<CAbstractMediaItem> Clone() const override { return nullptr; }
  void SetNextItem(CTransferItem* next) override { next_ = next; }
  CTransferItem* GetNextItem() override { return next_; }
  std::u16string_view GetFileName() const override { return {}; }
  bool ScanSource() override { return true; }
  bool IsValid() const override { return true; }
  bool PrepareRead() override { return true; }
  bool ReadTags() override { return true; }
  // The length without the pause, which the compilation adds by itself.
  uint32_t GetSizeInBlocks() const override { return frames_; }
  CRational GetStartPosition() const override { return pause_; }
  CRational GetEndPosition() const override { return pause_; }
  void SetPositions(CRational start) override { pause_ = start; }
  std::u16string_view GetTitle() const override { return title; }
  std::string GetISRC() const override { return isrc; }
  void SetISRC(std::string_view text) override { isrc = text; }
  std::u16string_view GetCdTextPerformer() const override { return performer; }
  void SetCdTextPerformer(std::u16string_view text) override { performer = text; }
  // Shares its field with GetTitle(), so both give "Item title" until a test sets another.
  std::u16string_view GetCdTextTitle() const override { return title; }
  void SetCdTextTitle(std::u16string_view text) override { title = text; }

  int32_t flag_word = 0;
  std::string isrc;
  std::u16string title = u"Item title";
  std::u16string performer = u"Item performer";

 private:
  uint32_t frames_;
  CRational pause_;
  // Only a link to the following track, which is not owned.
  CTransferItem* next_ = nullptr;
};

// Each pause given makes one track of 1000 frames.
struct Compilation {
  explicit Compilation(std::vector<int32_t> pauses, WriteMode mode = WriteMode::TrackAtOnce)
      : audio(&text) {
    audio.GetBurnSettings().write_mode = mode;
    for (const int32_t pause : pauses) {
      auto item = std::make_unique<SilentItem>(1000, pause);
      // The pointer is noted before the move, which leaves the unique_ptr empty.
      items.push_back(item.get());
      audio.InsertItem(audio.GetItemCount(), std::move(item));
    }
  }
  int32_t PauseOf(size_t index) const { return items[index]->GetPause().GetCount(); }

  // Must stand before audio, whose constructor receives its address. It is then also destroyed
  // after audio.
  CDTextInfo text;
  CAPIAudioCompilation audio;
  // The tracks belong to audio. The order here is that of creation and does not follow later
  // insertions.
  std::vector<SilentItem*> items;
};

// Without further arguments the recorder accepts pauses from 0 to 1000 frames.
test::ScriptedDriver Recorder(int32_t abilities, int32_t shortest = 0, int32_t longest = 1000) {
  test::ScriptedDriver driver;
  driver.values[DriveProperty::TaoAbilities] = abilities;
  driver.values[DriveProperty::MinPause] = shortest;
  driver.values[DriveProperty::MaxPause] = longest;
  return driver;
}

// Tests take single abilities out of this mask to describe a lesser recorder.
constexpr int32_t kAll = tao_ability::kVariablePause | tao_ability::kIndexMarks |
                         tao_ability::kIsrc | tao_ability::kTrackFlag;

// The first pause must be at least 150 frames and, with the limit on, at most 225. A repair moves
// it to the nearer bound: 149 becomes 150, and 226 becomes 225.
TEST(AudioCompilation, DiscAtOnceChecksTheFirstPauseOnly) {
  struct Case {
    int32_t first_pause;
    bool limit;
    uint32_t problems;
    int32_t fixed;
  } const cases[] = {{149, false, audio_problem::kFirstPause, 150},
                     {150, true, 0, 150},
                     {226, false, 0, 226},
                     {226, true, audio_problem::kFirstPause, 225}};
  test::ScriptedDriver driver;  // answers nothing: disc-at-once asks it nothing
  for (const Case& c : cases) {
    // Built anew for each case, since the repairing call below changes the pauses.
    Compilation disc({c.first_pause, 0}, WriteMode::DiscAtOnce);
    EXPECT_EQ(disc.audio.CheckAgainstRecorder(&driver, WriteMode::DiscAtOnce, c.limit, false),
              c.problems)
        << c.first_pause;
    EXPECT_EQ(disc.audio.CheckAgainstRecorder(&driver, WriteMode::DiscAtOnce, c.limit, true), 0u);
    EXPECT_EQ(disc.PauseOf(0), c.fixed);
    // A later track may have no pause at all here, and the repair must not touch it.
    EXPECT_EQ(disc.PauseOf(1), 0);
  }
  Compilation empty({});
  EXPECT_EQ(empty.audio.CheckAgainstRecorder(&driver, WriteMode::DiscAtOnce, false, false),
            audio_problem::kNoTracks);
  // Without a driver there is no answer at all, not even that tracks are missing.
  EXPECT_EQ(empty.audio.CheckAgainstRecorder(nullptr, WriteMode::DiscAtOnce, false, false),
            std::nullopt);
}

TEST(AudioCompilation, TrackAtOncePausesMustSuitTheRecorder) {
  // Standard pauses need no question of the recorder.
  test::ScriptedDriver silent;
  Compilation standard({150, 150});
  // The driver has no values to give, so a check that asked for them could not arrive at zero.
  EXPECT_EQ(standard.audio.CheckAgainstRecorder(&silent, WriteMode::TrackAtOnce, false, false), 0u);

  // A recorder that cannot say what pauses it writes gives no problem mask.
  Compilation odd({150, 75});
  EXPECT_EQ(odd.audio.CheckAgainstRecorder(&silent, WriteMode::TrackAtOnce, false, false),
            std::nullopt);

  // A recorder with fixed pauses turns down the 75 of the second track, and the repair sets it to
  // 150.
  test::ScriptedDriver fixed_pauses = Recorder(kAll & ~tao_ability::kVariablePause, 150, 150);
  EXPECT_EQ(odd.audio.CheckAgainstRecorder(&fixed_pauses, WriteMode::TrackAtOnce, false, false),
            audio_problem::kPauses);
  EXPECT_EQ(odd.audio.CheckAgainstRecorder(&fixed_pauses, WriteMode::TrackAtOnce, false, true), 0u);
  EXPECT_EQ(odd.PauseOf(1), 150);

  test::ScriptedDriver ranged = Recorder(kAll, 100, 200);
  Compilation first_short({120, 250});
  // 120 is below the standard 150 and 250 is above the recorder's 200, so both problems are
  // reported.
  EXPECT_EQ(first_short.audio.CheckAgainstRecorder(&ranged, WriteMode::TrackAtOnce, false, false),
            audio_problem::kFirstPause | audio_problem::kPauses);
  EXPECT_EQ(first_short.audio.CheckAgainstRecorder(&ranged, WriteMode::TrackAtOnce, false, true),
            0u);
  // Within the recorder's range a short first pause stays.
  EXPECT_EQ(first_short.PauseOf(0), 120);
  // The repair brings the second pause down to the longest that the recorder writes.
  EXPECT_EQ(first_short.PauseOf(1), 200);
}

// One track has an index mark, the other an ISRC and a flag. The same tracks meet a recorder that
// can write all this and then one that cannot.
TEST(AudioCompilation, WhatTheRecorderLacksIsReportedOrRemoved) {
  Compilation tracks({150, 150});
  tracks.items[0]->AddIndexMark(CRational::FromFrames(500));
  tracks.items[1]->SetISRC("USXXX0000001");
  tracks.items[1]->flag_word = 1;

  test::ScriptedDriver able = Recorder(kAll);
  EXPECT_EQ(tracks.audio.CheckAgainstRecorder(&able, WriteMode::TrackAtOnce, false, false), 0u);
  test::ScriptedDriver plain = Recorder(tao_ability::kSupported);
  EXPECT_EQ(tracks.audio.CheckAgainstRecorder(&plain, WriteMode::TrackAtOnce, false, false),
            audio_problem::kIndexMarks | audio_problem::kIsrc | audio_problem::kTrackFlags);
  // The repair removes the data from the tracks, so the checks below find nothing left in the
  // compilation.
  EXPECT_EQ(tracks.audio.CheckAgainstRecorder(&plain, WriteMode::TrackAtOnce, false, true), 0u);
  EXPECT_FALSE(tracks.audio.HasIndexMarks());
  EXPECT_FALSE(tracks.audio.HasISRC());
  EXPECT_FALSE(tracks.audio.HasTrackFlag());
}

// Inserting at the front must link the new track to the old first one and leave the rest of the
// chain in order.
TEST(AudioCompilation, InsertedTracksAreLinkedInOrder) {
  Compilation tracks({150, 150});
  auto inserted = std::make_unique<SilentItem>(1000);
  SilentItem* first = inserted.get();
  EXPECT_TRUE(tracks.audio.InsertItem(0, std::move(inserted)));
  EXPECT_EQ(first->GetNextItem(), tracks.items[0]);
  EXPECT_EQ(tracks.items[0]->GetNextItem(), tracks.items[1]);
  EXPECT_EQ(tracks.items[1]->GetNextItem(), nullptr);
  // With three tracks, 3 would be the last position to insert at. Index 4 would leave a gap and is
  // refused.
  EXPECT_FALSE(tracks.audio.InsertItem(4, std::make_unique<SilentItem>(1000)));
  EXPECT_EQ(tracks.audio.GetItem(3), nullptr);
}

// The total is 150 + 1000 + 0 + 1000 = 2150 blocks of 2352 bytes.
TEST(AudioCompilation, LengthsCountEveryTrackWithItsPause) {
  Compilation tracks({150, 0});
  bool complete = false;
  EXPECT_EQ(tracks.audio.GetTotalLengthInBlocks(complete), 2150u);
  EXPECT_TRUE(complete);
  EXPECT_EQ(tracks.audio.GetTotalSizeInBytes(), 2150u * 2352);

  // One block short of 300, which is 4 seconds. Neither the track nor its pause is counted, and
  // the byte size gives no value rather than a partial sum.
  tracks.audio.InsertItem(2, std::make_unique<SilentItem>(299));
  EXPECT_EQ(tracks.audio.GetTotalLengthInBlocks(complete), 2150u);
  EXPECT_FALSE(complete);
  EXPECT_EQ(tracks.audio.GetTotalSizeInBytes(), std::nullopt);
}

// The session lists one mode for each track, in this case two of plain audio.
TEST(AudioCompilation, ProposesOneSessionOfAudioOnACd) {
  Compilation tracks({150, 150}, WriteMode::DiscAtOnce);
  const std::optional<CWriteProposal> proposal = tracks.audio.GetWriteProposal();
  ASSERT_TRUE(proposal);
  EXPECT_EQ(proposal->mode_value, 1);
  ASSERT_EQ(proposal->sessions.size(), 1u);
  EXPECT_EQ(proposal->sessions[0].track_modes,
            std::vector<TRACKMODE>({TRM_AUDIO_NOPRE, TRM_AUDIO_NOPRE}));
  EXPECT_EQ(tracks.audio.GetDiscType(), DISC_TOC_TYPE::CdRom);
  // Without tracks there is nothing from which to tell the disc type.
  EXPECT_EQ(Compilation({}).audio.GetDiscType(), DISC_TOC_TYPE::Unknown);
  EXPECT_TRUE(tracks.audio.IsKindOf(ItemKind::AudioCompilationImpl));
  EXPECT_EQ(tracks.audio.GetSessionCloseMode(), 1);
}

// Texts given for the disc win, and only empty ones are filled from the track at the same index.
TEST(AudioCompilation, CdTextTakesMissingTextsFromTheTracks) {
  Compilation tracks({150, 150});
  tracks.text.AddTrack(u"Given title", u"");
  tracks.text.AddTrack(u"", u"Given performer");
  CAbstractCDTextInfo* text = tracks.audio.GetCdTextInfo();
  // It is the object that was passed in, not a copy, so the pointer is valid only as long as
  // tracks is.
  ASSERT_EQ(text, &tracks.text);
  EXPECT_EQ(text->GetTrackTitle(0), u"Given title");
  EXPECT_EQ(text->GetTrackArtist(0), u"Item performer");
  EXPECT_EQ(text->GetTrackTitle(1), u"Item title");
  EXPECT_EQ(text->GetTrackArtist(1), u"Given performer");
  EXPECT_EQ(CAPIAudioCompilation(nullptr).GetCdTextInfo(), nullptr);
}

}  // namespace
}  // namespace vorx
