/*
 * Brings a disc burn to its end: the video files' placement is checked, the extra data files
 * follow the video, then the file system is written in front of it, with the video manager and
 * closing UDF anchors after that, and the disc is closed. Each writer sets write_position_ before
 * it starts, and the cached writes move it on from there. WriteFileSystem leaves volume_end_ and
 * anchor_ behind for WriteClosingAnchors, so that order is fixed. Fail stores state_ and throws,
 * and Release reads that state to decide what to flush and report. Run wraps all of this in one
 * call, from Start through the delivery of the video files to Finish.
 */
#include <algorithm>
#include <utility>

#include "burn/burn_at_once/burn_at_once_recorder.h"
#include "burn/burn_at_once/data_pipes.h"
#include "burn/burn_at_once/recorder_texts.h"
#include "burn/burn_at_once/video_file_names.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/locking/drive_locker.h"
#include "core/versions/medium_masks.h"
#include "formats/iso9660/volume_descriptor.h"
#include "formats/udf/descriptor_tag.h"
#include "platform/file_system.h"
#include "platform/format.h"
#include "vorx/file_system.h"

namespace vorx::burn_at_once {
namespace {

using namespace FileSystemContent;

constexpr uint32_t kFileSystemReadBlocks = 160;
constexpr uint32_t kRunReadBlocks = 32;
constexpr uint32_t kGeneratorFlags = 0x14C;
constexpr uint32_t kFileSystemFlags = VORX_ISO_ISO9660 | VORX_ISO_UDF | VORX_ISO_UDF_FOR_DVD_VIDEO;
constexpr uint32_t kEstimateRecordSize = 156;

// The block range is half open: a file that ends at 500 and one that starts at 500 do not overlap.
struct LayoutRecord {
  std::u16string name;
  int64_t start = 0;
  int64_t end = 0;  // the first block after the file
};

}  // namespace

// Apart from a burn that had already failed, errors thrown before the Release below leave the
// releasing to the catcher, as in Run.
void BurnAtOnceRecorder::Finish() {
  if (state_ == RecorderState::Failed) {
    Release();
    throw BurnAtOnceError{Failure::General};  // the disc was given up before
  }
  CheckAbort();
  if (current_) CloseFile();
  CheckLayout();
  // A failed data file does not cost the video its disc: the failure is kept here, the disc is
  // completed, and the error is thrown at the very end.
  std::optional<Failure> data_files_failure;
  try {
    WriteDataFiles();
  } catch (const BurnAtOnceError& error) {
    // Replaces the state that Fail stored, Failed or Aborted, so that Release reports a burn done
    // with errors.
    state_ = RecorderState::DataFilesFailed;
    data_files_failure = error.failure;
  }
  WriteOutCache();
  ReportPercent(0);
  SetPhase(BurnPhase::WritingFileSystem);
  // The basis for the percentages. The IFO blocks count twice because the BUP takes the same room:
  // 1000 file system blocks, 10 IFO blocks and 100 VOB blocks make 1120. The max calls below keep
  // a total of 0 from becoming a divisor.
  uint64_t total = file_system_blocks_;
  if (fragment_reservation_) total += 2 * uint64_t{vmg_ifo_blocks_} + video_ts_vob_blocks_;
  const uint64_t written = WriteFileSystem(std::max<uint64_t>(total, 1));
  if (fragment_reservation_) WriteVideoManager(written, std::max<uint64_t>(total, 1));
  WriteClosingAnchors();
  if (CloseDisc() != 0) {
    Fail(RecorderState::Failed, Failure::Write, u"Failed to close the disc",
         BurnPhase::DiscCompletionFailed);
  }
  // With the writer flushed and dropped here, Release finds none and does not write out the cache
  // again.
  FlushBlockWriter();
  block_writer_.reset();
  SetPhase(BurnPhase::DiscCompleted);
  Release();
  // The disc is closed; that a data file is missing on it is still a failure.
  if (data_files_failure) {
    // An abort stays recognisable as one; other failures reach the caller as Write. When Run
    // catches this, its own Release returns at once.
    throw BurnAtOnceError{*data_files_failure == Failure::Aborted ? Failure::Aborted
                                                                  : Failure::Write};
  }
}

// Files that overlap would have overwritten each other's blocks.
void BurnAtOnceRecorder::CheckLayout() {
  std::vector<LayoutRecord> records;
  for (FileEntry* file : video_files_) {
    // Files without a place and empty files occupy no blocks, so they cannot overlap anything.
    if (!placed_.contains(ItemKey(*file)) || file->GetSize() == 0) continue;
    const int64_t start = file->GetStartBlock();
    records.push_back(
        {file->GetName(), start, start + static_cast<int64_t>(BlocksFor(file->GetSize()))});
  }
  if (records.empty()) Log(u"No files in VIDEO_TS folder!");
  // Once sorted by start, comparing neighbours is enough: if two files overlap at all, the first
  // also overlaps its direct successor. Ranges 100-250 and 200-300 fail because 250 > 200.
  std::ranges::sort(records, {}, &LayoutRecord::start);
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i - 1].end > records[i].start) {
      Fail(
          RecorderState::Failed, Failure::General,
          FormatStringW(u"The end sector location of '%s' is bigger than the start sector of '%s'!",
                        records[i - 1].name, records[i].name),
          BurnPhase::DiscCompletionFailed);
    }
  }
}

