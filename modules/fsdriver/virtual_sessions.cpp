#include "modules/fsdriver/virtual_sessions.h"

#include "formats/iso9660/session_table.h"
#include "formats/iso9660/volume_descriptor.h"

namespace vorx::fsdriver {
namespace {

using iso9660::kSectorSize;
using iso9660::kSessionTableBlock;
using iso9660::kSessionTableSize;
using iso9660::kSpareDescriptorsDistance;
using iso9660::kSystemAreaBlocks;
using iso9660::SessionTable;

// The start of the disc is a copy of the newest session's first blocks. Where its descriptors are
// not those of the newest session in the table, another system has added a session since, and the
// blocks that the table calls free are taken.
bool DescribesNewestSession(const SessionTable& table, const Medium& medium) {
  const uint64_t newest = table.sessions.back().first_block;
  if (newest == 0) return true;
  std::vector<uint8_t> at_start(kSectorSize), own(kSectorSize);
  return medium.Read(kSystemAreaBlocks * kSectorSize, at_start) &&
         medium.Read((newest + kSystemAreaBlocks) * kSectorSize, own) && at_start == own;
}

}  // namespace

std::optional<VirtualSessions> ReadVirtualSessions(const Medium& medium) {
  std::vector<uint8_t> bytes(kSessionTableSize);
  if (medium.track().start != 0 || !medium.Read(kSessionTableBlock * kSectorSize, bytes)) {
    return std::nullopt;
  }
  const std::optional<SessionTable> table = SessionTable::Parse(bytes);
  if (!table || !DescribesNewestSession(*table, medium)) return std::nullopt;
  VirtualSessions result{.next_block = table->next_block, .chunk = table->Write()};
  for (const SessionTable::Session& session : table->sessions) {
    const uint64_t spare_start = uint64_t{session.first_block} + kSpareDescriptorsDistance;
    result.sessions.push_back(
        {session.name, session.time, session.first_block, spare_start * kSectorSize});
  }
  return result;
}

}  // namespace vorx::fsdriver
