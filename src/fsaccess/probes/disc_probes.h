// Tells which file systems a track carries, by their signatures alone.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx {

class CDRDriver;

enum class DiscFileSystem : int32_t {
  Unknown = 1,
  Iso = 3,
  Joliet = 4,
  IsoJoliet = 5,
  Cdrfs = 6,
  Apple = 7,
  IsoApple = 8,
  DirectCd = 9,
  PacketCd = 10,
  BootableIsoJoliet = 11,
  BootableIso = 12,
  BootableJoliet = 13,
  Udf = 14,
  IsoUdf = 15,  // with or without Joliet
};

// `head` is the start of a track, in sectors of 2048 bytes. UDF cannot be seen there.
DiscFileSystem DetectDiscFileSystem(ByteView head);

bool IsUdfAnchorVolumeDescriptor(ByteView sector);

// The first sector of the main descriptor sequence of the UDF volume on the data track that begins
// at that block. It names the volume and dates it. Empty when there is none.
std::vector<uint8_t> ReadFirstUdfDescriptor(CDRDriver& drive, int32_t first_block);

// Both tests, on the data track of a drive that begins at that block. What cannot be read counts as
// holding nothing.
DiscFileSystem ProbeTrack(CDRDriver& drive, int32_t first_block);

}  // namespace vorx