// A missing root container is a failure even when there is no extra content to write.
void BurnAtOnceRecorder::WriteDataFiles() {
  IDirectoryContainer* root = working_copy_ ? working_copy_->GetRootContainer() : nullptr;
  if (!root) Fail(RecorderState::Failed, Failure::General, u"No filesystem container?");
  if (!extra_content_) return;
  ReportPercent(0);
  SetPhase(BurnPhase::WritingDataFiles);
  // Starts behind everything written so far, on an ECC block boundary. With ECC blocks of 16
  // sectors, an end at 1001 gives 1008.
  write_position_ = static_cast<int64_t>(RoundUpToEccBlock(written_end_));
  int32_t next_writable = 0;
  // Image recorders and rewritable discs keep the computed position. Otherwise the drive's next
  // writable address may move it forward, but the max keeps it from going back into written
  // blocks.
  if (!is_image_recorder_ &&
      !(driver_.GetProperty(DriveProperty::DiscFlags) & disc_flag::kRewritable) &&
      driver_.GetNextWritableAddress(TRM_DATA_MODE1, AddressMethod::TrackAtOnce, next_writable) ==
          DriveError::Ok) {
    write_position_ = std::max<int64_t>(write_position_, next_writable);
  }
  Log(FormatStringW(u"Writing data files at sector %I64i", write_position_));
  // Blocks copied so far, shared by reference through the recursion so that progress runs on
  // across folders.
  uint64_t counter = 0;
  try {
    WriteExtraFiles(*root, counter);
  } catch (const BurnAtOnceError& error) {
    // An abort also ends up in the write phase here, since just Source is told apart. The rethrow
    // hands the failure to Finish.
    SetPhase(error.failure == Failure::Source ? BurnPhase::DataFileReadFailed
                                              : BurnPhase::DataFileWriteFailed);
    throw;
  }
  WriteOutCache();
  SetPhase(BurnPhase::DataFilesWritten);
}

