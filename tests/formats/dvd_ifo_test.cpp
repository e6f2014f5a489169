#include <gtest/gtest.h>

#include <vector>

#include "formats/dvd/ifo_tables.h"
#include "foundation/bytes/endian.h"

namespace vorx::dvd {
namespace {

std::vector<uint8_t> CellTable(uint32_t end_address, std::vector<uint32_t> last_sectors) {
  std::vector<uint8_t> table(CellAddressTable::kHeaderSize +
                             last_sectors.size() * CellAddressTable::kEntrySize);
  WriteBigEndian32(&table[4], end_address);
  for (size_t i = 0; i < last_sectors.size(); ++i) {
    WriteBigEndian32(&table[8 + i * 12 + 8], last_sectors[i]);
  }
  return table;
}

TEST(CellAddressTable, EndsWhereItsEndAddressSays) {
  const std::vector<uint8_t> bytes = CellTable(8 + 2 * 12 - 1, {99, 41, 7000});
  const std::optional<CellAddressTable> table = CellAddressTable::Parse(bytes);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->pieces.size(), 2u);
  EXPECT_EQ(table->Extent(), 100u);
  EXPECT_EQ(CellAddressTable::Parse(CellTable(0, {}))->Extent(), 0u);
}

TEST(CellAddressTable, RefusesAnEndAddressBeyondItsBytes) {
  EXPECT_FALSE(CellAddressTable::Parse(CellTable(0xFFFFFFFF, {1, 2})));
  EXPECT_FALSE(CellAddressTable::Parse(CellTable(8 + 2 * 12 + 1, {1, 2})));
}

TEST(TitleSearchTable, RefusesMoreTitlesThanItsBytesHold) {
  std::vector<uint8_t> bytes(8 + 12);
  WriteBigEndian16(&bytes[0], 1);
  bytes[8 + 6] = 2;
  WriteBigEndian32(&bytes[8 + 8], 1234);
  const std::optional<TitleSearchTable> table = TitleSearchTable::Parse(bytes);
  ASSERT_TRUE(table);
  ASSERT_EQ(table->titles.size(), 1u);
  EXPECT_EQ(table->titles[0].title_set, 2);
  EXPECT_EQ(table->titles[0].title_set_sector, 1234u);
  EXPECT_EQ(table->titles[0].sector_field_at, 16u);
  WriteBigEndian16(&bytes[0], 2);
  EXPECT_FALSE(TitleSearchTable::Parse(bytes));
}

TEST(ManagementTables, AreTakenOnlyWithTheirIdentifier) {
  std::vector<uint8_t> file(VmgiMat::kSize);
  std::ranges::copy(std::string_view("DVDVIDEO-VMG"), file.begin());
  file[VmgiMat::kProviderAt] = 'X';
  EXPECT_EQ(VmgiMat::Parse(file)->provider, "X");
  EXPECT_FALSE(VtsiMat::Parse(file));
  EXPECT_FALSE(VmgiMat::Parse(ByteView(file).Sub(0, VmgiMat::kSize - 1)));
}

}  // namespace
}  // namespace vorx::dvd
