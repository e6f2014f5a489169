// The commands that move data, or change the drive or the disc. Each returns when it is done.
#pragma once

#include "modules/mmc/protocol/queries.h"

namespace vorx::mmc {

void MoveTray(Device& device, bool close, bool immediate);
void PreventRemoval(Device& device, bool prevent);

// Any number of blocks, in as many commands as the transport needs.
void ReadBlocks(Device& device, int32_t block, std::span<uint8_t> data);
// `mode` gives the parts of each block that are wanted. Sub-channel data cannot be read.
bool IsReadableCdMode(TRACKMODE mode);
void ReadCdBlocks(Device& device, TRACKMODE mode, int32_t block, std::span<uint8_t> data);
// Blocks of 2352 bytes of any kind as they are recorded, each followed by the sub-channels that
// `sub_channel` selects (read_cd_sub_channel), `sub_channel_size` bytes of them.
void ReadRawCdBlocks(Device& device, int32_t block, std::span<uint8_t> data, uint8_t sub_channel,
                     size_t sub_channel_size);

struct BlockWriting {
  uint32_t block_size = kBlockSize;
  bool streaming = false;  // media with defect management skip their verification
};
void WriteBlocks(Device& device, int32_t block, std::span<const uint8_t> data,
                 BlockWriting how = {});
void WriteZeros(Device& device, int32_t block, int32_t count);
void SynchronizeCache(Device& device);

// The write parameters mode page, which CD-R/RW and sequential DVD-R/RW obey.
struct WriteParameters {
  enum class Type : uint8_t { Incremental = 0, TrackAtOnce = 1, AtOnce = 2, Raw = 3 };

  Type type = Type::TrackAtOnce;
  bool on_cd = false;  // with Type::AtOnce: a CD, after a cue sheet
  TRACKMODE mode = TRM_DATA_MODE1;
  bool test_write = false;
  bool underrun_protection = false;
  bool next_session_allowed = true;
  // Of a CD written track-at-once.
  uint8_t control = 0;  // track_control bits; the mode gives kData
  std::string isrc;     // or empty
  std::string mcn;      // or empty
};
// Whether a track of that mode can be written track-at-once.
bool IsWritableCdMode(TRACKMODE mode);
// Fails unless the drive then shows the test-write bit as it was given.
void SetWriteParameters(Device& device, const WriteParameters& parameters);

// Speeds are in the drive's kB/s of 1000 bytes.
inline constexpr uint32_t kFastest = UINT32_MAX;
void SetCdSpeed(Device& device, uint32_t read, uint32_t write);
void SetStreamingSpeed(Device& device, int32_t last_block, uint32_t read, uint32_t write);

void CalibratePower(Device& device);
// SEND CUE SHEET, before a CD is written at once.
void SendCueSheet(Device& device, std::span<const uint8_t> sheet);
void ReserveBlocks(Device& device, int32_t blocks);
void ReserveAt(Device& device, int32_t block);
void SetLayerBoundary(Device& device, int32_t layer0_blocks);
void Close(Device& device, CloseOperation operation, uint16_t track = 0);
void Blank(Device& device, EraseMode mode);
void FormatUnit(Device& device, const FormatDescriptor& descriptor);

}  // namespace vorx::mmc
