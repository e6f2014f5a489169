// Speeds, write modes, names and the device record, against drivers that answer from tables.
#include <gtest/gtest.h>

#include <cstring>

#include "core/devices/atip_vendors.h"
#include "core/devices/cd_capacity.h"
#include "core/devices/device_info.h"
#include "core/devices/recorder_aliases.h"
#include "core/devices/rounding.h"
#include "core/devices/speed_info.h"
#include "core/devices/speed_text.h"
#include "core/devices/underrun_protection.h"
#include "core/devices/write_modes.h"
#include "tests/core/scripted_driver.h"
#include "tests/support/test_settings.h"

namespace vorx::test {
namespace {

using enum DriveProperty;
using Speeds = std::vector<int32_t>;

// Speeds are in KB/s, so 150 is 1x for a CD. The drive starts able to write, with a writable CD in
// it, and the tests add speed sources to its tables.
class SpeedLists : public testing::Test {
 protected:
  SpeedLists() {
    driver_.values = {{CanWrite, 1}, {MediumFilter, ToNumber(DISC_MEDIA_TYPE::CD)}};
    driver_.media.writable = DISC_MEDIA_TYPE::CD;
  }

  static Speeds Of(const MediumCapabilitySet& list) {
    Speeds speeds;
    for (const SpeedEntry& entry : list.entries) speeds.push_back(entry.speed);
    return speeds;
  }
  Speeds Writing(WriteMode mode = WriteMode::TrackAtOnce) {
    MediumCapabilitySet list;
    BuildWriteSpeedList(list, &driver_, mode);
    return Of(list);
  }
  Speeds Reading() {
    MediumCapabilitySet list;
    BuildReadSpeedList(list, &driver_);
    return Of(list);
  }

