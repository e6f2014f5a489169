// Finds every block address that an ISO 9660 data track records of itself: in its volume
// descriptors, both kinds of path table, its directory records, the Rock Ridge links and
// continuation areas of the System Use fields, and an El Torito boot catalog. A track mastered for
// one start block can then be written at another, each of those fields moved by the same amount.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "foundation/files/pfile.h"
#include "foundation/track_mode.h"

namespace vorx {

class CAbstractUnspecProgress;

// Why a walk over a track stopped.
enum class RelocationError : int32_t {
  Internal = 0,
  NoReader = 1,  // or no block size where user data are read, or no buffer
  OutsideTrack = 2,
  UnsupportedMode = 3,
  ReadFailed = 4,
  Inconsistent = 7,  // a field reached twice, a length the track cannot hold, a broken structure
};

struct RelocationFailure {
  RelocationError code;
};

enum class FieldByteOrder : uint32_t { BigEndian = 0, LittleEndian = 1 };

// One recorded 32-bit field, at a byte of the reader's stream. Ordered and equal by position.
struct PatchPosition {
  int64_t position = 0;
  FieldByteOrder order = FieldByteOrder::BigEndian;

  bool operator<(const PatchPosition& other) const { return position < other.position; }
};

// The exported form of a field: its block counted from the track's first one, and its byte in that
// block, the block's header bytes included.
struct CPatchEntry {
  uint32_t block = 0;
  uint32_t offset = 0;
  uint32_t reserved = 0;
  FieldByteOrder order = FieldByteOrder::BigEndian;
  uint32_t old_first_block = 0;
  uint32_t reserved2 = 0;
  uint32_t field_count = 1;

  bool operator==(const CPatchEntry&) const = default;
};

// Used on one thread. The reader stays the caller's.
class CTrackRelocator {
 public:
  // The limits of what a track may claim of itself.
  static constexpr int kMostDepth = 256;  // of directories, and of continuation areas in a chain

  // `reader` is positioned in bytes from the track's first block. The last block is the first one
  // after the track.
  CTrackRelocator(PFile* reader, TRACKMODE mode, uint32_t old_first_block, uint32_t old_last_block,
                  bool must_relocate);
  virtual ~CTrackRelocator() = default;

  // When set, files may lie before the track.
  void SetAllowBefore(bool allow) { allow_before_ = allow; }

  // Records every address field of the track for a move to `new_start`; -1 only wants the
  // positions. Throws RelocationFailure; the fields recorded so far then stay.
  void Relocate(int64_t new_start, CAbstractUnspecProgress* progress);
  // Replaces the list's content with the recorded fields in their order.
  void ExportPatches(std::vector<CPatchEntry>& patches) const;
  const std::set<PatchPosition>& patches() const { return patches_; }

  // The probes never throw.
  bool HasIsoVolume();
  bool HasJolietVolume();
  bool HasBootRecord();

  // Reads from the reader's position, every recorded field moved by the delta. Answers the
  // reader's result.
  FileError ReadPatched(void* buffer, uint32_t count, uint32_t* read);

  uint32_t block_size() const { return block_size_; }

  // The stream position of the byte `n` user-data bytes behind `position`, which lies in user data.
  int64_t AdvanceUserBytes(int64_t position, int64_t n) const;

 private:
  using Visited = std::set<int64_t>;

  bool FindVolumeDescriptor(uint8_t type);
  void WalkDescriptors(CAbstractUnspecProgress* progress);
  void WalkVolume(const uint8_t* descriptor, int64_t position, CAbstractUnspecProgress* progress);
  void WalkPathTables(const uint8_t* descriptor, CAbstractUnspecProgress* progress);
  void WalkDirectory(int64_t block, int64_t length, CAbstractUnspecProgress* progress,
                     bool check_sp, int depth);
  void FindSpEntry(const uint8_t* record, size_t room);
  // True when the area holds a symbolic-link entry.
  bool WalkSystemUseArea(const uint8_t* bytes, int64_t length, int64_t position, int depth);
  void WalkContinuation(const uint8_t* entry, int depth);
  void WalkPathTable(int64_t block, int64_t size, FieldByteOrder order,
                     CAbstractUnspecProgress* progress);
  void ProcessBootCatalog(int64_t block);

  void Record(int64_t position, FieldByteOrder order);
  void RecordBoth(int64_t little_endian_position);
  void ReadUserData(uint8_t* buffer, int64_t count);
  void ReadBlockUserData(int64_t block, uint8_t* buffer, int64_t count);
  void SeekTo(int64_t position);
  int64_t BlockPosition(int64_t block) const;
  int64_t TrackBlocks() const;
  void CheckExtent(uint32_t extent) const;
  bool ApplyPatches(uint8_t* bytes, uint32_t count, int64_t position) const;

  PFile* reader_;
  uint32_t block_size_ = 0;
  TRACKMODE mode_;
  uint32_t old_first_;
  uint32_t old_last_;
  uint32_t user_data_offset_ = 0;
  bool must_relocate_;
  bool allow_before_ = false;
  int64_t delta_ = 0;
  std::set<PatchPosition> patches_;
  int32_t sp_skip_ = -1;
  Visited directories_;
  Visited type_l_tables_;
  Visited type_m_tables_;
};

}  // namespace vorx
