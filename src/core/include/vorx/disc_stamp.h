// The fingerprint of a disc, as the block access of a drive offers it. C++ only.
#pragma once

#include "vorx/block_access.h"

namespace vorx {

struct CCDStampTrack {
  uint32_t mode;    // 0 is Mode 1 data
  uint8_t control;  // the Q sub-channel's nibble
  uint32_t first_block;
  uint32_t length;  // blocks
  uint32_t number;
  uint32_t session;
  uint32_t edc;  // over the descriptors of a data track; 0 when they were not read
};
VORX_ASSERT_SIZE(CCDStampTrack, 28);

struct VorxCDStamp {
  void* reserved[2];
  uint32_t track_count;
  uint32_t session_count;  // an open one too
  const CCDStampTrack* const* tracks;
  uint8_t reserved_byte;
  uint32_t capacity;  // blocks
  uint32_t reserved_a;
  uint32_t is_writable;
  uint32_t audio_indicator;  // 2 when there is an audio track
  uint32_t data_indicator;   // 1 when there is a data track
  uint32_t reserved_b;
  uint32_t version;    // 1
  uint32_t disc_type;  // the first session's disc-type byte
  int32_t reserved_c;  // -1
};
VORX_ASSERT_SIZE(VorxCDStamp, 60);
VORX_ASSERT_OFFSET(VorxCDStamp, track_count, 8);
VORX_ASSERT_OFFSET(VorxCDStamp, capacity, 24);

class IVorxFSBlockAccessExtensionMediumCDStamp : public IVorxFileSystemBlockAccessExtension {
 public:
  static constexpr auto kType = VorxFSBlockAccessExtensionsType::MediumCDStamp;

  // Of the disc as it was when the access was made; null when it could not be read.
  virtual VorxCDStamp* GetCDStampCopy() = 0;
  // Frees such a copy. Ignores null.
  virtual void ReleaseCDStamp(VorxCDStamp* stamp) = 0;

 protected:
  ~IVorxFSBlockAccessExtensionMediumCDStamp() = default;
};

}  // namespace vorx
