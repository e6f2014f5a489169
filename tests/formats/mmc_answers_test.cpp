#include <gtest/gtest.h>

#include "formats/mmc/atip.h"
#include "formats/mmc/configuration.h"
#include "formats/mmc/toc.h"
#include "formats/mmc/track_information.h"

namespace vorx::mmc {
namespace {

// A drive may claim more than it sends, or less than the fields that follow.
TEST(MmcAnswers, EndWhereTheirLengthOrTheirBytesEnd) {
  std::vector<uint8_t> toc(4096);
  toc[0] = toc[1] = 0xFF;
  EXPECT_EQ(FullToc::Parse(toc)->entries.size(), (4096 - 4) / 11);

  const std::vector<uint8_t> claims_two = {0, 2, 1, 1, 1, 0x14, 0, 0xA0, 0, 0, 0};
  EXPECT_TRUE(FullToc::Parse(claims_two)->entries.empty());
  EXPECT_FALSE(FullToc::Parse(std::vector<uint8_t>{0, 2, 1}));

  std::vector<uint8_t> track = TrackInformation{.number = 0x1234, .size = 9}.Write();
  EXPECT_EQ(TrackInformation::Parse(track)->number, 0x1234);
  track[1] = 25;  // stops before the size
  EXPECT_FALSE(TrackInformation::Parse(track));
}

TEST(MmcAnswers, AtipKeepsItsGroupsAndTheirBits) {
  const std::vector<uint8_t> answer = {0, 30, 0,  0,  0x53, 0x40, 0xD4, 0, 97, 26,  66,
                                       0, 79, 59, 74, 0,    0x36, 0,    0, 0,  0x39};
  std::vector<uint8_t> buffer(32);
  std::ranges::copy(answer, buffer.begin());
  const Atip atip = *Atip::Parse(buffer);
  EXPECT_EQ(atip.writing_power(), 5);
  EXPECT_EQ(atip.reference_speed(), 3);
  EXPECT_TRUE(atip.is_rewritable());
  EXPECT_EQ(atip.sub_type(), 2);
  EXPECT_TRUE(atip.is_valid(0));
  EXPECT_FALSE(atip.is_valid(1));
  EXPECT_EQ(SpeedsOf(atip.additional1).lowest, 3);
  EXPECT_EQ(SpeedsOf(atip.additional1).highest, 6);
  EXPECT_EQ((Msf{79, 59, 74}), atip.last_lead_out_start);
  EXPECT_EQ(atip.Write(), buffer);

  buffer[1] = 10;  // no additional group
  EXPECT_FALSE(Atip::Parse(buffer));
}

TEST(MmcAnswers, ConfigurationSurvivesADescriptorThatClaimsTooMuch) {
  const Configuration written{.current_profile = Profile::CdRw,
                              .features = {{.code = 3, .version = 2, .current = true, .data = {1}},
                                           {.code = 0x2D, .data = {0x46, 0, 0, 0}}}};
  std::vector<uint8_t> answer = written.Write();
  const Configuration read = *Configuration::Parse(answer);
  EXPECT_EQ(read.current_profile, Profile::CdRw);
  ASSERT_EQ(read.features.size(), 2u);
  EXPECT_EQ(read.features[0].version, 2);
  EXPECT_TRUE(ParseWriteAbilities(read.Find(Feature::CdTrackAtOnce)->data).underrun_protection);

  answer[8 + 3] = 200;  // the first descriptor's data run past the answer
  EXPECT_EQ(Configuration::Parse(answer)->features.size(), 1u);
}

}  // namespace
}  // namespace vorx::mmc
