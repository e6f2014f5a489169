// What is known of each kind of medium.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "support/media_type.h"

namespace vorx {

// The one kind that stands for a set: its smallest and most common member, a recordable one before
// a read-only one of its family. A single kind stands for itself; NONE when the set holds no kind.
DISC_MEDIA_TYPE GetActualMediumType(DISC_MEDIA_TYPE types);

// The media that a compilation made for `types` suits: CD, DVD_ANY, BD and HD_DVD, each when
// `types` has any member of that family, a read-only one too.
DISC_MEDIA_TYPE GetCompilationMediumType(DISC_MEDIA_TYPE types);

// The nominal capacity of the set's largest member, in 2048-byte blocks.
std::optional<uint32_t> GetNum2kBlocksOfMedium(DISC_MEDIA_TYPE types);

// In 2048-byte blocks.
struct CapacityMarkers {
  uint32_t yellow;  // fits on every member of the set
  uint32_t red;     // more fits on none
};
std::optional<CapacityMarkers> GetYellowAndRedMarkerPos(DISC_MEDIA_TYPE types);

// The names of the set's members: "CD-R, CD-RW".
std::u16string GetMediaTypeNames(DISC_MEDIA_TYPE types);

// One name for the set: that of its only member ("DVD+R DL"), of its only family ("DVD"), or else
// the names of its families.
std::u16string GetTypeNameOfMedium(DISC_MEDIA_TYPE types);

enum class SupportedWriteModes : uint32_t {
  None = 0,
  Mode2 = 1,
  Mode1 = 2,
  DiscAtOnce = 4,
  TrackAtOnce = 8,
};
VORX_FLAG_OPERATORS(SupportedWriteModes);

// The ways in which every member of the set can be written.
SupportedWriteModes GetSupWriteMode(DISC_MEDIA_TYPE types);

}  // namespace vorx
