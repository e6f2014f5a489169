#include "imagecopy/image/image_probes.h"

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/bytes/endian.h"
#include "foundation/files/mem_pfile.h"
#include "imagecopy/image/offset_pfile.h"

namespace vorx::test {
namespace {

CMemPFile FileOf(const std::string& bytes) {
  return CMemPFile(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

uint64_t PositionOf(PFile& file) {
  uint64_t position = 0;
  EXPECT_EQ(file.GetPosition(&position), kFileOk);
  return position;
}

TEST(OffsetPFile, AWindowReadsItsRangeThenZeros) {
  std::string bytes(3000, 'a');
  bytes.replace(500, 1000, std::string(1000, 'w'));
  CMemPFile inner = FileOf(bytes);
  COffsetPFile window(&inner, 500, 1000);

  std::string buffer(2048, 'x');
  uint32_t read = 0;
  ASSERT_EQ(window.Read(buffer.data(), 2048, &read), kFileOk);
  EXPECT_EQ(read, 1000u);
  EXPECT_EQ(buffer, std::string(1000, 'w') + std::string(1048, '\0'));
  EXPECT_EQ(PositionOf(window), 2048u);
  ASSERT_EQ(window.Read(buffer.data(), 2048, &read), kFileOk);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(buffer, std::string(2048, '\0'));

  // From the end, the offset counts back; a position outside the window is refused.
  EXPECT_EQ(window.Seek(SeekOrigin::End, 100), kFileOk);
  EXPECT_EQ(PositionOf(window), 900u);
  EXPECT_NE(window.Seek(SeekOrigin::End, -12), kFileOk);
  EXPECT_NE(window.Seek(SeekOrigin::Current, -901), kFileOk);
  EXPECT_EQ(PositionOf(window), 900u);
  // It is no way to remove the file it looks at.
  EXPECT_NE(window.Delete(), kFileOk);
}

TEST(ImageProbes, DataInTheLastBlocks) {
  constexpr size_t kLast = 307200;
  struct Case {
    size_t size;
    std::optional<size_t> non_zero;
    bool expected;
  };
  for (const Case& c : std::initializer_list<Case>{{kLast - 1, std::nullopt, true},
                                                   {1 << 20, std::nullopt, false},
                                                   {1 << 20, (1 << 20) - kLast, true},
                                                   {1 << 20, (1 << 20) - kLast - 1, false}}) {
    std::string bytes(c.size, '\0');
    if (c.non_zero) bytes[*c.non_zero] = 1;
    CMemPFile file = FileOf(bytes);
    ASSERT_EQ(file.Seek(SeekOrigin::Start, 7), kFileOk);
    EXPECT_EQ(HasDataInLastBlocks(&file), c.expected) << c.size;
    EXPECT_EQ(PositionOf(file), 7u);
  }
  EXPECT_FALSE(HasDataInLastBlocks(nullptr));
}

TEST(ImageProbes, RawMode2IsoImages) {
  constexpr size_t kDescriptor = 16 * 2352;
  std::string image(kDescriptor + 2352, '\0');
  std::memcpy(&image[kDescriptor + 25], "CD001", 5);
  CMemPFile file = FileOf(image);
  EXPECT_TRUE(IsRawMode2IsoImage(file));
  CMemPFile short_file = FileOf(image.substr(0, image.size() - 1));
  ASSERT_EQ(short_file.Seek(SeekOrigin::Start, 3), kFileOk);
  EXPECT_FALSE(IsRawMode2IsoImage(short_file));
  EXPECT_EQ(PositionOf(short_file), 3u);
}

uint32_t Be32At(std::span<const uint8_t> map, uint32_t block, size_t offset) {
  return ReadBigEndian32(&map[block * ApplePartitionMap::kBlockSize + offset]);
}

std::string TextAt(std::span<const uint8_t> map, uint32_t block, size_t offset) {
  return reinterpret_cast<const char*>(&map[block * ApplePartitionMap::kBlockSize + offset]);
}

TEST(ApplePartitionMap, ABareHfsVolumeGetsAMapOfThreeBlocks) {
  std::string image(1474560, '\0');
  image.replace(1024, 2, "BD");
  const std::string name = "A volume name of forty characters, long!";
  ASSERT_EQ(name.size(), 40u);
  image[1060] = static_cast<char>(name.size());
  image.replace(1061, name.size(), name);
  CMemPFile file = FileOf(image);
  std::string volume;
  ASSERT_TRUE(GetHfsVolumeName(file, volume));
  EXPECT_EQ(volume, name.substr(0, 31));

  ApplePartitionMap map;
  map.AddPartition(volume, "Apple_HFS", 2880);
  const std::span<const uint8_t> bytes = map.GetData();
  ASSERT_EQ(map.GetBlockCount(), 3u);
  EXPECT_EQ(Be32At(bytes, 0, 4), 2883u);
  // The map's own entry, then the volume's; each says that the map has two.
  EXPECT_EQ(TextAt(bytes, 1, 16), "drowning by numbers");
  EXPECT_EQ(TextAt(bytes, 1, 48), "Apple_partition_map");
  EXPECT_EQ(Be32At(bytes, 1, 8), 1u);
  EXPECT_EQ(Be32At(bytes, 1, 12), 2u);
  EXPECT_EQ(Be32At(bytes, 2, 8), 3u);
  EXPECT_EQ(Be32At(bytes, 2, 12), 2880u);
  EXPECT_EQ(Be32At(bytes, 2, 84), 2880u);
  EXPECT_EQ(TextAt(bytes, 2, 16), name.substr(0, 31));
  EXPECT_EQ(TextAt(bytes, 2, 48), "Apple_HFS");
  for (uint32_t entry : {1u, 2u}) {
    EXPECT_EQ(Be32At(bytes, entry, 4), 2u);
    EXPECT_EQ(Be32At(bytes, entry, 88), 0x13u);
  }

  image[3] = 1;  // boot blocks that are not empty
  CMemPFile not_bare = FileOf(image);
  EXPECT_FALSE(GetHfsVolumeName(not_bare, volume));
}

}  // namespace
}  // namespace vorx::test
