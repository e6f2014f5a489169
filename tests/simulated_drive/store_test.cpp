// Several stores, in this process or others, stand for one drive; each keeps what it stored last
// and writes only what changed, so each must still see every change that another made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/simulated_drive/device/store.h"
#include "tests/support/temp_folder.h"

namespace vorx::test {
namespace {

platform::SimulatedDriveSpec Spec(const TempFolder& folder) {
  return {.number = 0, .letter = 'E', .medium = "dvd+r", .file = folder.Path("disc.img")};
}

DriveState StateOf(Store& store) {
  DriveState state;
  store.Update([&](DriveState& drive) { state = drive; });
  return state;
}

TEST(Store, EveryStoreSeesWhatAnotherChangedAnywhereInTheState) {
  const TempFolder folder;
  Store first(Spec(folder));
  Store second(Spec(folder));
  first.Update([](DriveState& drive) {
    drive.disc.capacity = 1234;     // near the start
    drive.command_counts[255] = 7;  // at the end
  });
  second.Update([](DriveState& drive) {
    EXPECT_EQ(drive.disc.capacity, 1234u);
    EXPECT_EQ(drive.command_counts[255], 7u);
    drive.write_speed = 5540;  // in between
    drive.disc.tracks[0].recorded = 32;
  });
  first.Update([](DriveState& drive) {
    EXPECT_EQ(drive.write_speed, 5540u);
    EXPECT_EQ(drive.disc.tracks[0].recorded, 32u);
    ++drive.disc.tracks[0].recorded;
  });
  first.Update([](DriveState&) {});  // nothing changed
  EXPECT_EQ(StateOf(second).disc.tracks[0].recorded, 33u);
  Store later(Spec(folder));
  const DriveState state = StateOf(later);
  EXPECT_EQ(state.disc.capacity, 1234u);
  EXPECT_EQ(state.write_speed, 5540u);
  EXPECT_EQ(state.disc.tracks[0].recorded, 33u);
}

TEST(Store, AnEmptiedStateIsAFreshDriveAlsoForAStoreThatKnewTheOldOne) {
  const TempFolder folder;
  Store store(Spec(folder));
  store.Update([](DriveState& drive) {
    drive.attention = Sense::None;
    drive.write_speed = 5540;
  });
  std::filesystem::resize_file(folder.Path("disc.img.state"), 0);
  const DriveState state = StateOf(store);
  EXPECT_EQ(state.write_speed, 0u);
  EXPECT_EQ(state.attention, Sense::PowerOnOrReset);
  EXPECT_TRUE(state.disc.is_dvd_plus_r());
}

// A command that is refused halfway, or a change that fails, leaves nothing of itself behind.
TEST(Store, AChangeThatThrowsIsNotStored) {
  const TempFolder folder;
  Store store(Spec(folder));
  store.Update([](DriveState& drive) { drive.write_speed = 5540; });
  EXPECT_THROW(store.Update([](DriveState& drive) {
    drive.write_speed = 11080;
    throw std::runtime_error("refused");
  }),
               std::runtime_error);
  EXPECT_EQ(StateOf(store).write_speed, 5540u);
  Store other(Spec(folder));
  EXPECT_EQ(StateOf(other).write_speed, 5540u);
}

std::string Contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A store may keep the disc's files open between commands: what it wrote is in the file once the
// lock is gone, and a disc that another store has moved away keeps what it held.
TEST(Store, WritesReachTheFileAndFollowNoDiscThatAnotherMovedAway) {
  const TempFolder folder;
  const std::filesystem::path disc = folder.Path("disc.img"), moved = folder.Path("moved.img");
  Store writer(Spec(folder));
  Store mover(Spec(folder));
  const std::string first(kSectorSize, 'a'), second(kSectorSize, 'b');
  const auto write_block = [&](uint32_t block, const std::string& bytes) {
    writer.Update([&](DriveState&) {
      writer.sectors().Write(uint64_t{block} * kSectorSize,
                             {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    });
  };
  write_block(0, first);
  EXPECT_EQ(Contents(disc), first);
  mover.Update([&](DriveState&) {
    std::filesystem::rename(disc, moved);
    std::ofstream(disc, std::ios::binary).close();
  });
  write_block(1, second);
  EXPECT_EQ(Contents(moved), first);
  EXPECT_EQ(Contents(disc), std::string(kSectorSize, '\0') + second);
}

}  // namespace
}  // namespace vorx::test
