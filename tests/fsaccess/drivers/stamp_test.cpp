/*
 * Checks the stamp by which a disc is recognized again: whether an earlier stamp is contained in a
 * later one, and whether its hash is the MD5 of its fields. Disc holds the editable fields, and
 * Stamp turns their current state into a CCDStamp, so a test changes the fields first and stamps
 * afterwards.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fsaccess/stamp/cd_stamp.h"
#include "tests/support/shell.h"

namespace vorx::test {
namespace {

struct Disc {
  // The track count follows the vector, so tests may change `tracks` freely. The pointer list is
  // local to this call, while the tracks belong to the Disc.
  CCDStamp Stamp() const {
    std::vector<const CCDStampTrack*> pointers;
    for (const CCDStampTrack& track : tracks) pointers.push_back(&track);
    VorxCDStamp record = header;
    record.track_count = static_cast<uint32_t>(tracks.size());
    record.tracks = pointers.data();
    return CCDStamp(record);
  }

  // The session count is not derived from the tracks, so both have to change together.
  void AddSession() {
    tracks.push_back({.control = 4, .first_block = 12000, .number = 2, .session = 2});
    ++header.session_count;
  }

  VorxCDStamp header = {.session_count = 1,
                        .capacity = 9000,
                        .is_writable = 1,
                        .data_indicator = 1,
                        .version = 1,
                        .disc_type = 0x20};
  std::vector<CCDStampTrack> tracks = {
      {.control = 4, .length = 300, .number = 1, .session = 1, .edc = 77}};
};

TEST(CDStamp, IsContainedInTheSameDiscWithOrWithoutMoreOnIt) {
  // Each change is made to the later disc. A different length is ignored, and an `edc` of 0 does
  // not count against a track, but 78 instead of 77 does. A disc that was closed matches only if a
  // session was added as well.
  const std::tuple<const char*, std::function<void(Disc&)>, bool> cases[] = {
      {"the same", [](Disc&) {}, true},
      {"other length", [](Disc& disc) { disc.tracks[0].length = 5; }, true},
      {"unreadable", [](Disc& disc) { disc.tracks[0].edc = 0; }, true},
      {"continued and closed", [](Disc& disc) { disc.AddSession(), disc.header.is_writable = 0; },
       true},
      {"closed", [](Disc& disc) { disc.header.is_writable = 0; }, false},
      {"other content", [](Disc& disc) { disc.tracks[0].edc = 78; }, false},
      {"other content, continued", [](Disc& disc) { disc.tracks[0].edc = 78, disc.AddSession(); },
       false},
      {"other start", [](Disc& disc) { disc.tracks[0].first_block = 1; }, false},
      {"blank", [](Disc& disc) { disc.tracks.clear(); }, false},
  };
  for (const auto& [name, change, contained] : cases) {
    Disc later;
    change(later);
    EXPECT_EQ(Disc().Stamp().IsContainedIn(later.Stamp()), contained) << name;
  }
}

// The sizes lie on both sides of where MD5's padding needs a further block.
TEST(CDStamp, HashIsTheMd5OfItsWords) {
  Disc disc;
  // Copied because `assign` replaces the vector's contents, and the first round leaves it empty.
  const CCDStampTrack track = disc.tracks[0];
  for (const size_t count : {0, 1, 2, 7, 99}) {
    disc.tracks.assign(count, track);
    const std::string n = std::to_string(count);
    // The hash covers 14 words for the disc and 7 for each track, 4 bytes each. No tracks give 56
    // bytes and seven give 252, which both need a further MD5 block; one, two and 99 tracks give
    // 84, 112 and 2828, which do not.
    const std::string words = "[0, 0, " + n + ", 1, 0, 0, 9000, 0, 1, 0, 1, 0, 1, 32] + " + n +
                              " * [0, 4, 0, 300, 1, 1, 77]";
    EXPECT_EQ(
        disc.Stamp().GetHash() + "\n",
        MustRun("python3 -c " + Quote("import array, hashlib; print(hashlib.md5(array.array('I', " +
                                      words + ")).hexdigest())")));
  }
}

}  // namespace
}  // namespace vorx::test