// Walks the tree depth first. The first file that fails ends the whole walk, because the exception
// passes through each level.
void BurnAtOnceRecorder::WriteExtraFiles(IDirectoryContainer& folder, uint64_t& counter) {
  for (uint32_t index = 0; index < folder.GetEntryCount(); ++index) {
    IDirectoryEntry2* entry = folder.GetEntry(index);
    if (!entry || !entry->GetName())
      Fail(RecorderState::Failed, Failure::General, u"internal error");
    if (entry->GetDirectory()) {
      if (IDirectoryContainer* below = folder.FindDirectory(entry->GetName())) {
        WriteExtraFiles(*below, counter);
      }
      continue;
    }
    CheckAbort();
    FileEntry* file = folder.GetFileEntry(index);
    // Video files are in the same tree but were placed earlier, so they are recognised by their
    // key and not copied a second time.
    const bool is_video = std::ranges::any_of(
        video_files_, [&](FileEntry* video) { return ItemKey(*video) == ItemKey(*entry); });
    if (!file || is_video) continue;
    const char16_t* path = file->GetSourcePath();
    const std::u16string_view source = path ? path : u"";
    try {
      // The percentage at which this file starts: 300 of 1200 blocks done gives 25. An
      // extra_blocks_ of 0 gives 0 instead of a division by zero.
      const uint64_t base = extra_blocks_ > 0 ? counter * 100 / extra_blocks_ : 0;
      counter += CopyFileToDisc(*file, source, base, extra_blocks_);
    } catch (const BurnAtOnceError& error) {
      // Adds an error entry naming the file for write and read failures. An abort passes through
      // without one.
      if (error.failure == Failure::Write) {
        Log(FormatStringW(u"Error writing file %s (%s)", file->GetName(), source));
        ERRAdd(CTextError(LoadText(ApiText::DataFileNotWritten, file->GetName()), kRecorderSource,
                          __LINE__, /*detail_only=*/false));
      } else if (error.failure == Failure::Source) {
        ERRAdd(CTextError(LoadText(ApiText::DataFileNotRead, file->GetName()), kRecorderSource,
                          __LINE__, /*detail_only=*/false));
      }
      throw;
    }
  }
}

// Returns the number of blocks written from start_fragment_ on, which WriteVideoManager needs to
// find where the file system stopped. The total serves the percentages alone.
uint64_t BurnAtOnceRecorder::WriteFileSystem(uint64_t total) {
  // The image is built from a copy of the tree that drops entries whose key is not in placed_, so
  // it does not list items without a recorded place on the disc.
  ContentCopy copy = MakeContentCopy(*working_copy_, {.mode = CopyMode::FileSystemWriting,
                                                      .split_large_vobs = false,
                                                      .leave_out = [this](IDirectoryEntry& entry) {
                                                        return !placed_.contains(ItemKey(entry));
                                                      }});
  if (!copy || !block_writer_) {
    Fail(RecorderState::Failed, Failure::General, u"Internal error",
         BurnPhase::DiscCompletionFailed);
  }
  TRACK_BUILD_OPTIONS options{};
  options.reserved = kEstimateRecordSize;
  options.device = ToHandle(&device_);
  options.mediumType = ConvertMediumTypeToAPI(medium_);
  options.generatorFlags = kGeneratorFlags;
  options.container = static_cast<IFileSystemDescContainer*>(copy.get());
  options.containerFlags = kFileSystemFlags;
  uint64_t size = 0;
  const VorxPtr<IVorxFileSystemFileHandle> image(
      VorxCreateFileSystemReadHandle(nullptr, &options, &size));
  if (!image) {
    Fail(RecorderState::Failed, Failure::General, u"Internal Error",
         BurnPhase::DiscCompletionFailed);
  }
  // The generator reports bytes, while room, position and progress are counted in blocks. The
  // check comes before the first write, so an image that is too large overwrites nothing.
  const uint64_t blocks = size / kBlockSize;
  // It must not reach the video manager's files behind it.
  if (blocks > static_cast<uint64_t>(video_base_ - start_fragment_)) {
    Fail(RecorderState::Failed, Failure::General,
         FormatStringW(u"The file system of %I64i sectors is larger than its room of %I64i",
                       static_cast<int64_t>(blocks), video_base_ - start_fragment_),
         BurnPhase::DiscCompletionFailed);
  }
  Log(FormatStringW(u"Writing filesystem of size %I64i at sector %I64i", static_cast<int64_t>(size),
                    start_fragment_));
  // Goes back in front of the video; the files written before had moved the position far behind
  // this.
  write_position_ = start_fragment_;
  std::vector<uint8_t> buffer(uint64_t{kFileSystemReadBlocks} * kBlockSize);
  uint64_t done = 0;
  while (done < blocks) {
    // The last piece may be smaller: 400 blocks are read as 160, 160 and 80.
    const uint64_t piece = std::min<uint64_t>(blocks - done, kFileSystemReadBlocks);
    const int64_t read = image->Read(buffer.data(), piece * kBlockSize);
    // A short read is fine as long as it ends on a block boundary, since the loop goes on from
    // there. A read of nothing has to fail, or the loop would not end.
    if (read <= 0 || read % kBlockSize != 0) {
      Log(FormatStringW(u"Failed to read filesystem data.\nWrote %I64i of %I64i sectors.",
                        static_cast<int64_t>(done), static_cast<int64_t>(blocks)));
      Fail(RecorderState::Failed, Failure::General, {}, BurnPhase::DiscCompletionFailed);
    }
    uint64_t written = 0;
    const uint64_t count = static_cast<uint64_t>(read) / kBlockSize;
    if (WriteSectorsCached(buffer.data(), count, written) != 0 || written < count) {
      Log(FormatStringW(u"Failed to write filesystem data.\nWrote %I64i of %I64i sectors.",
                        static_cast<int64_t>(done + written), static_cast<int64_t>(blocks)));
      Fail(RecorderState::Failed, Failure::Write, {}, BurnPhase::DiscCompletionFailed);
    }
    // Must run before done is raised, because done is still the number of the buffer's first
    // block.
    KeepVolumeEnd(buffer.data(), done, count);
    done += count;
    ReportPercent(done * 100 / total);
  }
  return blocks;
}