  ScriptedDriver driver_;
};

TEST_F(SpeedLists, WriteSpeedsComeFromTheBestSourceThatTheDriverHas) {
  EXPECT_EQ(Writing(), (Speeds{600, 1200, 1800, 2400, 3600, 4800, 7200, kMaxSpeed}));

  // The driver takes 898 off at each query: 2400, 1502, 604, and then a negative value. Rounded to
  // multiples of 150, the first three are 2400, 1500 and 600.
  driver_.values[MaxWriteSpeed] = 2400;
  driver_.values[NextWriteSpeed] = 898;
  EXPECT_EQ(Writing(), (Speeds{600, 1500, 2400}));
  driver_.values[NextWriteSpeed] = 0;  // never gets lower
  EXPECT_EQ(Writing(), (Speeds{2400}));

  // The driver's own list replaces the stepping, but the maximum of 2400 still limits it: 4800 is
  // missing and 2400 is there instead. The repeated 1200 counts once, the 600 behind the zero is
  // not taken, and the marker kBestSpeed sorts last.
  driver_.lists[WriteSpeeds] = {kBestSpeed, 4800, 1200, 1200, 0, 600};
  EXPECT_EQ(Writing(), (Speeds{1200, 2400, kBestSpeed}));
  driver_.lists[AudioMasterSpeeds] = {4800, 600};
  EXPECT_EQ(Writing(WriteMode::AudioMasterQuality), (Speeds{600, 4800}));

  driver_.values[IsImageRecorder] = 1;
  EXPECT_EQ(Writing(), Speeds{});
}

TEST_F(SpeedLists, ReadSpeedsAreWholeMultiples) {
  driver_.values[MaxReadSpeed] = 4233;
  driver_.values[NextReadSpeed] = 1800;
  EXPECT_EQ(Reading(), (Speeds{600, 2400, 4200}));
  // 706 is about 4.7 times 150 and becomes 750, 10 would round to zero and is dropped, and 9000
  // gives way to the rounded maximum. An open tray does not prevent the list, but a drive that is
  // still becoming ready has none.
  driver_.lists[ReadSpeeds] = {9000, 706, 10};
  driver_.readiness = DriveError::NoMediumTrayOpen;
  EXPECT_EQ(Reading(), (Speeds{750, 4200}));
  driver_.readiness = DriveError::BecomingReady;
  EXPECT_EQ(Reading(), Speeds{});
}

TEST_F(SpeedLists, TheCallersRecordSkipsMarkersAndHoldsNoMoreThanFits) {
  // kMmcMaxSpeed is a marker with no sensible multiple, so only 600 / 150 = 4 and 2400 / 150 = 16
  // reach the record.
  driver_.values[MaxWriteSpeed] = kMmcMaxSpeed;
  driver_.lists[WriteSpeeds] = {2400, 600};
  const VORX_SPEED_INFO info = FillSpeedInformation(driver_, SpeedKind::Write, VORX_MEDIA_CD);
  EXPECT_EQ(Speeds(info.multiples, info.multiples + info.count), (Speeds{4, 16}));

  for (int32_t speed = 1; speed < 100; ++speed) driver_.lists[WriteSpeeds].push_back(speed);
  EXPECT_EQ(FillSpeedInformation(driver_, SpeedKind::Write, VORX_MEDIA_CD).count, 64u);
}

TEST_F(SpeedLists, IntersectInTheOrderOfTheSecond) {
  const MediumCapabilitySet a = {{{600}, {1200}}};
  const MediumCapabilitySet b = {{{1200}, {2400}, {600}}};
  EXPECT_EQ(Of(MediumCapabilitySet::Intersect(a, b)), (Speeds{1200, 600}));
}

TEST_F(SpeedLists, AreShownAsMultiplesWhereThatMakesSense) {
  // The base speed is in bytes per second, so kCdBaseSpeed makes 1x equal to 150 KB/s, and 360 /
  // 150 = 2.4. Below 1x the multiple is left out.
  EXPECT_EQ(FormatWriteSpeed(nullptr, 360, kCdBaseSpeed), u"2.4x (360 KB/s)");
  EXPECT_EQ(FormatWriteSpeed(nullptr, 100, kCdBaseSpeed), u"100 KB/s");
  EXPECT_EQ(FormatWriteSpeed(nullptr, 600, 0), u"unknown");
  EXPECT_EQ(FormatWriteSpeed(nullptr, kMaxSpeed, 1024), u"");
  // With a driver, kMaxSpeed is looked up in it: 900 and its own base speed give 6x, although the
  // base passed in is 0.
  driver_.values = {{WriteSpeed, 900}, {BaseSpeed, kCdBaseSpeed}};
  EXPECT_EQ(FormatWriteSpeed(&driver_, kMaxSpeed, 0), u"6x (900 KB/s)");
}

TEST(DriveTables, RoundAndClassify) {
  for (auto [value, step, rounded] :
       {std::tuple{149, 10, 150}, {144, 10, 140}, {-149, 10, -150}, {7, 0, 7}}) {
    EXPECT_EQ(RoundToMultiple(value, step, kRoundToNearest), rounded);
  }
  // The nearest multiple of 10 would be 2147483650, which does not fit into 32 bits. The result
  // must not wrap to a negative number.
  EXPECT_GT(RoundToMultiple(INT32_MAX, 10, kRoundToNearest), 0);
  for (auto [blocks, size] : {std::pair{49350, 0}, {49351, 1}, {314850, 2}, {416100, 6}}) {
    EXPECT_EQ(GetCdCapacityClass(blocks), CdCapacityClass{size});
  }
  using Time = std::array<uint8_t, 4>;
  EXPECT_EQ(LookupAtipVendor(Time{0, 97, 26, 66}), "CMC Magnetics Corporation");
  EXPECT_EQ(LookupAtipVendor(Time{0, 96, 26, 66}), std::nullopt);
}

TEST(DriveTables, SpecialWriteModes) {
  EXPECT_EQ(GetSpecialWriteModes().size(), 21u);
  EXPECT_EQ(GetSpecialWriteModeNameW(WriteMode{3}), u"Disc-At-Once");
  EXPECT_FALSE(IsSpecialWriteModeDAO(WriteMode{-256}));
  EXPECT_EQ(NormalizeSpecialWriteMode(WriteMode{-256}, 5), WriteMode{-254});
  EXPECT_EQ(FindSpecialWriteModeByLevel(WriteMode{456}, 1), WriteMode{454});
  EXPECT_EQ(FindSpecialWriteModeByLevel(WriteMode{456}, 9), WriteMode::DiscAtOnce);
  EXPECT_EQ(GetSpecialWriteModeMedia(WriteMode{458}), DISC_MEDIA_TYPE::DVD_ANY);

  ScriptedDriver driver;
  driver.values = {{SpecialMode, 1}, {UltraRaw96, 1}};
  EXPECT_FALSE(IsSpecialWriteModeSupported(&driver, WriteMode::UltraRaw96));
  // A refused mode still has an effect: the special mode that was on is switched off, so
  // SpecialMode goes from 1 to 0.
  EXPECT_EQ(ApplySpecialWriteMode(&driver, WriteMode{257}, true), DriveError::ModeNotSupported);
  EXPECT_EQ(driver.values[SpecialMode], 0);
  driver.values[CanVariRec] = 1;
  EXPECT_EQ(ApplySpecialWriteMode(&driver, WriteMode{257}, true), DriveError::Ok);
  EXPECT_EQ(driver.values[VariRecLevel], 4);
}

TEST(DriveTables, ADrivesOwnNameForItsProtectionComesFirst) {
  ScriptedDriver driver;
  const CBufferUnderrunQuery query(driver);
  driver.texts[UnderrunTechnologyName] = "Own";
  for (auto [technology, name] :
       {std::pair{0, u""}, {7, u"Buffer underrun protection"}, {6, u"JustLink"}}) {
    driver.values[UnderrunTechnology] = technology;
    EXPECT_EQ(query.GetDriveProtectionName(), name);
  }
  // The loop left UnderrunTechnology at 6. Only now that NamedUnderrunTechnology has the same
  // number does the driver's text win over "JustLink"; until here it was ignored.
  driver.values[NamedUnderrunTechnology] = 6;
  EXPECT_EQ(query.GetDriveProtectionName(), u"Own");
}

TEST(DriveTables, TheExtendedRecordRenumbersTheDriversAnswers) {
  ScriptedDriver driver;
  // The masks are not shifted as a whole: 0x61 has bits 0, 5 and 6 and gives bits 1 and 6, while
  // 0x49 has bits 0, 3 and 6 and gives bits 1 and 4.
  driver.values = {{DaoAbilities, 0x61}, {CdTextWriting, 0x49}, {SpeedControl, 2}, {Overburn, 7}};
  driver.texts[SpeedControlName] = std::string(100, 'n');
  const VORX_EXTENDED_DEVICE_INFO info = DescribeDriver(driver);
  EXPECT_EQ(info.disc_at_once_abilities, 0x42u);
  EXPECT_EQ(info.cd_text_modes, 0x12u);
  EXPECT_EQ(info.speed_control, 3u);
  EXPECT_EQ(info.overburn_modes, 0u);
  EXPECT_EQ(info.speed_technology, std::string(63, 'n'));
}

TEST(RecorderAliases, RenameADriveUpToTheFirstGapInTheList) {
  InquiryData inquiry{5};
  std::memcpy(&inquiry[8], "ACME    Writer 9        ", 24);
  CRecorderAliasDataBase aliases;
  TestSettings settings;
  // An entry reads "vendor,product;new vendor,new product". This one names no drive before the
  // semicolon, and Alias00002 is not reached while Alias00001 is missing.
  settings.SetString(u"RecAlias", u"Alias00000", u";ACME,Writer 9");
  settings.SetString(u"RecAlias", u"Alias00002",
                     u" acme , WRITER 9 ; New, A name that is too long");
  EXPECT_FALSE(aliases.HasAlias(inquiry));

  settings.SetString(u"RecAlias", u"Alias00001", u"ACME,Writer 8;X,Y");
  const std::optional<InquiryData> renamed = aliases.GetAliasInquiry(inquiry);
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->front(), 5);
  // The vendor is padded to 8 characters and the product cut to 16. The zero byte that follows
  // them in the inquiry data ends the string.
  EXPECT_STREQ(reinterpret_cast<const char*>(&(*renamed)[8]), "New     A name that is t");

  // The first entry that matches decides. Its new name is unusable without a comma, and the search
  // does not go on to Alias00002, which would fit.
  settings.SetString(u"RecAlias", u"Alias00001", u"ACME,Writer 9;no comma");
  EXPECT_TRUE(aliases.HasAlias(inquiry));
  EXPECT_FALSE(aliases.GetAliasInquiry(inquiry));
}

}  // namespace
}  // namespace vorx::test
