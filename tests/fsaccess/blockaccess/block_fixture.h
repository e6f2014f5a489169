/*
 * Supplies what the block access tests share: helpers that read and write whole blocks, a
 * byte-for-byte model of what a medium should hold, and a fixture around a simulated drive. A test
 * changes the model and writes the same bytes through the access, then compares what it reads
 * back, or what the drive itself holds, with the model. In the fixture a medium must be inserted
 * before an access is opened, and opening another access first releases the one before.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "contracts/file_system/extension_collector.h"
#include "core/devices/device_handle.h"
#include "support/errors/error_list.h"
#include "tests/support/library_fixture.h"
#include "tests/support/simulated_drive/simulated_drive.h"
#include "tests/support/test_clocks.h"
#include "vorx/block_devices.h"
#include "vorx/helpers.h"
#include "vorx/pseudo_overwrite.h"

namespace vorx {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// FSResult and not in the test namespace.
inline void PrintTo(FSResult result, std::ostream* out) { *out << "result " << ToNumber(result); }
}  // namespace vorx

namespace vorx::test {

using enum FSResult;
using Access = VorxPtr<IVorxFileSystemBlockAccess>;
// Selects between Read and Write, and ReadDirect and WriteDirect, in Put and Get.
enum class Path { Cached, Direct };

// Tests compare separate calls with equal arguments, so the bytes must depend on the count, seed
// and size alone.
inline std::string Blocks(size_t count, uint32_t seed = 1, size_t size = 2048) {
  return RandomBytes(count * size, seed);
}

inline size_t BlockSize(IVorxFileSystemBlockAccess& access) {
  // A medium without tracks has no block size to ask for; 2048 lets the helpers still issue a
  // request, which the access may then refuse.
  return access.GetTrackCount() > 0 ? access.GetTrackInfo(0)->block_size : 2048;
}

inline FSResult Put(IVorxFileSystemBlockAccess& access, uint64_t first, const std::string& data,
                    Path path = Path::Cached) {
  // The data should be a multiple of the block size, as the division drops a remainder. Data made
  // for 2048-byte blocks counts as four blocks on an image with 512.
  const uint64_t count = data.size() / BlockSize(access);
  uint64_t done = 0;
  const FSResult result = path == Path::Cached
                              ? access.Write(data.data(), first, count, &done)
                              : access.WriteDirect(data.data(), first, count, &done);
  // A success that moved fewer blocks than asked fails the test here, so callers need to check
  // just the result.
  EXPECT_TRUE(result != Ok || done == count);
  return result;
}

// None when the read fails.
inline std::optional<std::string> Get(IVorxFileSystemBlockAccess& access, uint64_t first,
                                      size_t count, Path path = Path::Cached) {
  std::string data(count * BlockSize(access), '?');
  uint64_t done = 0;
  const FSResult result = path == Path::Cached
                              ? access.Read(data.data(), first, count, &done)
                              : access.ReadDirect(data.data(), first, count, &done);
  // A short read that reports success also counts as none.
  return result == Ok && done == count ? std::optional(data) : std::nullopt;
}

// The bytes that a medium should hold, and a source of random choices.
class Model {
 public:
  // The pool is made once and Change cuts its data from it, which is cheaper than new random bytes
  // for each write.
  Model(std::string initial, size_t block_size)
      : bytes(std::move(initial)), block_size_(block_size), pool_(Blocks(256, 7, block_size)) {}

  // The generator has a fixed seed, so each run makes the same choices as long as the calls come
  // in the same order. The limit must not be 0.
  uint32_t Below(uint64_t limit) { return random_() % limit; }
  Path AnyPath() { return Below(3) == 0 ? Path::Direct : Path::Cached; }
  std::string At(size_t first, size_t count) const {
    return bytes.substr(first * block_size_, count * block_size_);
  }
  // Gives up to 128 blocks new contents, and answers them.
  std::string Change(size_t first, size_t count) {
    // The offset is a byte offset in the first 128 blocks of a pool of 256, so up to 128 blocks
    // fit behind it, and repeated writes seldom carry the same bytes.
    const std::string data = pool_.substr(Below(pool_.size() / 2), count * block_size_);
    // Where the change reaches past the end, replace lengthens the model instead of cutting the
    // data.
    bytes.replace(first * block_size_, data.size(), data);
    return data;
  }

  // Random writes, reads and flushes, half of them close to the one before. `sabotage` may make the
  // medium fail; a failed operation is then repeated.
  void Exercise(
      IVorxFileSystemBlockAccess& access, int steps,
      const std::function<void()>& sabotage = [] {}) {
    const size_t blocks = bytes.size() / block_size_;
    size_t first = 0;
    for (int step = 0; step < steps; ++step) {
      SCOPED_TRACE(step);
      // Half the time this moves by -20 to +39 blocks. Adding the block count first keeps the
      // unsigned sum from going below zero, which needs at least 20 blocks: from 5 on a medium of
      // 9605, a move of -20 gives 9590.
      first = (Below(2) ? first + blocks - 20 + Below(60) : Below(blocks)) % blocks;
      // A quarter of the starts are moved down to a multiple of 16, so that writes of whole units
      // occur too.
      if (Below(4) == 0) first -= first % 16;
      // One to 5 or one to 100 blocks, within the 128 that Change can supply, and cut off at the
      // end of the medium.
      const size_t count = std::min<size_t>(1 + Below(Below(2) ? 5 : 100), blocks - first);
      const Path path = step > steps / 2 ? AnyPath() : Path::Cached;  // at first the cache fills
      sabotage();
      if (Below(3) > 0) {
        // The model changes before the write, so the same data must be retried until it succeeds,
        // or the two would disagree from here on.
        const std::string data = Change(first, count);
        ASSERT_TRUE(Retry([&] { return Put(access, first, data, path) == Ok; }));
      } else {
        std::optional<std::string> found;
        ASSERT_TRUE(Retry([&] { return (found = Get(access, first, count, path)).has_value(); }));
        ASSERT_TRUE(found == At(first, count)) << first << "+" << count;
      }
    }
    // Leaves nothing pending, so a caller may compare the medium itself right after this returns.
    ASSERT_TRUE(Retry([&] { return access.Flush() == Ok; }));
  }

  bool Retry(const std::function<bool()>& operation) {
    // The counter goes up after each failed attempt, so a test can tell from it that its faults
    // really struck.
    for (int attempt = 0; attempt < 5; ++attempt, ++failures) {
      if (operation()) return true;
    }
    return false;
  }

  std::string bytes;
  int failures = 0;

 private:
  size_t block_size_;
  std::string pool_;
  std::mt19937 random_{42};
};

// An access to a simulated drive, which by the end must not have refused anything.
class DriveBlocksTest : public LibraryTest {
 protected:
  void TearDown() override {
    // The access goes first, because its release still writes pending blocks and needs the open
    // device. The refusals are read after both are closed, so commands sent during closing count
    // too.
    access_.reset();
    if (device_) VorxCloseDevice(device_);
    if (!expects_refusals_) {
      EXPECT_EQ(drive_.Refused(), "");
    }
    LibraryTest::TearDown();
  }

  void Insert(std::string_view medium, std::string_view image = {}) {
    // Pending blocks must reach the old medium before it is exchanged. The device handle stays
    // open from one medium to the next.
    access_.reset();
    drive_.Insert(medium, image);
    if (!device_) device_ = OpenDrive(drive_.letter());
    WaitForDeviceReady(FromHandle(device_));
  }
  IVorxFileSystemBlockAccess& Open(int32_t mode = VORX_BLOCKS_WRITE) {
    // A separate reset, since otherwise the new access would be created while the old one still
    // existed with its pending blocks.
    access_.reset();
    access_.reset(VorxCreateBlockWriterInterface(device_, mode));
    if (!access_) throw std::runtime_error("no access: " + Errors());
    return *access_;
  }
  // The extension comes from the access held now, so it has to be looked up again after Open or
  // Insert.
  template <typename Extension>
  Extension& Find() {
    auto* extension = FindExtensionOf<Extension>(*access_);
    if (!extension) throw std::runtime_error("no such extension");
    return *extension;
  }
  CDRDriver& driver() { return *FromHandle(device_)->GetDriver(); }
  // As the blocks lie on the disc.
  bool Holds(uint64_t first, const std::string& data) {
    // Asks the simulated drive directly and passes by the access and its cache, so blocks still
    // pending there do not show.
    return drive_.ReadBlocks(first, data.size() / 2048) == data;
  }

  JumpingClock clock_;
  SimulatedDrive drive_{"empty"};
  VORX_DEVICE_HANDLE device_ = nullptr;
  Access access_;
  bool expects_refusals_ = false;
};

}  // namespace vorx::test
