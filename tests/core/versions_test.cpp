/*
 * Converts versions, media masks and device records between the terms of older and newer callers,
 * and checks records before a write. The same bits or bytes can mean different things depending on
 * the interface version, so several cases repeat one value under different versions. Conversions
 * to the old layout also have to cope with less room, and those from it with contents that are not
 * valid.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "core/versions/medium_masks.h"
#include "core/versions/old_device_info.h"
#include "core/versions/record_adapters.h"
#include "core/versions/write_record_check.h"
#include "tests/support/library_fixture.h"

namespace vorx::test {
namespace {

TEST(InterfaceVersion, ParsesFoldsAndPrints) {
  // Spaces are skipped, an empty field counts as 0, and a letter ends a field as a dot does, so
  // "v2" has 0 before its 2. A sixth field is dropped.
  EXPECT_EQ(InterfaceVersion::Parse(u"15, 0,27,,0"), InterfaceVersion(15, 0, 27, 0));
  EXPECT_EQ(InterfaceVersion::Parse(u"10.1.0.0.3.9").ToString(), u"10.1.0.0.3");
  EXPECT_EQ(InterfaceVersion::Parse(u"v2").ToString(), u"0.2.0.0");
  EXPECT_EQ(InterfaceVersion(15, 0, 27, 0).Fold(), 9090u);
  EXPECT_EQ(InterfaceVersion::Unfold(15548), InterfaceVersion(5, 5, 4, 8));
  EXPECT_TRUE(InterfaceVersion(6, 0, 0, 10).IsGreater({6, 0, 0, 9}));
}

TEST(MediumMasks, TranslateInTheTermsOfTheCallersVersion) {
  // One internal mask, 0x4885E, is 0xC for version 5.5 but 0xC001C for 10.1. Where both_ways is
  // false, the way back is not checked, as for 0xC under 10.1, which gives the smaller 0x1E.
  const struct {
    InterfaceVersion caller;
    uint32_t api;
    uint32_t internal;
    bool both_ways;
  } cases[] = {
      {{5, 5, 0, 0}, 0xC, 0x4885E, true},          {{6, 1, 0, 0}, 0x1C, 0x4885E, true},
      {{6, 5, 0, 0}, 0x4001C, 0x4885E, true},      {{10, 1, 0, 0}, 0xC001C, 0x4885E, true},
      {{10, 1, 0, 0}, 0xC, 0x1E, false},           {{10, 1, 0, 0}, 0x1, 0x3000, true},
      {{10, 1, 0, 0}, 0x2109, 0x1010, true},       {{10, 1, 0, 0}, 0x30600000, 0xC1E30000, true},
      {{7, 0, 0, 0}, 0x600000, 0xC1E30000, false}, {{7, 0, 0, 0}, 0x3000000, 0x3C000000, false},
      {{7, 1, 0, 0}, 0x200002, 0x40200000, true},  {{8, 0, 0, 0}, 0x200002, 0, false},
      {{8, 0, 0, 0}, 0x200000, 0x200000, true},    {{10, 1, 0, 0}, 0x80000000, 0, false},
  };
  for (const auto& [caller, api, internal, both_ways] : cases) {
    EXPECT_EQ(ToNumber(ConvertMediumTypeFromAPI(api, caller)), internal) << std::hex << api;
    if (both_ways) {
      EXPECT_EQ(ConvertMediumTypeToAPI(DISC_MEDIA_TYPE{internal}, caller), api);
    }
  }
  EXPECT_EQ(MediumMaskToAPIBits(DISC_MEDIA_TYPE::CD), 0x181u);
}

TEST(OldDeviceInfo, KeepsTheFastestSpeedOfALongList) {
  // The old record has 20 places for the 25 speeds: the first 19 stay, and the last place takes
  // the fastest, 25, instead of 20.
  VORX_DEVICE_INFO info = {.capabilities = 7, .write_speeds = {.count = 25}};
  std::iota(info.write_speeds.multiples, info.write_speeds.multiples + 25, 1);
  const VORX_OLD_DEVICE_INFO old = ConvertDeviceInfoToOld(info);
  EXPECT_EQ(old.write_speeds.count, 20u);
  EXPECT_EQ(old.write_speeds.multiples[18], 19u);
  EXPECT_EQ(old.write_speeds.multiples[19], 25u);
  EXPECT_EQ(old.read_speeds.count, 0u);
  EXPECT_EQ(ConvertDeviceInfoFromOld(old).write_speeds.speeds[19], 25u * 150);
}

TEST(OldDeviceInfo, TrustsNeitherCountsNorTerminators) {
  VORX_OLD_DEVICE_INFO old;
  // Fills the counts with 0x78787878 and leaves no text with a terminator. Counts must then be
  // held to the 20 places, and texts must end within their own fields.
  std::memset(&old, 'x', sizeof old);
  const VORX_DEVICE_INFO info = ConvertDeviceInfoFromOld(old);
  EXPECT_EQ(info.name, std::string(32, 'x'));
  EXPECT_EQ(info.underrun_protection, std::string(32, 'x'));
  EXPECT_STREQ(info.adapter.short_name, "xxx");
  EXPECT_EQ(info.read_speeds.count, 20u);
}

TEST(RecordAdapters, ChooseBetweenStoredAndLongNames) {
  VORX_WRITE_VIDEO_CD layout = {.item_count = 1};
  const VideoCDLayoutAdapter adapter(layout);
  EXPECT_EQ(adapter.GetWorkFolder(), u"");
  layout.long_work_folder = layout.items[0].long_file_name = "long";
  EXPECT_EQ(adapter.GetWorkFolder(), u"long");
  // The preference differs by field: the stored work folder wins over the long one, but the long
  // file name wins over the stored one. The adapter sees these changes because it reads the
  // caller's record at each call.
  layout.work_folder[0] = layout.items[0].file_name[0] = 's';
  EXPECT_EQ(adapter.GetWorkFolder(), u"s");
  EXPECT_EQ(adapter.GetItem(0)->GetFileName(), u"long");
  EXPECT_FALSE(adapter.GetItem(1));

  const VORX_DATA_EXCHANGE exchange = {.data = {.long_file_name = {.name = "a.wav"}}};
  EXPECT_EQ(DataExchangeAdapter(exchange).GetFileName(), u"a.wav");
}

using WriteRecordCheck = LibraryTest;

TEST_F(WriteRecordCheck, RefusesHdDvdWhereTheRecordHasMedia) {
  // A permitted medium beside HD DVD does not save the record.
  const VORX_WRITE_DISC disc = {.media = VORX_MEDIA_HD_DVD_R | VORX_MEDIA_CD};
  const VORX_WRITE_CONTAINER container = {.media = VORX_MEDIA_BD};
  EXPECT_TRUE(ValidateWriteStructure(VORX_FORMAT_CONTAINER, &container));
  EXPECT_TRUE(ValidateWriteStructure(VORX_FORMAT_ISO_AUDIO, nullptr));
  EXPECT_FALSE(ValidateWriteStructure(VORX_FORMAT_ISO_AUDIO, &disc));
  EXPECT_EQ(TakeText(VorxGetLastErrors(1, VORX_ERRORS_DETAILED)), "Error #2050");

  VorxSetExpectedAPIVersion(5542);  // its first track lies where the media are now
  EXPECT_TRUE(ValidateWriteStructure(VORX_FORMAT_ISO_AUDIO, &disc));
}

}  // namespace
}  // namespace vorx::test
