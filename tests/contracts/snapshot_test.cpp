#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "contracts/file_system/rock_ridge_info.h"
#include "contracts/file_system/volume_snapshots.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

TEST(Snapshots, PosixAttributesOutliveTheirSource) {
  PosixAttributes attributes{.mode = 0120777, .owner = 7, .device = 0x0801};
  attributes.SetName(u"naïve");
  attributes.SetTime(PosixTime::Access, CPortableTime(1'000'000'000));
  attributes.link = {{VorxPosixRecord::Type::Parent, ""}, {VorxPosixRecord::Type::Text, "target"}};
  const auto copy = CloneFileSystemExtension(MakeVorxPtr<CEditableRockRidgeInfo>(attributes).get());

  const PosixAttributes got = PosixAttributes::Of(static_cast<IVorxFSExtPosix&>(*copy));
  EXPECT_EQ(got.mode, 0120777u);
  EXPECT_EQ(got.owner, 7u);
  EXPECT_EQ(got.device, 0x0801u);
  EXPECT_TRUE(got.name_texts.c_str() == std::u16string(u"naïve"));
  EXPECT_EQ(got.time_flags, 0x04);
  EXPECT_EQ(got.times[2].GetTime64(), 1'000'000'000);
  ASSERT_EQ(got.link.size(), 2u);
  EXPECT_EQ(got.link[1].data, "target");
}

// A plain file keeps a few different times once each; one with more, or with times further apart
// than 32 bits of seconds reach, keeps them all apart.
TEST(Snapshots, PlainAttributesKeepEveryTime) {
  constexpr int64_t kFar = int64_t{1} << 31;
  constexpr int64_t kEnd = std::numeric_limits<int64_t>::max();
  const std::vector<std::vector<int64_t>> cases = {
      {0, 5, 5, 0, 0, 0, 0},         {7, 5, 6, 5, 0, 0, 0},
      {1, 2, 3, 4, 0, 0, 0},         {1, 2, 3, 4, 5, 6, 7},
      {kFar - 1, 0, -1, 0, 0, 0, 0}, {-kFar, kFar - 1, kFar, 0, 0, 0, 0},
      {1, kFar + 1, 0, 0, 0, 0, 0},  {-kEnd, kEnd, 0, 0, 0, 0, 0}};
  for (const auto& seconds : cases) {
    PosixAttributes attributes{.mode = 0100644};
    attributes.SetName(u"plain name.txt");
    for (int32_t i = 0; i < kPosixTimeCount; ++i) {
      if (seconds[i] != 0) attributes.SetTime(PosixTime{i}, CPortableTime(seconds[i], 9));
    }
    const CEditableRockRidgeInfo own(attributes);
    const VorxPtr<IVorxFSExtPosix> copy(own.Clone());
    const auto& clone = static_cast<const CEditableRockRidgeInfo&>(*copy);
    for (int32_t i = 0; i < kPosixTimeCount; ++i) {
      const CPortableTime expected = seconds[i] ? CPortableTime(seconds[i], 9) : CPortableTime();
      EXPECT_EQ(own.time(i), expected) << i;
      EXPECT_EQ(clone.time(i), expected) << i;
    }
    EXPECT_EQ(clone.GetTimeFlags(), attributes.time_flags);
    EXPECT_TRUE(PosixAttributes::Of(clone).name_texts.c_str() == std::u16string(u"plain name.txt"));
  }
}

TEST(Snapshots, ChangedExtentsLeaveTheSourceAlone) {
  const CCloneVorxFSExtUDFFileDataExtents source({{100, 4096, 0}, {300, 1, 0}}, 17);
  const auto clone = CloneFileSystemExtension(&source);
  auto& copy = static_cast<IVorxFSExtUDFFileDataExtents&>(*clone);

  VorxUDFDataExtent extent{};
  EXPECT_EQ(copy.RemoveExtent(0), FSResult::Ok);
  EXPECT_EQ(copy.GetExtent(0, &extent), FSResult::Ok);
  EXPECT_EQ(extent.first_block, 300u);
  EXPECT_EQ(copy.GetExtent(1, &extent), FSResult::ReadFailed);
  EXPECT_EQ(copy.SetExtent(1, &extent), FSResult::WriteFailed);
  EXPECT_EQ(source.GetExtentCount(), 2u);
}

TEST(Snapshots, ExtentsGrowFromOneToSeveralAndBack) {
  CCloneVorxFSExtUDFFileDataExtents extents;
  const VorxUDFDataExtent first{100, 4096, 0}, second{300, 1, VorxUDFDataExtent::kHole};
  const auto block_at = [&extents](uint32_t index) {
    VorxUDFDataExtent extent{};
    return extents.GetExtent(index, &extent) == FSResult::Ok ? extent.first_block : UINT64_MAX;
  };

  EXPECT_EQ(extents.RemoveExtent(0), FSResult::WriteFailed);
  extents.AddExtent(&first);
  EXPECT_EQ(CCloneVorxFSExtUDFFileDataExtents(extents).GetExtentCount(), 1u);
  extents.AddExtent(&second);
  EXPECT_EQ(extents.GetExtentCount(), 2u);
  EXPECT_EQ(block_at(0), 100u);
  EXPECT_EQ(block_at(1), 300u);
  EXPECT_EQ(extents.RemoveExtent(0), FSResult::Ok);
  EXPECT_EQ(block_at(0), 300u);
  EXPECT_EQ(extents.SetExtent(0, &first), FSResult::Ok);
  EXPECT_EQ(extents.RemoveExtent(0), FSResult::Ok);
  EXPECT_EQ(extents.GetExtentCount(), 0u);
  EXPECT_EQ(block_at(0), UINT64_MAX);
  extents.AddExtent(&second);
  EXPECT_EQ(block_at(0), 300u);

  const CCloneVorxFSExtUDFFileDataExtents given({first, second, first}, 17);
  const CCloneVorxFSExtUDFFileDataExtents copy(given);
  EXPECT_EQ(copy.GetExtentCount(), 3u);
  uint64_t entry = 0;
  copy.GetFileEntryBlock(&entry);
  EXPECT_EQ(entry, 17u);
}

TEST(Snapshots, UdfVolumeKeepsItsPartitions) {
  UdfVolumeFacts facts{.partition_start = 257};
  facts.partitions.push_back({.space = {.extents = {{260, 2}}, .bytes = {1, 2, 3}}});
  const auto clone = CloneVolumeExtension(MakeVorxPtr<CCloneVorxFSVolumeExtUDF>(facts).get());
  const auto& udf = static_cast<IVorxFSVolumeExtUDF&>(*clone);

  uint64_t start = 0;
  uint64_t length = 0;
  EXPECT_EQ(udf.GetSpaceBitmapExtent(0, 0, &start, &length), FSResult::Ok);
  EXPECT_EQ(start, 260u);
  EXPECT_EQ(udf.GetSpaceBitmapExtent(1, 0, &start, &length), FSResult::OutOfRange);
  EXPECT_EQ(udf.GetVatBlock(&start), FSResult::NotSupported);
  std::array<uint8_t, 3> bitmap{};
  EXPECT_EQ(udf.GetSpaceBitmap(0, bitmap.data(), 2), FSResult::Ok);
  EXPECT_EQ(bitmap, (std::array<uint8_t, 3>{1, 2, 0}));
}

}  // namespace
}  // namespace vorx
