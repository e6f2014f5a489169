#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/iso9660/rock_ridge.h"

namespace vorx {
namespace {

using iso9660::RockRidge;
using iso9660::ShortTimeWriter;

std::string Entries(const RockRidge& values, ShortTimeWriter::Fields fields) {
  std::string out;
  ShortTimeWriter times(fields);
  iso9660::AppendRockRidgeEntries(out, values, times);
  return out;
}

// Measuring relies on entries with blank times taking the bytes that the written ones take, with
// every other entry the same.
TEST(Iso9660RockRidge, BlankTimesTakeTheSizeOfWrittenOnes) {
  RockRidge values;
  values.attributes = RockRidge::Attributes{0100644, 1, 1000, 100};
  values.name = std::string(300, 'n');  // more than one name entry
  values.link_target = "../a/b";
  values.times[RockRidge::kModified] = CPortableTime::FromUtc(2001, 2, 3, 4, 5, 6);
  values.times[RockRidge::kAccessed] = CPortableTime::FromUtc(2011, 12, 13, 14, 15, 16);
  values.times[RockRidge::kChanged] = values.times[RockRidge::kModified];

  const std::string written = Entries(values, ShortTimeWriter::Fields::Written);
  const std::string blank = Entries(values, ShortTimeWriter::Fields::Blank);
  ASSERT_EQ(blank.size(), written.size());

  iso9660::RockRidgeParser parser;
  parser.Parse(iso9660::BytesOf(blank));
  EXPECT_EQ(parser.values().name, values.name);
  EXPECT_EQ(parser.values().link_target, values.link_target);
  EXPECT_EQ(parser.values().attributes->mode, values.attributes->mode);
  // Only the times' fields differ; which times there are is the same.
  const size_t tf = written.find("TF");
  ASSERT_NE(tf, std::string::npos);
  const size_t tf_size = static_cast<uint8_t>(written[tf + 2]);
  EXPECT_EQ(blank.substr(0, tf + 5), written.substr(0, tf + 5));
  EXPECT_EQ(blank.substr(tf + 5, tf_size - 5), std::string(tf_size - 5, '\0'));
  EXPECT_EQ(blank.substr(tf + tf_size), written.substr(tf + tf_size));
}

TEST(Iso9660RockRidge, SizeOfEntriesIsThatOfTheMadeOnes) {
  RockRidge plain;
  plain.attributes = RockRidge::Attributes{0100644};
  plain.name = "file";
  plain.times[RockRidge::kModified] = CPortableTime::FromUtc(2001, 2, 3, 4, 5, 6);
  RockRidge full = plain;
  full.times[RockRidge::kAccessed] = full.times[RockRidge::kExpires] = full.times[0];
  full.device = 7;
  full.child_link = 20;
  full.parent_link = 21;
  full.relocated = true;
  full.link_target = "/" + std::string(300, 'l') + "/../x";
  std::vector<RockRidge> cases = {RockRidge(), plain, full};
  for (size_t name_size : {249, 250, 251, 500, 501}) {
    cases.push_back(plain);
    cases.back().name.assign(name_size, 'n');
  }
  for (const RockRidge& values : cases) {
    SCOPED_TRACE(values.name.size());
    EXPECT_EQ(iso9660::RockRidgeEntriesSize(values), iso9660::MakeRockRidgeEntries(values).size());
  }
}

}  // namespace
}  // namespace vorx