// Picks two blocks out of the passing image without reading the disc back. Block numbers count
// from the start of the file system, and first is the number of the block at the front of the
// buffer.
void BurnAtOnceRecorder::KeepVolumeEnd(const uint8_t* blocks, uint64_t first, uint64_t count) {
  const auto block = [&](uint64_t number) {
    return ByteView(blocks + (number - first) * kBlockSize, kBlockSize);
  };
  // Each block is looked for in whichever piece holds it. With full pieces of 160 blocks, anchor
  // block 256 is at index 96 of the second piece.
  const uint64_t descriptor = iso9660::kSystemAreaBlocks;
  if (first <= descriptor && descriptor < first + count) {
    if (const auto primary = iso9660::VolumeDescriptor::Parse(block(descriptor))) {
      // The descriptor holds a length, so adding the start gives the disc address just behind the
      // volume.
      volume_end_ = start_fragment_ + primary->volume_blocks;
    }
  }
  if (first <= kUdfAnchorBlock && kUdfAnchorBlock < first + count) {
    const ByteView anchor = block(kUdfAnchorBlock);
    // Without the anchor's tag identifier nothing is kept, and WriteClosingAnchors then has
    // nothing to repeat.
    if (ReadUdfTag(anchor).identifier == kUdfAnchorIdentifier) {
      anchor_.assign(anchor.data(), anchor.data() + anchor.size());
    }
  }
}

// The file system lies before the files, and its volume ends behind them, where UDF repeats its
// anchor at N - 256 and N, the last block. Those lie behind the last file, so the generator leaves
// them out and they are written here, once everything else is on the disc.
void BurnAtOnceRecorder::WriteClosingAnchors() {
  if (anchor_.empty() || volume_end_ == 0) return;
  // With a start of 0 and a volume of 10000 blocks, last is 9999 and the first anchor goes to
  // 9743.
  const int64_t last = volume_end_ - 1;
  const int64_t first_anchor = last - kUdfAnchorBlock;
  write_position_ = static_cast<int64_t>(RoundUpToEccBlock(written_end_));
  if (write_position_ > first_anchor) {
    Fail(RecorderState::Failed, Failure::General, u"The file system's volume ends before the files",
         BurnPhase::DiscCompletionFailed);
  }
  // Zeros fill the way to each anchor so that recording has no gap. After the first anchor the
  // position is one block further, which leaves 255 blocks to fill before the second.
  for (const int64_t at : {first_anchor, last}) {
    uint64_t written = 0;
    if (WriteZeros(static_cast<uint64_t>(at - write_position_), written) != 0) {
      Fail(RecorderState::Failed, Failure::Write, {}, BurnPhase::DiscCompletionFailed);
    }
    std::vector<uint8_t> anchor = anchor_;
    UdfTagFields tag = ReadUdfTag(anchor);
    // A UDF tag states the block it lies in, counted from the start of the volume, so each copy
    // needs its own location and the kept anchor cannot be written unchanged.
    tag.location = static_cast<uint32_t>(at - start_fragment_);
    WriteUdfTag(std::span(anchor).first(kUdfAnchorSize), tag);
    if (WriteSectorsCached(anchor.data(), 1, written) != 0 || written < 1) {
      Fail(RecorderState::Failed, Failure::Write, u"Failed to write the closing UDF anchor",
           BurnPhase::DiscCompletionFailed);
    }
  }
}

