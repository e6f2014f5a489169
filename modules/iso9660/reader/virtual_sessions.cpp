/*
 * Reads the session table from the start of a disc and turns its entries into virtual sessions; a
 * track that does not begin at block 0, a failed read or a table that does not parse yields
 * nothing.
 */
#include "modules/iso9660/reader/virtual_sessions.h"

#include "modules/iso9660/format/session_table.h"

namespace vorx::iso9660 {

std::optional<fsdriver::VirtualSessions> ReadVirtualSessions(const fsdriver::Medium& medium) {
  std::vector<uint8_t> bytes(kSessionTableSize);
  if (medium.track().start != 0 || !medium.Read(kSessionTableBlock * kSectorSize, bytes)) {
    return std::nullopt;
  }
  const std::optional<SessionTable> table = SessionTable::Parse(bytes);
  if (!table) return std::nullopt;
  fsdriver::VirtualSessions result{.next_block = table->next_block, .chunk = table->Write()};
  for (const SessionTable::Session& session : table->sessions) {
    // Widened before the sum, so that neither it nor the product below wraps at 32 bits.
    const uint64_t spare_start = uint64_t{session.first_block} + kSpareDescriptorsDistance;
    result.sessions.push_back(
        {session.name, session.time, session.first_block, spare_start * kSectorSize});
  }
  return result;
}

}  // namespace vorx::iso9660
