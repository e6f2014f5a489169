/*
 * Reads and writes the table of sessions: a header of 32 bytes, then 80 bytes for each session.
 * Parse answers a table as a whole or not at all, so one block out of order discards it. Both
 * directions rely on unused bytes being zero, which ends a short name and makes a missing time
 * read back as nothing.
 */
#include "formats/iso9660/session_table.h"

#include <algorithm>
#include <span>

namespace vorx::iso9660 {
namespace {

constexpr std::string_view kSignature = "VORX SESSIONS 1\n";
constexpr size_t kCount = 16;
constexpr size_t kNextBlock = 20;
constexpr size_t kHeaderSize = 32;

namespace entry {
constexpr size_t kFirstBlock = 0;
constexpr size_t kTime = 4;
constexpr size_t kName = 16;
constexpr size_t kNameSize = 64;
constexpr size_t kSize = kName + kNameSize;
}  // namespace entry

constexpr size_t kMostSessions = (kSessionTableSize - kHeaderSize) / entry::kSize;

}  // namespace

std::optional<SessionTable> SessionTable::Parse(ByteView bytes) {
  // 64 bits keep the product with the entry size below from wrapping for a large count.
  const uint64_t count = bytes.Le32(kCount);
  if (bytes.Text(0, kSignature.size()) != kSignature || count == 0 ||
      !bytes.Contains(kHeaderSize, count * entry::kSize)) {
    return std::nullopt;
  }
  SessionTable table{.next_block = bytes.Le32(kNextBlock)};
  for (size_t i = 0; i < count; ++i) {
    const ByteView fields = bytes.Sub(kHeaderSize + i * entry::kSize);
    const uint32_t block = fields.Le32(entry::kFirstBlock);
    if (block >= table.next_block || (i > 0 && block <= table.sessions.back().first_block)) {
      return std::nullopt;
    }
    const std::u16string name = FromBigEndianText(fields.Text(entry::kName, entry::kNameSize));
    // c_str() ends the name at its first null, which drops the padding.
    table.sessions.push_back({block, ReadShortTime(fields.Sub(entry::kTime)), name.c_str()});
  }
  return table;
}

std::vector<uint8_t> SessionTable::Write() const {
  // (16384 - 32) / 80 gives room for 204 sessions: of 210, the six oldest are left out.
  const auto kept = std::span(sessions).last(std::min(sessions.size(), kMostSessions));
  std::vector<uint8_t> bytes(kHeaderSize + kept.size() * entry::kSize);
  std::ranges::copy(kSignature, bytes.begin());
  WriteLittleEndian32(&bytes[kCount], static_cast<uint32_t>(kept.size()));
  WriteLittleEndian32(&bytes[kNextBlock], next_block);
  for (size_t i = 0; i < kept.size(); ++i) {
    uint8_t* fields = &bytes[kHeaderSize + i * entry::kSize];
    WriteLittleEndian32(fields + entry::kFirstBlock, kept[i].first_block);
    if (kept[i].time) WriteShortTime(fields + entry::kTime, *kept[i].time);
    // 64 bytes hold 32 UTF-16 units, and the rest of a longer name is cut off.
    std::ranges::copy(ToBigEndianText(kept[i].name).substr(0, entry::kNameSize),
                      fields + entry::kName);
  }
  return bytes;
}

}  // namespace vorx::iso9660