// The room of the video manager's files is in the start fragment, which is written in order.
void BurnAtOnceRecorder::WriteVideoManager(uint64_t written, uint64_t total) {
  // Continues right behind the file system. If that ended at block 900 and video_base_ is 1000,
  // 100 zero blocks are written first.
  write_position_ = start_fragment_ + static_cast<int64_t>(written);
  if (write_position_ < video_base_) {
    const uint64_t gap = static_cast<uint64_t>(video_base_ - write_position_);
    Log(FormatStringW(u"Padding reserved area with %I64i sectors", static_cast<int64_t>(gap)));
    uint64_t padded = 0;
    if (WriteZeros(gap, padded) != 0) {
      Log(FormatStringW(u"Padding reserved area failed. Written sectors: %I64i",
                        static_cast<int64_t>(padded)));
      Fail(RecorderState::Failed, Failure::Write, {}, BurnPhase::DiscCompletionFailed);
    }
    written += padded;
    ReportPercent(written * 100 / total);
  }
  if (!vmg_buffer_) {
    Fail(RecorderState::Failed, Failure::General, u"VIDEO_TS.IFO was not delivered",
         BurnPhase::DiscCompletionFailed);
  }
  write_position_ = video_base_;
  // The order IFO, VOB, BUP follows the rising addresses of the fragment.
  WriteMemoryBlocks(u"VIDEO_TS.IFO", written, total);
  FileEntry* menu = FindVideoFile(u"VIDEO_TS.VOB");
  if (menu && video_ts_vob_buffer_) {
    write_position_ = menu->GetStartBlock();
    Log(FormatStringW(u"Writing VIDEO_TS.VOB at sector %I64i", write_position_));
    CopyFileToDisc(*menu, video_ts_vob_buffer_->GetFileName(), written * 100 / total, total);
  }
  written += video_ts_vob_blocks_;
  // The backup's place is computed from the reserved sizes: base 1000, 10 IFO blocks and 100 VOB
  // blocks put it at 1110.
  write_position_ = video_base_ + vmg_ifo_blocks_ + video_ts_vob_blocks_;
  WriteMemoryBlocks(u"VIDEO_TS.BUP", written, total);
}

// The whole room, so that what follows it on the disc continues the recording.
void BurnAtOnceRecorder::WriteMemoryBlocks(std::u16string_view name, uint64_t& written,
                                           uint64_t total) {
  // The name is used for the log alone; both calls write the same vmg_buffer_, which makes the BUP
  // a copy of the IFO. The caller has to set write_position_ and make sure the buffer exists.
  Log(FormatStringW(u"Writing %s at sector %I64i", name, write_position_));
  current_ = nullptr;
  uint64_t done = 0;
  if (WriteSectorsCached(vmg_buffer_->GetData(), vmg_ifo_blocks_, done) != 0 ||
      done < vmg_ifo_blocks_) {
    Log(FormatStringW(u"Writing %s failed. Written sectors: %I64i", name,
                      static_cast<int64_t>(done)));
    Fail(RecorderState::Failed, Failure::Write, {}, BurnPhase::DiscCompletionFailed);
  }
  written += done;
  ReportPercent(written * 100 / total);
}

// Returns 0 on success. The cache goes out first, because blocks still held in it could not follow
// once the session is closed.
int32_t BurnAtOnceRecorder::CloseDisc() {
  WriteOutCache();
  IVorxBAExtFragmentReservation* fragments = FragmentExtension();
  if (fragment_reservation_ && fragments) {
    // The start fragment is released and the writer flushed before the session and its fragments
    // are closed; an error in releasing it skips the closing.
    if (const int32_t error = ReleaseFragment(start_fragment_); error != 0) return error;
    FlushBlockWriter();
    return static_cast<int32_t>(fragments->CloseSessionAndFragments(VorxCloseMode::DiscPadded));
  }
  auto* session = static_cast<IVorxBAExtSessionControl*>(
      block_writer_->FindExtension(VorxFSBlockAccessExtensionsType::SessionControl));
  // A block writer without session control has no session to close, which counts as success.
  return session ? static_cast<int32_t>(session->CloseSession(VorxCloseMode::DiscPadded)) : 0;
}

