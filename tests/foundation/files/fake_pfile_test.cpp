/*
 * Checks a view that hides the head and tail of another file. Seeks on the view move the inner
 * file, while sizes and positions are reported without the hidden parts.
 */
#include "foundation/files/fake_pfile.h"
#include "foundation/files/mem_pfile.h"
#include "tests/foundation/files/file_helpers.h"

namespace vorx::test {
namespace {

TEST(FakeFile, HidesItsLeadingAndTrailingParts) {
  std::string bytes(100, '\0');
  // Each byte holds its own index, so the first visible byte must read as 16.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  CMemPFile inner(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Hides 16 bytes in front and 8 behind, which leaves 100 - 16 - 8 = 76.
  FakePFile view(&inner, 16, 8);

  uint64_t size = 0;
  ASSERT_EQ(view.GetSize(&size), kFileOk);
  EXPECT_EQ(size, 76u);

  struct Case {
    SeekOrigin origin;
    int64_t offset;
    uint64_t inner_position;
  };
  // The order matters: the Current case starts where the End case stopped, so 92 - 2 gives 90, or
  // 74 in the view.
  for (const Case& test : {Case{SeekOrigin::Start, 0, 16}, Case{SeekOrigin::Start, 10, 26},
                           Case{SeekOrigin::End, 0, 92}, Case{SeekOrigin::Current, -2, 90}}) {
    ASSERT_EQ(view.Seek(test.origin, test.offset), kFileOk);
    uint64_t position = 0;
    ASSERT_EQ(inner.GetPosition(&position), kFileOk);
    EXPECT_EQ(position, test.inner_position);
    ASSERT_EQ(view.GetPosition(&position), kFileOk);
    EXPECT_EQ(position, test.inner_position - 16);
  }
  ASSERT_EQ(view.Seek(SeekOrigin::Start, 0), kFileOk);
  char first = 0;
  uint32_t read = 0;
  ASSERT_EQ(view.Read(&first, 1, &read), kFileOk);
  EXPECT_EQ(first, 16);

  EXPECT_EQ(view.Delete(), kFileFailed);
  EXPECT_EQ(inner.GetError(), kFileOk);
}

TEST(FakeFile, WithoutAnInnerFileIsNowhere) {
  FakePFile view(nullptr);
  EXPECT_EQ(view.GetDriveLocation(), PFileLocation{});
  uint64_t size = 0;
  EXPECT_NE(view.GetSize(&size), kFileOk);
}

}  // namespace
}  // namespace vorx::test
