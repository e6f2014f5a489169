// Writes a DVD-Video straight to a disc while its files are still being made: the caller describes
// the disc in advance and then hands over one file after the other. Each file's place is fixed
// when it is opened, so that the caller can write the addresses into the IFO files it delivers
// later. What cannot go to its place yet waits in memory (the video manager's IFO and BUP), in
// temporary files (VIDEO_TS.VOB on a DVD+R, and title sets beyond the seventh there), or goes to
// the place of its twin (a title set's IFO is written where its BUP belongs, and the reverse).
// On a DVD+R the parts written out of order lie in reserved fragments. The file system and the
// video manager come last, into the room kept for them at the start of the disc.
//
// One thread uses the object. Every failure throws BurnAtOnceError after setting the state; the
// owner then calls Release(), which gives the drive back and never throws.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "burn/burn_at_once/content_copies.h"
#include "burn/burn_at_once/sector_cache.h"
#include "contracts/progress.h"
#include "core/devices/recorder_info.h"
#include "foundation/files/disk_file.h"
#include "platform/text_case.h"
#include "support/threads/fifo_buffer.h"
#include "vorx/block_access_extensions.h"
#include "vorx/devices.h"
#include "vorx/helpers.h"

namespace vorx::burn_at_once {

// What the exported functions turn into their results.
enum class Failure : int32_t { General = 1, Source = 2, Write = 3, Aborted = 4 };

struct BurnAtOnceError {
  Failure failure;
};

enum class RecorderState : int32_t {
  Running = 0,  // or done
  DataFilesFailed = 1,
  Failed = 2,
  Aborted = 3,
  DriveInUse = 4,
};

struct RecorderOptions {
  std::u16string buffer_folder;  // empty for the system's temporary folder
  int32_t speed = 0;             // KB/s, as resolved for the call
  bool eject_at_end = true;
  std::optional<int32_t> book_type;  // for DriveProperty::BookTypeMode
};

class BurnAtOnceRecorder {
 public:
  using Container = FileSystemContent::IFileSystemDescContainer;

  // The recorder owns the progress, which may be null. Throws when the content has no VIDEO_TS.
  BurnAtOnceRecorder(CRecorderInfo& device, Container& content, std::unique_ptr<CProgress> progress,
                     RecorderOptions options);
  ~BurnAtOnceRecorder();
  BurnAtOnceRecorder(const BurnAtOnceRecorder&) = delete;
  BurnAtOnceRecorder& operator=(const BurnAtOnceRecorder&) = delete;

  // Prepares the drive, waits for a disc and lays it out.
  void Start();
  // The file's first block relative to VIDEO_TS.IFO. Closes the file that is open first.
  uint32_t OpenFile(std::u16string_view name);
  // Answers the bytes taken; a VOB that overflows goes on in the next name.
  uint32_t WriteToFile(const void* data, uint32_t size);
  void CloseFile();
  // Writes the data files, the file system and the video manager, closes the disc and releases.
  // A data file that fails leaves a closed disc and throws afterwards.
  void Finish();
  // Start(), every video file from its source, Finish().
  void Run();
  // Gives back the drive, the temporary files and the memory. Never throws.
  void Release() noexcept;

  void SetState(RecorderState state) { state_ = state; }
  RecorderState state() const { return state_; }

 private:
  using FileEntry = FileSystemContent::IDirectoryEntryContainer2;
  struct BufferedFile {
    std::u16string name;
    std::unique_ptr<DiskFile> file;  // removes itself
  };

  // Start.
  void CollectVideoFiles();
  void CountExtraBlocks();
  void CheckVmgFiles();
  uint32_t EstimateTotalSize();
  uint32_t EstimateFileSystemSize();
  uint32_t Estimate(FileSystemContent::IFileSystemDescContainer& copy, DISC_MEDIA_TYPE medium,
                    VORX_DEVICE_HANDLE target);
  void RequestDisc(DISC_MEDIA_TYPE mask);
  void ChooseImageFile();
  void ComputeLayerBreakWindow();
  void ApplyBookType();
  void ChooseWriteSpeed();
  void ChooseBufferedTitleSets();
  void EnsureBufferSpace(uint64_t required);
  void SetLayerBreak();
  bool LockDrive(bool on);

  // Files.
  FileEntry* FindVideoFile(std::u16string_view name);
  FileEntry* AddVideoFile(std::u16string_view name);
  FileEntry* FindOrAddVideoFile(std::u16string_view name);
  int64_t OpenVideoTsVob();
  void ReserveStartSegment();
  int64_t OpenVob(std::u16string_view name);
  int64_t OpenIfo(std::u16string_view name);
  int64_t OpenBup(std::u16string_view name);
  void RequireTitleSetFile(std::u16string_view name);
  uint32_t IfoBlocksForFile(std::u16string_view name);
  int32_t ReserveFragment(uint64_t length, int64_t& start, uint64_t& reserved);
  int32_t ReleaseFragment(int64_t address);
  std::unique_ptr<DiskFile> CreateBufferFile(std::u16string_view name);
  void StartBuffering(std::u16string_view name, bool at_front);
  uint32_t WriteFileData(const uint8_t* data, uint32_t size);
  void WriteBufferedTitleSet();
  void DeleteBufferFiles();
  uint64_t CopyFileToDisc(FileEntry& entry, std::u16string_view source_path, uint64_t base,
                          uint64_t total);