// Runs its body once however often it is called, so Finish and Run can both call it. The steps are
// wrapped in attempts, so that an exception in one does not keep the later ones from running or
// leave this noexcept method.
void BurnAtOnceRecorder::Release() noexcept {
  if (std::exchange(released_, true)) return;
  const auto attempt = [](auto&& step) {
    try {
      step();
    } catch (...) {
    }
  };
  if (state_ == RecorderState::Failed) attempt([&] { LogDiscInfo(); });
  if (block_writer_) {
    // After a failed burn the cached blocks are dropped rather than sent to the disc.
    if (state_ != RecorderState::Failed) attempt([&] { WriteOutCache(); });
    block_writer_.reset();
  }
  cache_.reset();
  buffer_file_ = nullptr;
  memory_target_ = nullptr;
  attempt([&] {
    video_ts_vob_buffer_.reset();
    DeleteBufferFiles();
  });
  attempt([&] {
    int32_t abilities = 0;
    if (saved_book_type_ &&
        driver_.QueryProperty(DriveProperty::BookTypeAbilities, &abilities) == DriveError::Ok &&
        abilities != 255)
      driver_.SetProperty(DriveProperty::BookTypeMode, *saved_book_type_);
    saved_book_type_.reset();
    // The break was for this disc only.
    if (layer_break_set_) driver_.SetProperty(DriveProperty::VideoLayerBreak, 0);
    if (drive_locked_) LockDrive(false);
    if (is_image_recorder_) {
      VorxInitImageRecorder(ToHandle(&device_), nullptr, 0, 0);
      RemoveUnwrittenImage();
    } else if (options_.eject_at_end &&
               !(GetVorxAPI().GetDriveLocker().GetLockFlags(driver_) & lock_flag::kDrive)) {
      driver_.Eject(/*immediate=*/false);
    }
  });
  vmg_buffer_.reset();
  attempt([&] {
    // The final phase is reported after the resources are given back. An aborted burn gets none
    // here; CheckAbort has already reported Cancelled if Run was used.
    switch (state_) {
      case RecorderState::Running:
        SetPhase(is_image_recorder_ ? BurnPhase::ImageWriteDone : BurnPhase::WriteDone);
        break;
      case RecorderState::Failed:
        SetPhase(is_image_recorder_ ? BurnPhase::ImageWriteFailed : BurnPhase::WriteFailed);
        break;
      case RecorderState::DataFilesFailed: SetPhase(BurnPhase::WriteDoneWithErrors); break;
      default: break;
    }
  });
}

// Attaching the image made its file; a burn that ended before the disc was closed leaves it empty.
void BurnAtOnceRecorder::RemoveUnwrittenImage() {
  // Just an empty regular file is deleted. An image with data in it, a link or a device stays
  // untouched.
  platform::FileFacts facts;
  if (!image_path_.empty() && platform::QueryFile(image_path_, &facts) == platform::kSuccess &&
      facts.is_regular() && !facts.is_link && facts.size == 0)
    platform::RemoveFile(image_path_);
}

void BurnAtOnceRecorder::Run() {
  try {
    // Set before Start so that an abort at any later check is reported as Cancelled.
    one_call_ = true;
    Start();
    if (video_files_.empty())
      Fail(RecorderState::Failed, Failure::General, u"No video files found?");
    std::vector<uint8_t> buffer(uint64_t{kRunReadBlocks} * kBlockSize);
    // The loop runs over its own copy, so a change to video_files_ during delivery cannot
    // invalidate it.
    const std::vector<FileEntry*> files = video_files_;
    for (FileEntry* file : files) {
      if (!file) Fail(RecorderState::Failed, Failure::General, u"unexpected empty entry");
      // The parts of a large VOB follow from its source on their own.
      if (std::ranges::count(continuations_, file->GetName()) > 0 ||
          opened_.contains(file->GetName()))
        continue;
      DeliverVideoFile(*file, buffer);
    }
    Finish();
  } catch (const BurnAtOnceError&) {
    Release();
    throw;
  } catch (...) {
    Log(u"unexpected exception");
    // Has to precede Release, which would otherwise take a Running burn for a finished one, flush
    // its cache and report WriteDone.
    state_ = RecorderState::Failed;
    Release();
    throw BurnAtOnceError{Failure::General};
  }
}

