// The engine's own record of the virtual sessions on an overwritable disc, which has one track.
//
// Sessions lie one behind the other. When one is written, the drive driver copies its first 32
// blocks to the start of the disc, where every system looks for descriptors. That copy destroys the
// first session's own, so each session repeats them. From a session's first block:
//
//    8 to 15   the table: this session and those before it
//   16 to 31   the volume descriptors
//   32 to 47   the same again
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/iso9660/fields.h"

namespace vorx::iso9660 {

inline constexpr uint32_t kSessionTableBlock = 8;
inline constexpr uint32_t kSessionTableSize = 8 * kSectorSize;
inline constexpr uint32_t kSpareDescriptorsDistance = 16;  // blocks behind the descriptors
inline constexpr uint32_t kSessionHeadBlocks = 48;
inline constexpr uint32_t kSessionAlignment = 32;  // whole error-correction units of any medium

struct SessionTable {
  struct Session {
    uint32_t first_block = 0;
    std::optional<CPortableTime> time;
    std::u16string name;
  };

  std::vector<Session> sessions;  // oldest first
  uint32_t next_block = 0;        // where a further one would begin

  // Nothing unless the bytes begin with a table whose sessions ascend to its next block.
  static std::optional<SessionTable> Parse(ByteView bytes);
  // At most kSessionTableSize bytes; the oldest sessions are left out when there are too many.
  std::vector<uint8_t> Write() const;
};

}  // namespace vorx::iso9660
