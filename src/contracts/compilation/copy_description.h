// What a disc copy and the copy engine module (kelcdcopy) know of each other. The copy compilation
// hands the engine a copy description; the engine analyses the source disc, answers the
// description's questions about it as its copy source, and has the description build one track
// item for each track of the source.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "contracts/compilation/compilation.h"
#include "contracts/compilation/layout_records.h"
#include "contracts/compilation/transfer_item.h"

namespace vorx {

// The words with which a caller tunes the reading of the source (the copy record's options). Words
// that are not named here are reserved: nothing reads them.
namespace copy_option {
inline constexpr size_t kCount = 14;
// Non-zero: a data block that cannot be read is written as zeros, with a warning; 0: it fails the
// copy.
inline constexpr size_t kIgnoreReadErrors = 1;
// Non-zero: the ISRC of each audio track and the disc's media catalogue number are copied.
inline constexpr size_t kCopyIsrcAndCatalogNumber = 2;
// Non-zero: the CD-TEXT of the lead-in is copied.
inline constexpr size_t kCopyCdText = 3;
// Non-zero: the pauses and index marks of the audio tracks are searched in the Q sub-channel and
// copied; 0: each audio track gets the standard pause and no index mark.
inline constexpr size_t kCopyIndexMarks = 5;
// How often a read that failed is tried again, block by block, before the block counts as
// unreadable.
inline constexpr size_t kReadRetries = 8;
// The longest time one read command of the source may take, in seconds.
inline constexpr size_t kReadTimeoutSeconds = 11;
// The most blocks that one read command asks for, in units of 16 blocks.
inline constexpr size_t kReadUnitsOf16Blocks = 12;
}  // namespace copy_option

using CopyOptions = std::array<uint32_t, copy_option::kCount>;

// The second record of the engine.
namespace copy_engine_record {
inline constexpr size_t kCount = 4;
// Non-zero: the results of analysing the source are added to the error list as a note.
inline constexpr size_t kReportAnalysis = 0;
// Words 1 to 3 are reserved.
}  // namespace copy_engine_record

using CopyEngineRecord = std::array<uint32_t, copy_engine_record::kCount>;

// The layouts that ClassifyTrackLayout() tells apart.
enum class CopyTrackLayout : int32_t {
  Standard = 0,       // written as it lies with a cue sheet, or track by track
  UnusualPauses = 1,  // audio pauses that differ from 2 seconds: only a cue sheet keeps them
  NeedsRaw = 2,       // a layout that only raw writing would keep: it is not copied
  NoTracks = 3,
};

// Why BuildItemsForSession() built nothing.
enum class CopyBuildResult : int32_t {
  Built = 0,
  MissingInput = 1,  // no record, or no cue record
  NoTrack = 2,       // the record's last track lies before its first
  NoMemory = 3,
  ListRefused = 4,
};

// Sessions of the source are numbered from 1; this number stands for all of them at once.
inline constexpr int32_t kAllSessions = 0;

// The engine's view of the source disc, which the description's items read. Blocks are absolute
// addresses of the source; every answer of 0 means success.
class CopySource {
 public:
  virtual ~CopySource() = default;

  // Where the item whose track begins at `first_block` is read from; -1 when nowhere.
  virtual int32_t QueryAddress(int32_t first_block) = 0;
  // `count` blocks of `block_size` bytes: 2048 for data, 2352 for audio samples.
  virtual int32_t ReadBlocks(void* buffer, int32_t first_block, uint32_t count,
                             uint32_t block_size) = 0;
  virtual const CTrackInfo* GetDiscInfo() = 0;
  virtual PFileLocation GetDriveLocation() = 0;
  virtual int32_t OpenTrack(int32_t track_index) = 0;
  virtual void CloseTrack(int32_t track_index) = 0;
  // Of a session, or of kAllSessions: the tracks in `record` and their indexes in `cue`, each
  // session's followed by a lead-out line.
  virtual int32_t GetDaoRecord(int32_t session, DaoInfoRecord& record) = 0;
  virtual int32_t GetCueRecords(int32_t session, std::vector<DaoLayoutInfo>& cue) = 0;
  virtual int32_t GetSessionNumber(int32_t track_index) = 0;
  // Of the first track of a session, among all tracks of the disc from 0.
  virtual int32_t GetFirstTrackIndex(int32_t session) = 0;
};

// The copy description. Its items stay its own; they read through the copy source, which must
// outlive them.
class CCopyDescription : public CCompilation {
 public:
  virtual CopyBuildResult BuildItemsForSession(int32_t session) = 0;
  virtual CopyTrackLayout ClassifyTrackLayout() = 0;
  virtual CTransferItem* GetFirstTransferItem() = 0;

  // The burn's write-mode code: 0 for none, 32 for raw tracks with 96 bytes of sub-channel.
  virtual int32_t GetWriteMode() const = 0;
  virtual bool GetCloseDisc() const = 0;
  virtual void SetCopySource(CopySource* source) = 0;
  virtual CopySource* GetCopySource() const = 0;
  virtual const CopyOptions& GetReadOptions() const = 0;
  virtual const CopyEngineRecord& GetSecondEngineRecord() const = 0;
  virtual void SetEngineValue(int32_t value) = 0;
};

}  // namespace vorx
