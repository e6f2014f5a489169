/*
 * Writes counted bytes into a ring buffer and compares what is read back, first on one thread and
 * then between a producer and a consumer. Calls return the number of bytes moved, or -1 once the
 * buffer is aborted or, for reads, ended and drained.
 */
#include "support/threads/fifo_buffer.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace vorx::test {
namespace {

constexpr uint32_t kCapacity = 64;
// With no time to wait, a call that would block gives up at once, so single-threaded tests cannot
// hang.
constexpr Milliseconds kNoPatience{0};

std::vector<uint8_t> Counting(size_t size, uint8_t from = 0) {
  std::vector<uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), from);
  return bytes;
}

TEST(FifoBuffer, KeepsOneByteFreeAndTimesOutAWriteThatNeverFits) {
  CFIFOBuffer buffer(kCapacity, kNoPatience);
  // A capacity of 64 stores 63 bytes.
  EXPECT_EQ(buffer.Write(Counting(kCapacity - 1).data(), kCapacity - 1), int32_t{kCapacity - 1});
  EXPECT_EQ(buffer.Write(Counting(1).data(), 1), -1);  // the time-out aborts the buffer
  EXPECT_TRUE(buffer.IsAborted());
  std::vector<uint8_t> out(1);
  EXPECT_EQ(buffer.Read(out.data(), 1), -1);
  EXPECT_TRUE(buffer.HasFailed());

  // Reset clears the abort and also drops the 63 bytes, so only the 10 new ones are counted.
  buffer.Reset();
  EXPECT_EQ(buffer.Write(Counting(10).data(), 10), 10);
  EXPECT_EQ(buffer.GetStoredBytes(), 10u);
}

TEST(FifoBuffer, WrapsAroundTheEndOfItsBlock) {
  CFIFOBuffer buffer(kCapacity, kNoPatience);
  std::vector<uint8_t> out(kCapacity);
  // In a block of 64 bytes the pieces start at 0, 40, 0, 63 and 0, so the block's end is met
  // exactly twice, once by a piece of a single byte.
  for (uint32_t size : {40u, 24u, 63u, 1u, 50u}) {  // 40 + 24 ends exactly at the block's end
    const std::vector<uint8_t> in = Counting(size, static_cast<uint8_t>(size));
    ASSERT_EQ(buffer.Write(in.data(), size), static_cast<int32_t>(size));
    ASSERT_EQ(buffer.Read(out.data(), size), static_cast<int32_t>(size));
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin())) << size;
  }
}

TEST(FifoBuffer, DrainsWhatIsLeftAfterTheEnd) {
  CFIFOBuffer buffer(kCapacity, kNoPatience);
  std::vector<uint8_t> out(4096);
  EXPECT_EQ(buffer.Read(out.data(), 0), 0);
  ASSERT_EQ(buffer.Write(Counting(50).data(), 50), 50);
  buffer.SetEnd();
  // After the end a read takes what is there instead of waiting for the full 4096 bytes. A read of
  // 0 bytes gives 0 before the end and -1 once the buffer is drained.
  EXPECT_EQ(buffer.Read(out.data(), 4096), 50);
  EXPECT_EQ(buffer.Read(out.data(), 4096), -1);
  EXPECT_EQ(buffer.Read(out.data(), 0), -1);
  EXPECT_FALSE(buffer.HasFailed());  // the end, not a failure
}

TEST(FifoBuffer, WakesBothSidesWhenAborted) {
  CFIFOBuffer buffer(kCapacity);
  std::vector<uint8_t> out(kCapacity);
  int32_t read = 0;
  std::thread reader([&] { read = buffer.Read(out.data(), 10); });
  // The abort may come before or during the read, and the answer is -1 either way. The same holds
  // for the writer below, whose 10 bytes do not fit beside 60 of at most 63.
  buffer.Abort();
  reader.join();
  EXPECT_EQ(read, -1);

  CFIFOBuffer full(kCapacity);
  ASSERT_EQ(full.Write(Counting(60).data(), 60), 60);
  int32_t written = 0;
  std::thread writer([&] { written = full.Write(Counting(10).data(), 10); });
  full.Abort();
  writer.join();
  EXPECT_EQ(written, -1);
}

TEST(FifoBuffer, HandsAStreamOverIntactInPiecesOfAnySize) {
  CFIFOBuffer buffer(1000);
  const std::vector<uint8_t> in = Counting(200000, 7);
  std::thread producer([&] {
    // Piece sizes run 1, 8, 57, 400, 306 and so on, never above 499, and so drift against the
    // reader's 313. The last piece is cut to what remains.
    for (size_t at = 0, piece = 1; at < in.size(); at += piece, piece = piece * 7 % 499 + 1) {
      piece = std::min(piece, in.size() - at);
      ASSERT_EQ(buffer.Write(&in[at], static_cast<uint32_t>(piece)), static_cast<int32_t>(piece));
    }
    buffer.SetEnd();
  });
  std::vector<uint8_t> out;
  std::vector<uint8_t> piece(313);
  for (int32_t got; (got = buffer.Read(piece.data(), static_cast<uint32_t>(piece.size()))) > 0;) {
    out.insert(out.end(), piece.begin(), piece.begin() + got);
  }
  producer.join();
  EXPECT_EQ(out, in);
}

}  // namespace
}  // namespace vorx::test
