// One track that a compilation writes.
#pragma once

#include <array>
#include <cstdint>

#include "contracts/compilation/item.h"
#include "foundation/files/pfile.h"
#include "foundation/track_mode.h"
#include "support/media_type.h"

namespace vorx {

// The description of a track.
struct TrackProperties {
  static constexpr int32_t kIndexCount = 100;
  static constexpr uint8_t kCopyPermitted = 0x08;  // of data_mode

  uint8_t track_number = 0;
  uint8_t control = 0;                // the Q sub-channel's control nibble
  TRACKMODE mode = TRM_ILLEGAL_MODE;  // of the blocks that Read() delivers
  TRACKMODE source_mode = TRM_ILLEGAL_MODE;
  uint32_t block_size = 0;
  uint8_t data_mode = 0;
  int32_t record_word = 0;       // of the caller's track record, for audio tracks
  bool delivers_pregap = false;  // Read() begins with the blocks of index 0
  std::array<char, 12> isrc{};
  int32_t last_index = 0;
  std::array<uint32_t, kIndexCount> index_blocks{};  // index 0 is the pre-gap

  // A track of `blocks` blocks after the standard pause.
  static TrackProperties Of(TRACKMODE mode, uint32_t blocks);
};

inline constexpr uint32_t kStandardPauseBlocks = 150;

// Both stay inside the record, whatever its last index says.
uint64_t SumIndexLengths(const TrackProperties& track);
uint64_t SumIndexLengthsAfterIndex0(const TrackProperties& track);

// A track belongs to its generator or compilation. It is read on the thread that runs the burn,
// and a failure has its entry in that thread's error list.
class CTransferItem : public CItem {
 public:
  // Starts at the first byte. A track may be opened any number of times and gives the same bytes.
  virtual bool Open() = 0;
  // Fills the buffer, except at the end of the track.
  virtual bool Read(void* buffer, uint32_t size, uint32_t* read) = 0;
  virtual void Close() = 0;
  virtual bool Seek(uint64_t /*byte*/) { return false; }

  virtual CTransferItem* GetNextItem() = 0;  // null after the last track

  virtual bool GetTrackInfo(TrackProperties& track) {
    track = properties_;
    return true;
  }
  virtual void SetTrackInfo(const TrackProperties& track) { properties_ = track; }

  void SetTrackNumber(int32_t number) { number_ = number; }
  int32_t GetTrackNumber() const { return number_; }
  bool HasTrackNumber() const { return number_ != -1; }

  virtual TRACKMODE GetSourceTrackMode() { return TRM_DATA_MODE1; }
  virtual int32_t GetSessionNumber() { return 1; }
  virtual PFileLocation GetDriveLocation() { return {}; }
  virtual bool IsEmpty() { return false; }
  // Whether some of its sources are too slow to be read while a disc is written.
  virtual bool WantsCaching() { return false; }
  // True when it must be prepared anew for this disc.
  virtual bool NeedsPreparationFor(DISC_MEDIA_TYPE /*medium*/, int32_t /*next_writable_block*/,
                                   int32_t /*free_blocks*/) {
    return false;
  }

  virtual bool CheckFilters() { return false; }
  virtual bool PrepareFilters() { return true; }
  virtual bool ResetReader() { return true; }

 private:
  int32_t number_ = -1;
  TrackProperties properties_;
};

}  // namespace vorx
