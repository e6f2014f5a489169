// In a backup of used blocks only, each piece holds after its header a stream of runs: a record
// that names consecutive used blocks, then those blocks; an end record closes the stream.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "foundation/bytes/byte_view.h"

namespace vorx::backup {

inline constexpr uint32_t kRunRecordSize = 10;  // bytes
inline constexpr uint32_t kMostRunBlocks = UINT16_MAX;

struct RunRecord {
  uint64_t first_block = 0;
  uint16_t block_count = 0;

  bool operator==(const RunRecord&) const = default;
};

using RunRecordBytes = std::array<uint8_t, kRunRecordSize>;

RunRecordBytes WriteRunRecord(const RunRecord& run);
RunRecordBytes WriteEndRecord();

struct ParsedRunRecord {
  bool is_end = false;
  RunRecord run;  // unless is_end
};
// Nothing for fewer than kRunRecordSize bytes.
std::optional<ParsedRunRecord> ParseRunRecord(ByteView bytes);

}  // namespace vorx::backup