// A source path takes precedence over a producer. The file is opened on the disc first because the
// producer's pipe is given its address.
void BurnAtOnceRecorder::DeliverVideoFile(FileEntry& file, std::vector<uint8_t>& buffer) {
  const std::u16string name = file.GetName();
  const char16_t* path = file.GetSourcePath();
  const uint32_t address = OpenFile(name);
  std::unique_ptr<DataPipe> pipe;
  if (path && *path) {
    pipe = OpenFilePipe(path);
    if (!pipe) {
      Fail(RecorderState::Failed, Failure::Source,
           FormatStringW(u"Failed to open file %s for reading", path));
    }
  } else if (IFileProducer* producer = file.GetProducer()) {
    pipe = OpenProducerPipe(*producer, address, fifo_);
  } else {
    Fail(RecorderState::Failed, Failure::Source, u"Unable to get file producer");
  }
  // Bytes gathered but not yet written. Short reads collect until they make whole blocks: with
  // blocks of 2048 bytes, reads of 3000 and 1096 are written together as two.
  uint32_t filled = 0;
  while (!pipe->IsDone()) {
    uint32_t received = 0;
    if (!pipe->Read(buffer.data() + filled, static_cast<uint32_t>(buffer.size()) - filled,
                    received)) {
      Fail(RecorderState::Failed, Failure::Source, FormatStringW(u"Failed to read %s", name));
    }
    filled += received;
    if (filled == 0 || (filled % kBlockSize != 0 && !pipe->IsDone())) continue;
    // Rounds up just for the file's tail: 5000 final bytes become 6144, with 1144 zeros behind
    // them. The buffer is a whole number of blocks, so the padding stays inside it.
    const auto whole = static_cast<uint32_t>(BlocksFor(filled) * kBlockSize);
    std::fill(buffer.begin() + filled, buffer.begin() + whole, uint8_t{0});
    if (WriteToFile(buffer.data(), whole) < whole) {
      Fail(RecorderState::Failed, Failure::Write, u"Failed to write all data");
    }
    filled = 0;
  }
  CloseFile();
}

// Without a progress object nothing can ask for an abort. Idle comes first, so a request that
// arrives during it is seen at once.
void BurnAtOnceRecorder::CheckAbort() {
  if (!progress_) return;
  progress_->Idle();
  if (!progress_->IsAborted()) return;
  if (one_call_) SetPhase(BurnPhase::Cancelled);
  Fail(RecorderState::Aborted, Failure::Aborted, u"Aborted by user");
}

// Does not return, and callers rely on that when they use a pointer right after testing it. The
// state is stored before the throw so that the handlers and Release see it.
void BurnAtOnceRecorder::Fail(RecorderState state, Failure failure, std::u16string_view message,
                              std::optional<BurnPhase> phase) {
  state_ = state;
  if (!message.empty()) Log(message);
  if (phase) SetPhase(*phase);
  throw BurnAtOnceError{failure};
}

void BurnAtOnceRecorder::SetPhase(BurnPhase phase) {
  if (progress_) progress_->SetPhase(phase);
}

// The cap matters because totals are worked out beforehand: 1100 blocks written against a total of
// 1000 would give 110.
void BurnAtOnceRecorder::ReportPercent(uint64_t percent) {
  if (progress_)
    progress_->SetProgress(static_cast<uint32_t>(std::min<uint64_t>(percent, 100)), 100);
}

void BurnAtOnceRecorder::PassLogEntries() {
  if (progress_) progress_->FlushNewErrors();
}

}  // namespace vorx::burn_at_once
