// What a drive without audio of its own can show of the driver's audio: the answers it reads, the
// properties it gives, and the plans it refuses before it writes anything.
#include "formats/mmc/toc.h"
#include "tests/modules/mmc/audio_plans.h"
#include "tests/modules/mmc/driver_fixture.h"

namespace vorx::test {
namespace {

using P = DriveProperty;

TEST(MmcAudio, ReadsTheCdTextThatTheDiscHas) {
  Rig rig("cd-rom", {}, Blocks(400));
  std::string isrc = "stale";
  // Track 0 is refused, and the refusal must also clear the caller's string, so that a stale ISRC
  // cannot pass for an answer.
  EXPECT_EQ(rig->ReadIsrc(0, isrc), DriveError::InvalidParameter);
  EXPECT_EQ(isrc, "");

  const std::vector<uint8_t> packs = SomePacks();
  mmc::CdTextAnswer text;
  // A pack is 18 bytes, so the five of SomePacks make 90 and the loop runs at 0, 18, 36, 54 and
  // 72. Copying 18 bytes at a time stays in bounds only while the size is a multiple of 18.
  for (size_t at = 0; at < packs.size(); at += 18) {
    std::copy_n(&packs[at], 18, text.packs.emplace_back().begin());
  }
  // The reply must be forged before the driver asks for it. What ReadCdText returns is compared
  // with the bare packs.
  rig.drive.ForgeReply(Opcode::ReadToc, text.Write());
  std::vector<uint8_t> read;
  EXPECT_OK(rig->ReadCdText(read));
  EXPECT_EQ(read, packs);
}

TEST(MmcAudio, ADiscWithoutCdTextHasNoPacks) {
  Rig rig("cd-rom", {}, Blocks(400));
  rig.expects_refusals = true;  // the format of the table of contents that it does not have
  // Starts with a byte in it, so that the empty result shows that the call clears the vector, and
  // that having no packs counts as success.
  std::vector<uint8_t> packs = {1};
  EXPECT_OK(rig->ReadCdText(packs));
  EXPECT_TRUE(packs.empty());
}

TEST(MmcAudio, TellsWhatTrackAtOnceAndWritingAtOnceTake) {
  Rig rig("cd-r");
  // The question and the answer share one integer: a track mode goes in and, for ModeBlockSize,
  // 2352 comes out.
  const auto ask = [&](P property, int32_t given) {
    int32_t value = given;
    EXPECT_OK(rig->QueryProperty(property, &value));
    return value;
  };
  // Two track modes share the value, one in the upper 16 bits and one in the lower. The least and
  // the greatest pause both come out as 150, so between such tracks the pause is fixed.
  constexpr int32_t kAfterAudio = TRM_AUDIO_NOPRE << 16 | TRM_AUDIO_NOPRE;
  const struct {
    P property;
    int32_t given, answer;
  } cases[] = {
      {P::ModeBlockSize, TRM_AUDIO_NOPRE, 2352},
      {P::ModeBlockSize, TRM_AUDIO_PRE, 2352},
      {P::ModeBlockSize, TRM_DATA_RAW_MODE2, 2352},
      {P::TaoTrackMode, TRM_AUDIO_PRE, TRM_AUDIO_PRE},
      {P::DaoTrackMode, TRM_AUDIO_NOPRE, TRM_AUDIO_NOPRE},
      {P::DaoTrackMode, TRM_DATA_MODE1, TRM_DATA_MODE1},
      {P::DaoTrackMode, TRM_DATA_MODE2_2336, TRM_DATA_MODE2_2336},
      {P::DaoTrackMode, TRM_DATA_RAW_MODE2, TRM_DATA_RAW_MODE2},
      {P::DaoTrackMode, TRM_DATA_MODE2_FORM1_SUB, TRM_DATA_MODE2_FORM1_SUB},
      {P::DaoTrackMode, TRM_DATA_MODE2_2332, TRM_ILLEGAL_MODE},
      {P::MinPause, kAfterAudio, 150},
      {P::MaxPause, kAfterAudio, 150},
      {P::TaoAbilities, 0, tao_ability::kSupported | tao_ability::kTrackFlag | tao_ability::kIsrc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToNumber(c.property));
    EXPECT_EQ(ask(c.property, c.given), c.answer);
  }
}

TEST(MmcAudio, RefusesWhatTheWayOfWritingCannotRecordBeforeWritingAnything) {
  // These plans name no way of writing and so use the default one, while those of at_once start
  // from MixedPlan, which asks for a cue sheet.
  const auto audio = [](auto change) {
    TrackPlan track{.mode = TRM_AUDIO_NOPRE, .pause_blocks = 150, .blocks = 400};
    change(track);
    return SessionPlan{.tracks = {track}};
  };
  const auto at_once = [](auto change) {
    SessionPlan plan = MixedPlan();
    change(plan);
    return plan;
  };
  constexpr DriveError kNot = DriveError::ModeNotSupported;
  const struct {
    const char* medium;
    SessionPlan plan;
    DriveError error;
  } cases[] = {
      {"cd-r", audio([](TrackPlan& t) { t.index_marks = {100}; }), kNot},
      {"cd-r", audio([](TrackPlan& t) { t.pause_blocks = 225; }), kNot},
      {"cd-r", audio([](TrackPlan& t) { t.isrc = "DEXY0123456"; }), kNot},
      {"cd-r", {.tracks = {{.mode = TRM_DATA_MODE1, .blocks = 400}}, .mcn = "01234"}, kNot},
      {"cd-r", {.tracks = {{.mode = TRM_DATA_MODE1, .blocks = 400}}, .cd_text = SomePacks()}, kNot},
      {"dvd-r",
       {.tracks = {{.mode = TRM_DATA_MODE1, .blocks = 400}}, .mcn = "0123456789012"},
       kNot},
      {"dvd-r",
       {.tracks = {{.mode = TRM_DATA_MODE1, .blocks = 400, .isrc = "DEXY01234567"}}},
       kNot},
      // At once, what a CD cannot record is refused before the drive is asked anything.
      {"cd-r", at_once([](SessionPlan& p) { p.tracks[0].pause_blocks = 100; }),
       DriveError::InvalidParameter},
      {"cd-r", at_once([](SessionPlan& p) { p.tracks[1].index_marks = {3000}; }),
       DriveError::InvalidParameter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    // A new rig for each case starts the command counts at zero. Counts that stay there show that
    // neither data nor a mode page was sent before the refusal.
    Rig rig(c.medium);
    EXPECT_EQ(rig->BeginSession(c.plan), c.error);
    EXPECT_EQ(rig.drive.CommandCount(Opcode::Write10), 0u);
    EXPECT_EQ(rig.drive.CommandCount(Opcode::ModeSelect10), 0u);
  }
}

TEST(MmcAudio, ReadsBlocksWithTheirSubChannelsOnlyInAModeThatIsOne) {
  Rig rig("cd-rom", {}, Blocks(400));
  std::vector<uint8_t> buffer(2448);
  EXPECT_EQ(rig->ReadCd(buffer.data(), 0, 1, SubChannelMode{5}), DriveError::InvalidParameter);
  EXPECT_EQ(rig->ReadCd(nullptr, 0, 1, SubChannelMode::None), DriveError::InvalidParameter);
  // Block -150 is the start of a CD's time, 00:00:00, so -151 is the first address below the
  // range.
  EXPECT_EQ(rig->ReadCd(buffer.data(), -151, 1, SubChannelMode::None),
            DriveError::AddressOutOfRange);
  EXPECT_OK(rig->ReadCd(buffer.data(), 0, 1, SubChannelMode::None));
  EXPECT_EQ(rig.Property(P::AudioByteOrder), 0);  // a disc without audio tells nothing
  const std::string first = Blocks(400).substr(0, 2048);
  // A raw mode 1 block opens with 12 bytes of sync and 4 of header, so its 2048 bytes of user data
  // begin at byte 16.
  EXPECT_EQ(std::string(buffer.begin() + 16, buffer.begin() + 16 + 2048), first);
}

}  // namespace
}  // namespace vorx::test
