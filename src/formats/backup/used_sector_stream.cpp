/*
 * Converts run records to and from their ten bytes, a 64-bit block number and a 16-bit count, both
 * little-endian. The end record takes the same path as any run, with the largest value in both
 * fields.
 */
#include "formats/backup/used_sector_stream.h"

#include "foundation/bytes/endian.h"

namespace vorx::backup {
namespace {

constexpr size_t kFirstBlock = 0;
constexpr size_t kBlockCount = 8;
constexpr uint64_t kEndFirstBlock = UINT64_MAX;
constexpr uint16_t kEndBlockCount = UINT16_MAX;

}  // namespace

RunRecordBytes WriteRunRecord(const RunRecord& run) {
  RunRecordBytes bytes{};
  WriteLittleEndian64(bytes.data() + kFirstBlock, run.first_block);
  WriteLittleEndian16(bytes.data() + kBlockCount, run.block_count);
  return bytes;
}

RunRecordBytes WriteEndRecord() {
  return WriteRunRecord({.first_block = kEndFirstBlock, .block_count = kEndBlockCount});
}

std::optional<ParsedRunRecord> ParseRunRecord(ByteView bytes) {
  if (!bytes.Contains(0, kRunRecordSize)) return std::nullopt;
  const RunRecord run{bytes.Le64(kFirstBlock), bytes.Le16(kBlockCount)};
  // Both fields must match: a run of 65535 blocks is a legal longest run and shares its count with
  // the end record.
  if (run.first_block == kEndFirstBlock && run.block_count == kEndBlockCount) {
    return ParsedRunRecord{.is_end = true};
  }
  return ParsedRunRecord{.run = run};
}

}  // namespace vorx::backup
