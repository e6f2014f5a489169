/*
 * Checks the files that live in memory, the file composed of pieces of others, and the buffer
 * class they can rest on. MemoryFile and ContentOf turn strings into files and back, so
 * expectations can be written as literals. The composed file works on pointers to its sources,
 * which therefore have to outlive it, and writes through it are checked in the sources themselves.
 */
#include <random>

#include "contracts/file_system/mem_file_producer.h"
#include "foundation/buffers/buffer.h"
#include "foundation/files/composed_file.h"
#include "foundation/files/mem_pfile.h"
#include "foundation/files/portable_file.h"
#include "foundation/files/split_file.h"
#include "tests/foundation/files/file_helpers.h"

namespace vorx::test {
namespace {

using namespace std::string_literals;

CMemPFile MemoryFile(std::string_view bytes) {
  return CMemPFile(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

std::string ContentOf(const CMemPFile& file) { return {file.bytes().begin(), file.bytes().end()}; }

TEST(MemoryFile, WritesIntegersAndBits) {
  CMemPFile file;
  // The flag selects big-endian order, so this gives 1 2 3 4, while the 16-bit value below is
  // stored twice as 6 5.
  file.WriteU32(0x01020304, true);
  file.WriteU16Repeated(0x0506, 2, false);
  // Bits fill a byte from the top: 101 and 00001 make 0xA1, then 111 starts a byte that is padded
  // with zeros to 0xE0.
  file.WriteBits(5, 3);
  file.WriteBits(1, 5);
  file.WriteBits(7, 3);
  ASSERT_EQ(file.Seek(SeekOrigin::Start, 8), kFileOk);
  EXPECT_EQ(ContentOf(file), "\1\2\3\4\6\5\6\5\xA1\xE0");
  // Puts 01 over the top two bits of 0xA1: 10100001 becomes 01100001, which is 0x61.
  file.WriteBits(1, 2);  // the rest of the byte stays
  file.FlushBits();
  EXPECT_EQ(file.bytes()[8], 0x61);
}

TEST(MemoryFile, SeekAfterReadingBitsChangesNothing) {
  CMemPFile file = MemoryFile("\xA5\xF0");
  EXPECT_EQ(file.ReadBits(11), 0b10100101111u);
  // Reading stopped in the middle of a byte. The seek must drop that state without writing
  // anything, as only pending writes belong in the data.
  ASSERT_EQ(file.Seek(SeekOrigin::Start, 0), kFileOk);
  // Four bits more than the file has; the missing ones read as zeros.
  EXPECT_EQ(file.ReadBits(20), 0xA5F00u);
}

TEST(MemoryFile, ReadAdvancesByTheRequestAndNeverWraps) {
  CMemPFile file = MemoryFile("abcd");
  // Delivers 4 bytes but moves the position to 6, so the write below leaves two zeros in the gap.
  EXPECT_EQ(Get(file, 6), "abcd");
  ASSERT_EQ(Put(file, "x"), kFileOk);
  EXPECT_EQ(ContentOf(file), "abcd\0\0x"s);

  file.SetReadPosition(UINT32_MAX - 1);
  EXPECT_EQ(Put(file, "wrap"), CMemPFile::kCannotGrow);
  // If the position wrapped, the first read would take it to 0 and the second would deliver "ab".
  EXPECT_EQ(Get(file, 2) + Get(file, 2), "");
  EXPECT_FALSE(file.WriteBits(0xFFFF, 16));
}

TEST(MemoryFile, SeekStaysWithinTheData) {
  const struct {
    SeekOrigin origin;
    int64_t offset;
    int position;  // -1 for a refusal
  } cases[] = {
      {SeekOrigin::Start, 4, 4},    {SeekOrigin::Start, 5, -1},    {SeekOrigin::Start, -1, -1},
      {SeekOrigin::End, -4, 0},     {SeekOrigin::End, 1, -1},      {SeekOrigin::Current, 2, 3},
      {SeekOrigin::Current, 3, -1}, {SeekOrigin::Current, -2, -1}, {SeekOrigin::End, INT64_MIN, -1},
  };
  for (const auto& c : cases) {
    CMemPFile file = MemoryFile("abcd");
    // Every case starts from 1, so Current 2 reaches 3. Current 3 is refused, although Start may
    // go to the end at 4.
    file.SetReadPosition(1);
    EXPECT_EQ(file.Seek(c.origin, c.offset), c.position < 0 ? kFileFailed : kFileOk) << c.offset;
    // A refused seek must leave the position at 1.
    EXPECT_EQ(PositionOf(file), c.position < 0 ? 1u : c.position);
  }
}

TEST(MemoryFile, CopiesASourceOrSaysThatItCouldNot) {
  const TempFolder folder;
  const std::string bytes = RandomBytes(40000);
  CSplittedImageFile source(folder.Write("file", bytes), false);
  // The copy has to take the whole source, not just the bytes from 7 on, and put the source back
  // to 7 afterwards.
  source.Seek(SeekOrigin::Start, 7);
  CMemPFile copy(&source);
  EXPECT_EQ(copy.GetError(), kFileOk);
  EXPECT_TRUE(ContentOf(copy) == bytes);
  EXPECT_EQ(PositionOf(source), 7u);

  // A file opened for writing only cannot be read, so the copy must report an error instead of
  // passing for an empty file.
  CPortableFile unreadable(folder.Path("other"), OpenMode::Write);
  Put(unreadable, "bytes");
  EXPECT_EQ(CMemPFile(&unreadable).GetError(), kFileFailed);
}

TEST(MemoryFile, ProducerPassesOnAFailedWrite) {
  struct Stream : VorxImplements<FileSystemContent::IDataInputStream2> {
    bool WantsData() override { return true; }
    bool Write2(const void* data, uint32_t size) override {
      taken.append(static_cast<const char*>(data), size);
      // Accepts the first three bytes and refuses from then on, so the first Produce succeeds and
      // the second, which brings the total to 6, fails.
      return taken.size() <= 3;
    }
    std::string taken;
  } stream;
  CMemFileProducer producer("abc", 3);
  EXPECT_EQ(producer.Produce(&stream), 0);
  EXPECT_EQ(stream.taken, "abc");
  EXPECT_NE(producer.Produce(&stream), 0);
}

TEST(ComposedFile, OverlaysMatchAModel) {
  std::mt19937 random(1);
  std::string model = RandomBytes(300);
  // Sized up front, because the composed file holds pointers into the vector and growth would move
  // the elements.
  std::vector<CMemPFile> sources(40);
  ComposedPFile file;
  file.AppendFile(&(sources[0] = MemoryFile(model)));
  for (uint32_t i = 1; i < sources.size(); ++i) {
    const std::string patch = RandomBytes(1 + random() % 60, i + 1);
    const size_t start = random() % (model.size() + 1);
    // Overwrites from start and extends the model where the patch reaches past the end, as an
    // insertion into the composed file must do.
    model.replace(start, patch.size(), patch);
    ASSERT_EQ(file.InsertFile(&(sources[i] = MemoryFile(patch)), start), kFileOk);
    file.Seek(SeekOrigin::Start, 0);
    // 5000 exceeds the longest possible content of 300 + 39 * 60 = 2640 bytes, so one read covers
    // everything.
    ASSERT_TRUE(Get(file, 5000) == model) << i;
  }
}

TEST(ComposedFile, WritesAcrossFilesAndCountsBackFromTheEnd) {
  CMemPFile first = MemoryFile("abcd");
  CMemPFile second = MemoryFile("efgh");
  ComposedPFile file;
  EXPECT_EQ(file.GetLength(), -1);
  file.AppendFile(&first, 2);
  file.AppendFile(&first, 2);  // continues the file
  file.AppendFile(&second);
  // From the end, a positive offset counts backwards: 8 - 5 = 3, so XYZ replaces the last byte of
  // the first file and two of the second.
  ASSERT_EQ(file.Seek(SeekOrigin::End, 5), kFileOk);
  ASSERT_EQ(Put(file, "XYZ"), kFileOk);
  EXPECT_EQ(ContentOf(first) + ContentOf(second), "abcXYZgh");
  ASSERT_EQ(file.SetEnd(), kFileOk);
  EXPECT_EQ(file.GetLength(), 6);
}

TEST(ComposedFile, BytesNeverShiftOverAHoleOrAShortFile) {
  CMemPFile first = MemoryFile("ab");
  CMemPFile second = MemoryFile("cd");
  // With length 2 a hole lies at 2 and 3; with 4 the first file is shorter than its range. In both
  // cases a read must stop after "ab" and not go on with "cd".
  for (const int64_t first_length : {2, 4}) {
    ComposedPFile file;
    file.InsertFile(&first, 0, first_length);
    file.InsertFile(&second, 4);
    EXPECT_EQ(Get(file, 6), "ab");
    file.Seek(SeekOrigin::Start, 4);
    EXPECT_EQ(Get(file, 6), "cd");
    file.Seek(SeekOrigin::Start, 1);
    // Tried only with the hole. The single byte that can reach the first file is the "b" already
    // there, so the second round starts with the same content.
    EXPECT_TRUE(first_length == 4 || Put(file, "bXXXX") == kFileFailed);
    EXPECT_EQ(ContentOf(second), "cd");
  }
}

TEST(Buffers, FixedBufferIsAlignedAndFreesOnlyItsOwn) {
  uint8_t block[8] = {};
  CFixedBuffer buffer(block, sizeof block);
  // Moves from the caller's block to memory of its own, and the block on the stack must not be
  // freed then or later.
  ASSERT_TRUE(buffer.Allocate(2050, 64));
  buffer.Clear();
  EXPECT_EQ(buffer.GetSize(), 2050u);
  // The capacity is rounded up to a multiple of 4, from 2050 to 2052.
  EXPECT_EQ(buffer.GetCapacity(), 2052u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 64, 0u);
  // A refused size leaves the buffer empty and does not keep the earlier memory.
  EXPECT_FALSE(buffer.Allocate(UINT32_MAX - 10));
  EXPECT_EQ(buffer.GetCapacity(), 0u);
  EXPECT_EQ(buffer.GetData(), nullptr);
}

}  // namespace
}  // namespace vorx::test
