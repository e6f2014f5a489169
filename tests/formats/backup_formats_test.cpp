/*
 * Pins down the byte and text layouts of the backup formats: piece headers and file names, disc
 * geometry, run records and the lines of a restore settings file. Values are written out and
 * compared with literals worked out by hand, so an error that a writer and its parser share still
 * shows. Most formats are then parsed back, and damaged or shortened input has to be refused.
 */
#include <gtest/gtest.h>

#include "formats/backup/piece_header.h"
#include "formats/backup/restore_settings.h"
#include "formats/backup/used_sector_stream.h"

namespace vorx::backup {
namespace {

TEST(BackupPieceHeader, HoldsItsFieldsAtTheirPlaces) {
  // Multi-byte values differ in each of their bytes, so a swapped byte order or a shifted field
  // cannot pass unnoticed.
  PieceHeader header{.mode = PieceMode::UsedBlocks,
                     .range_size = 0x01020304,
                     .single_partition = true,
                     .partition_type = 0x0C,
                     .range_first = {1, 2, 3},
                     .range_last = {4, 5, 6},
                     .piece_start = 0x11223344,
                     .piece_length = 0x55667788,
                     .created = {29, 12, 2026, 4, 30, 59},
                     .block_size = 512,
                     .geometry_valid = true,
                     .cylinders = 1023,
                     .heads = 255,
                     .sectors_per_track = 63};
  for (int i = 0; i < 100; ++i) header.partitions.push_back({.first_block = uint32_t(i)});
  header.partitions[1] = {.first_block = 63,
                          .block_count = 1000,
                          .value = 7,
                          .drive_number = 3,
                          .type = 0x06,
                          .flag0 = true,
                          .flag1 = false,
                          .byte_value = 0x80};
  const std::vector<uint8_t> bytes = header.Write();
  ASSERT_EQ(bytes.size(), 4096u);  // 96 + 100 × 20, rounded up
  const ByteView view(bytes);
  EXPECT_EQ(view.Text(0, 4), "VORX");
  EXPECT_EQ(view.Le32(4), 4096u);
  // The partition table's size in bytes without the padding: 100 entries of 20 bytes.
  EXPECT_EQ(view.Le32(8), 2000u);
  EXPECT_EQ(view.Le16(12), 1);
  EXPECT_EQ(view.Le32(14), 0x01020304u);
  // The two ranges lie one after the other as six 16-bit numbers from offset 22, so the first
  // reads 1 and the last, at 22 + 5 × 2 = 32, reads 6.
  EXPECT_EQ(view.Le16(22), 1);
  EXPECT_EQ(view.Le16(32), 6);
  EXPECT_EQ(view.Le32(34), 0x11223344u);
  EXPECT_EQ(view.Le32(38), 0x55667788u);
  EXPECT_EQ(view.Le16(46), 2026);
  EXPECT_EQ(view.Le16(60), 512);
  EXPECT_EQ(view.Le16(86), 1);
  EXPECT_EQ(view.Le16(94), 100);
  // Entry 1 follows the 96 fixed bytes and entry 0. It is the one with distinct values in its
  // fields.
  const ByteView entry = view.Sub(96 + 20, 20);
  EXPECT_EQ(entry.Le32(0), 63u);
  EXPECT_EQ(entry.Le32(4), 1000u);
  EXPECT_EQ(entry.U8(14), 3);
  EXPECT_EQ(entry.U8(15), 0x06);
  EXPECT_EQ(entry.U8(16), 1);
  EXPECT_EQ(entry.U8(18), 0x80);
  EXPECT_EQ(PieceHeader::Parse(view), header);
  // The header records its own size of 4096, so a view one byte short is refused, even though just
  // padding is cut off.
  EXPECT_EQ(PieceHeader::Parse(view.Sub(0, 4095)), std::nullopt);
}

TEST(BackupPieceHeader, PieceNames) {
  const struct {
    uint32_t index, count;
    const char* name;
  } cases[] = {{3, 12, "BK_03_12.DAT"},
               {7, 10, "BK_07_10.DAT"},
               {5, 120, "BK_05120.DAT"},
               {100, 120, "BK100120.DAT"}};
  // Each number has two digits with an underscore before it, and a hundreds digit takes the
  // underscore's place. The name thus stays at eight characters before the dot: 5 of 120 gives
  // "_05" and "120".
  for (const auto& [index, count, name] : cases) EXPECT_EQ(PieceFileName(index, count), name);
}

TEST(BackupPieceHeader, ChsCountsSectorsFromOneAndRefusesNoGeometry) {
  const DiskGeometry geometry{1023, 16, 63};
  EXPECT_EQ(LbaToChs(0, geometry), (ChsAddress{0, 0, 1}));
  // A cylinder has 16 × 63 = 1008 sectors. Block 1076 leaves 68 after one cylinder and 5 after one
  // more head, and sector 5 counted from one is 6.
  EXPECT_EQ(LbaToChs(16 * 63 + 63 + 5, geometry), (ChsAddress{1, 1, 6}));
  // Heads and sectors per track are divisors, so a zero in either has to give no address.
  EXPECT_EQ(LbaToChs(5, {1023, 0, 63}), std::nullopt);
  EXPECT_EQ(LbaToChs(5, {1023, 16, 0}), std::nullopt);
}

TEST(BackupRunRecord, TenBytesAndAnEndOfOnes) {
  const RunRecordBytes run = WriteRunRecord({0x0102030405060708, 0x090A});
  // Both numbers are little-endian, eight bytes for the first and two for the second, with no
  // padding between them.
  EXPECT_EQ(run, (RunRecordBytes{8, 7, 6, 5, 4, 3, 2, 1, 0x0A, 0x09}));
  EXPECT_EQ(ParseRunRecord(run)->run, (RunRecord{0x0102030405060708, 0x090A}));
  RunRecordBytes end;
  end.fill(0xFF);
  EXPECT_EQ(WriteEndRecord(), end);
  EXPECT_TRUE(ParseRunRecord(end)->is_end);
  EXPECT_EQ(ParseRunRecord(ByteView(run.data(), 9)), std::nullopt);
}

TEST(RestoreSettings, ABackupsLineReplacesItsOldOneAtTheEnd) {
  const RestoreSettingsLine server{"\\Backups\\Server", 12, 3456789};
  EXPECT_EQ(WriteRestoreSettingsLine(server), "\"\\Backups\\Server\",12(3456789)\n");
  EXPECT_EQ(ParseRestoreSettingsLine("\"\\Backups\\Server\",12(3456789)\n"), server);
  // Text after the closing bracket and a path without quotes both make the line invalid, rather
  // than being skipped over.
  EXPECT_EQ(ParseRestoreSettingsLine("\"\\a\",1(2)x"), std::nullopt);
  EXPECT_EQ(ParseRestoreSettingsLine("\\a,1(2)"), std::nullopt);

  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"", "\"\\Backups\\Server\",12(3456789)\n"},
      {"\"\\A\",1(1)\n\n\"\\Backups\\Server\",2(2)\n\"\\B\",3(3)",
       "\"\\A\",1(1)\n\"\\B\",3(3)\n\"\\Backups\\Server\",12(3456789)\n"},
      // Another backup whose path only begins like this one's stays.
      {"\"\\Backups\\Server2\",2(2)\n",
       "\"\\Backups\\Server2\",2(2)\n\"\\Backups\\Server\",12(3456789)\n"},
  };
  // In the second case the blank line goes, the old Server line goes although its numbers differ,
  // and the last line gains the line end it lacked before the new one is appended.
  for (const auto& [before, after] : cases) {
    EXPECT_EQ(ReplaceRestoreSettingsLine(before, server), after) << before;
  }
}

}  // namespace
}  // namespace vorx::backup