  // Finish.
  void CheckLayout();
  void WriteDataFiles();
  void WriteExtraFiles(FileSystemContent::IDirectoryContainer& folder, uint64_t& counter);
  uint64_t WriteFileSystem(uint64_t total);
  void WriteVideoManager(uint64_t written, uint64_t total);
  void KeepVolumeEnd(const uint8_t* blocks, uint64_t first, uint64_t count);
  void WriteClosingAnchors();
  void WriteMemoryBlocks(std::u16string_view name, uint64_t& written, uint64_t total);
  int32_t CloseDisc();
  void DeliverVideoFile(FileEntry& entry, std::vector<uint8_t>& buffer);
  void RemoveUnwrittenImage();

  // Sector writing.
  void FlushSectorCache();
  void FlushBlockWriter();
  void WriteOutCache();
  int32_t WriteSectorsCached(const uint8_t* data, uint64_t count, uint64_t& written);
  int32_t WriteZeros(uint64_t count, uint64_t& written);
  int32_t WriteSectors(const uint8_t* data, int64_t address, uint64_t count, uint64_t& written);
  int32_t FillGap();
  void CheckLayerBreakTrigger(int64_t start, uint64_t count);
  void LogDiscInfo();
  IVorxBAExtFragmentReservation* FragmentExtension();

  // Reports.
  void CheckAbort();
  [[noreturn]] void Fail(RecorderState state, Failure failure, std::u16string_view message = {},
                         std::optional<BurnPhase> phase = std::nullopt);
  void SetPhase(BurnPhase phase);
  void ReportPercent(uint64_t percent);
  void PassLogEntries();

  CRecorderInfo& device_;
  CDRDriver& driver_;
  const bool is_image_recorder_;
  std::unique_ptr<CProgress> progress_;
  RecorderOptions options_;
  bool one_call_ = false;
  ContentCopy working_copy_;
  FileSystemContent::IDirectoryContainer* video_ts_ = nullptr;  // of the working copy
  std::vector<FileEntry*> video_files_;
  std::set<const void*> placed_;  // ItemKey()s of the files on the disc: the file system's
  std::vector<std::u16string> continuations_;  // VOB parts that no source delivers
  FileEntry* current_ = nullptr;
  bool extra_content_ = false;
  DiskFile* buffer_file_ = nullptr;  // receives the current file
  VorxPtr<IVorxFileSystemBlockAccess> block_writer_;
  std::unique_ptr<SectorCache> cache_;
  bool fragment_reservation_ = false;
  bool zero_fill_gaps_ = false;
  MemoryBuffer* memory_target_ = nullptr;
  int64_t written_end_ = 0;
  uint32_t file_system_blocks_ = 0;
  uint32_t total_estimate_ = 0;
  int64_t start_fragment_ = 0;
  int64_t video_base_ = 0;
  uint32_t vmg_ifo_blocks_ = 0;
  std::unique_ptr<MemoryBuffer> vmg_buffer_;
  uint64_t extra_blocks_ = 0;
  uint64_t video_ts_vob_bytes_ = 0;
  uint32_t video_ts_vob_blocks_ = 0;
  std::unique_ptr<DiskFile> video_ts_vob_buffer_;
  uint32_t title_set_ifo_blocks_ = 0;
  int64_t title_set_start_ = 0;
  int32_t title_set_number_ = 0;  // of the title set that is open
  std::set<int32_t> ended_title_sets_;
  enum class TitleSetStage { Vobs, Ifo, Bup } title_set_stage_ = TitleSetStage::Vobs;
  int64_t ifo_data_start_ = 0;  // where the open title set's IFO data went, at the BUP's place
  int64_t file_start_ = 0;      // of the current file
  std::set<std::u16string, LessNoCase> opened_;  // names that the caller has opened
  int64_t write_position_ = 0;
  // Where the current file must end: the room of an IFO or BUP that is written in place. 0: none.
  int64_t room_end_ = 0;
  int64_t reserved_end_ = 0;
  bool video_ts_vob_open_ = false;
  bool video_manager_started_ = false;  // VIDEO_TS.IFO or VIDEO_TS.BUP was opened
  bool title_set_ends_ = false;
  bool start_segment_reserved_ = false;
  std::vector<int32_t> buffered_title_sets_;
  uint64_t buffer_threshold_ = 0;
  bool title_set_buffered_ = false;
  std::list<BufferedFile> buffered_files_;
  RecorderState state_ = RecorderState::Running;
  bool drive_locked_ = false;
  bool released_ = false;
  std::u16string image_path_;  // of the image file that the recorder attached
  std::optional<int32_t> saved_book_type_;
  DISC_MEDIA_TYPE medium_ = DISC_MEDIA_TYPE::NONE;
  uint32_t file_system_estimate_ = 0;
  int64_t window_first_ = 0;
  int64_t window_last_ = 0;
  int64_t layer_break_ = 0;
  std::set<int32_t> grown_title_sets_;
  bool layer_break_settled_ = false;
  bool layer_break_set_ = false;  // told to the drive
  // Of the file system written: the end of its volume, and its anchor, which it repeats there.
  int64_t volume_end_ = 0;
  std::vector<uint8_t> anchor_;
  CFIFOBuffer fifo_;
};

}  // namespace vorx::burn_at_once
