/*
 * Gives files their places on the disc as they are opened, and routes their bytes to the sector
 * cache, a memory buffer or a temporary file. OpenFile() picks the place by the kind of file,
 * WriteToFile() feeds the target chosen then, and CloseFile() completes a title set when its BUP
 * closes. They share `current_`, `write_position_` and the title set fields, so order matters:
 * VIDEO_TS.VOB first if there is one, then whole title sets, then the video manager's IFO and BUP.
 * CopyFileToDisc() is for bytes that are read back from a file or a producer.
 */
#include <algorithm>
#include <utility>

#include "burn/burn_at_once/burn_at_once_recorder.h"
#include "burn/burn_at_once/data_pipes.h"
#include "burn/burn_at_once/recorder_texts.h"
#include "burn/burn_at_once/video_file_names.h"
#include "foundation/files/buffered_file.h"
#include "foundation/files/temp_files.h"
#include "foundation/paths/path_syntax.h"
#include "platform/file_system.h"
#include "platform/format.h"
#include "platform/system_error.h"

namespace vorx::burn_at_once {
namespace {

using namespace FileSystemContent;

// Stands in an entry that the content did not list, until OpenFile() sets the size to 0 for the
// data that fills it.
constexpr uint64_t kUnknownSize = UINT64_MAX;
constexpr uint32_t kCopyBlocks = 128;
constexpr int32_t kMostBufferNames = 9999;
constexpr uint32_t kRoomForLayerBreak = 2 * kBlockSize;  // an IFO grows by two blocks for it

using BufferFile = TemporaryFile<CPortableWinPFile>;

bool Exists(std::u16string_view path) {
  platform::FileFacts facts;
  return platform::QueryFile(path, &facts) == platform::kSuccess;
}

}  // namespace

BurnAtOnceRecorder::FileEntry* BurnAtOnceRecorder::FindVideoFile(std::u16string_view name) {
  return video_ts_ ? video_ts_->FindFileEntry(std::u16string(name).c_str()) : nullptr;
}

// The entry has no producer, because its bytes are expected from the caller through WriteToFile().
BurnAtOnceRecorder::FileEntry* BurnAtOnceRecorder::AddVideoFile(std::u16string_view name) {
  FileEntry* added = video_ts_ ? video_ts_->AddProducedFile(std::u16string(name).c_str(), nullptr,
                                                            kUnknownSize, 0, 0)
                               : nullptr;
  if (added) video_files_.push_back(added);
  return added;
}

BurnAtOnceRecorder::FileEntry* BurnAtOnceRecorder::FindOrAddVideoFile(std::u16string_view name) {
  FileEntry* entry = FindVideoFile(name);
  if (!entry) entry = AddVideoFile(name);
  if (!entry) Fail(RecorderState::Failed, Failure::General, u"unable to find current item");
  return entry;
}

uint32_t BurnAtOnceRecorder::OpenFile(std::u16string_view name) {
  if (name.empty()) Fail(RecorderState::Failed, Failure::General, u"No file name given");
  // Closing a BUP here can write out a whole buffered title set, so opening the next file may take
  // long and may fail for the sake of the one before.
  if (current_) CloseFile();
  CheckAbort();
  if (state_ == RecorderState::Failed) Fail(RecorderState::Failed, Failure::General);
  // Names are compared without case. The names that WriteToFile() opens for an overflowing VOB are
  // entered too, so the caller cannot deliver a file of that name afterwards.
  if (!opened_.emplace(name).second) {
    Fail(RecorderState::Failed, Failure::General, FormatStringW(u"%s was delivered already", name));
  }
  current_ = FindOrAddVideoFile(name);
  int64_t relative = 0;
  if (EqualsNoCase(name, u"VIDEO_TS.VOB")) {
    relative = OpenVideoTsVob();
  } else {
    // The first file other than VIDEO_TS.VOB fixes the start of the disc: by now the size of
    // VIDEO_TS.VOB is known, or there is none.
    if (!start_segment_reserved_) ReserveStartSegment();
    switch (KindOf(name)) {
      case VideoFileKind::Vob: relative = OpenVob(name); break;
      case VideoFileKind::Ifo: relative = OpenIfo(name); break;
      case VideoFileKind::Bup: relative = OpenBup(name); break;
      case VideoFileKind::Other: break;
    }
  }
  // The calls above may have moved the position and replaced `current_` by its twin. Place, size
  // and the mark in `placed_` therefore go to the entry whose room is being filled, not to the one
  // that was named.
  file_start_ = write_position_;
  current_->SetStartBlock(static_cast<uint32_t>(write_position_));
  current_->SetSize(0);
  placed_.insert(ItemKey(*current_));
  if (!buffer_file_ && !memory_target_) {
    Log(FormatStringW(u"Writing %s at sector %I64i", current_->GetName(), write_position_));
  } else {
    Log(FormatStringW(u"Buffering %s", current_->GetName()));
  }
  // A result of 0 means that the file's address follows from the write position. For VIDEO_TS.IFO
  // that gives 0 again, as it lies at `video_base_` itself.
  if (relative == 0) relative = write_position_ - video_base_;
  CheckAbort();
  PassLogEntries();
  return static_cast<uint32_t>(relative);
}

// Must run before ReserveStartSegment(), which needs the final size of this file to lay out the
// start of the disc. With fragments the data waits in a temporary file, since the room for it is
// not reserved yet.
int64_t BurnAtOnceRecorder::OpenVideoTsVob() {
  if (start_segment_reserved_) {
    Fail(RecorderState::Failed, Failure::General,
         u"VIDEO_TS.VOB must come before every other file");
  }
  video_ts_vob_open_ = true;
  video_ts_vob_bytes_ = 0;
  write_position_ =
      static_cast<int64_t>(RoundUpToEccBlock(uint64_t{file_system_blocks_} + vmg_ifo_blocks_));
  if (fragment_reservation_) {
    Log(u"Buffering files started");
    video_ts_vob_buffer_ = CreateBufferFile(u"VIDEO_TS.VOB");
    buffer_file_ = video_ts_vob_buffer_.get();
  }
  // Given directly, because `video_base_` is not set until ReserveStartSegment() runs.
  return vmg_ifo_blocks_;
}

// Lays out file system, IFO, VIDEO_TS.VOB and BUP in that order. Without fragments, and with ECC
// blocks of 16 sectors, 256 blocks of file system, 16 of IFO and 32 of VOB give a length of 256 +
// 2 * 16 + 32 = 320. The video then starts at 256, the VOB at 272 and the BUP at 304, and the
// first title set can follow at 320.
void BurnAtOnceRecorder::ReserveStartSegment() {
  start_segment_reserved_ = true;
  if (layer_break_ > 0 || window_first_ > 0) AddStartSegmentNotice();
  FlushSectorCache();
  const uint64_t length =
      uint64_t{file_system_blocks_} + 2 * uint64_t{vmg_ifo_blocks_} + video_ts_vob_blocks_;
  uint64_t reserved = RoundUpToEccBlock(length);
  if (fragment_reservation_) {
    if (ReserveFragment(length, start_fragment_, reserved) != 0) {
      Log(u"Error reserving start segment");
      LogDiscInfo();
      Fail(RecorderState::Failed, Failure::Write, {}, BurnPhase::DiscWriteFailed);
    }
    Log(FormatStringW(u"Reserved start fragment at %I64i", start_fragment_));
  }
  write_position_ = static_cast<int64_t>(RoundUpToEccBlock(start_fragment_ + reserved));
  video_base_ = static_cast<int64_t>(RoundUpToEccBlock(start_fragment_ + file_system_blocks_));
  // What is recorded next goes behind the fragment, so the end of the written data starts out
  // there although the fragment itself is still empty.
  if (fragment_reservation_) written_end_ = write_position_;
  if (FileEntry* menu = FindVideoFile(u"VIDEO_TS.VOB")) {
    menu->SetStartBlock(static_cast<uint32_t>(video_base_ + vmg_ifo_blocks_));
  }
}

// Leaves one ECC block more than it asks the drive for. With 16-sector ECC blocks a length of 20
// reserves 32 blocks and answers 48; a fragment at 1008 then has `reserved_end_` at 1056, where
// the data behind it begins.
int32_t BurnAtOnceRecorder::ReserveFragment(uint64_t length, int64_t& start, uint64_t& reserved) {
  reserved = RoundUpToEccBlock(length) + kEccBlock;
  if (!block_writer_) return static_cast<int32_t>(FSResult::NotAvailable);
  WriteOutCache();
  IVorxBAExtFragmentReservation* fragments = FragmentExtension();
  // Without the extension this counts as success: `start` keeps its value, but `reserved` is
  // already set, so the caller leaves the same room.
  if (!fragments) return 0;
  FSResult result = FSResult::Ok;
  // Data went into the room behind the last fragment: that fragment is closed first.
  if (reserved_end_ > 0 && written_end_ > reserved_end_) {
    result = fragments->CloseFragment(reserved_end_);
    Log(FormatStringW(result == FSResult::Ok ? u"Successfully released fragment at %I64i\n"
                                             : u"Failed to release fragment at %I64i\n",
                      reserved_end_));
  }
  uint64_t first = 0;
  if (result == FSResult::Ok) {
    result =
        fragments->ReserveFragment(static_cast<uint32_t>(RoundUpToEccBlock(length)), 0, &first);
  }
  if (result != FSResult::Ok) {
    Log(FormatStringW(u"Error reserving fragment (%I64i)", start));
    LogDiscInfo();
    return static_cast<int32_t>(result);
  }
  start = static_cast<int64_t>(first);
  reserved_end_ = start + static_cast<int64_t>(reserved);
  Log(FormatStringW(u"Reserved fragment at %I64i. Length: %I64i", start,
                    static_cast<int64_t>(reserved)));
  return 0;
}

// Cached sectors and the block writer are flushed before the fragment is closed, as they may still
// hold data that belongs in it.
int32_t BurnAtOnceRecorder::ReleaseFragment(int64_t address) {
  FlushSectorCache();
  IVorxBAExtFragmentReservation* fragments = FragmentExtension();
  if (!fragments) return 0;
  FlushBlockWriter();
  const FSResult result = fragments->CloseFragment(address);
  if (result != FSResult::Ok) Log(FormatStringW(u"Failed to release fragment at %I64i", address));
  return static_cast<int32_t>(result);
}

// The files of a title set come in order, VOBs first, and no title set comes twice.
void BurnAtOnceRecorder::RequireTitleSetFile(std::u16string_view name) {
  const int32_t number = TitleSetNumberOf(name);
  const bool open = title_set_start_ != 0 && number == title_set_number_;
  const bool in_order =
      (KindOf(name) == VideoFileKind::Ifo && title_set_stage_ == TitleSetStage::Vobs) ||
      (KindOf(name) == VideoFileKind::Bup && title_set_stage_ == TitleSetStage::Ifo);
  if (!open || !in_order) {
    Fail(RecorderState::Failed, Failure::General,
         FormatStringW(u"%s comes out of order: a title set's VOB files, then its IFO and its BUP",
                       name));
  }
}

// The first VOB of a title set also fixes where its IFO goes, ahead of the VOBs; later ones just
// continue at the write position. A `title_set_start_` of 0 means that no title set is open. A new
// one is refused if its number is 0, if it has ended before, or once the video manager was opened.
int64_t BurnAtOnceRecorder::OpenVob(std::u16string_view name) {
  const int32_t number = TitleSetNumberOf(name);
  if (title_set_start_ != 0 &&
      (number != title_set_number_ || title_set_stage_ != TitleSetStage::Vobs)) {
    Fail(RecorderState::Failed, Failure::General,
         FormatStringW(u"%s comes out of order: the title set before it is not complete", name));
  }
  if (title_set_start_ == 0) {
    if (number == 0 || ended_title_sets_.contains(number) || video_manager_started_) {
      Fail(RecorderState::Failed, Failure::General,
           FormatStringW(u"%s comes out of order or belongs to no title set", name));
    }
    title_set_number_ = number;
    title_set_stage_ = TitleSetStage::Vobs;
    title_set_ifo_blocks_ = IfoBlocksForFile(name);
    WriteOutCache();
    title_set_buffered_ = std::ranges::count(buffered_title_sets_, number) > 0;
    if (title_set_buffered_) buffered_files_.clear();
    uint64_t reserved = 0;
    if (!title_set_buffered_ && fragment_reservation_) {
      if (ReserveFragment(title_set_ifo_blocks_, title_set_start_, reserved) != 0) {
        Fail(RecorderState::Failed, Failure::Write, {}, BurnPhase::DiscWriteFailed);
      }
      write_position_ = title_set_start_ + static_cast<int64_t>(reserved);
    } else {
      const int64_t after_manager =
          video_base_ + 2 * int64_t{vmg_ifo_blocks_} + video_ts_vob_blocks_;
      // Right after VIDEO_TS.VOB the written data ends short of the room for the video manager's
      // BUP, which must be skipped. With the video at 256, 16 IFO blocks and 32 VOB blocks, an end
      // of 304 gives 320. An end of 5000 left by an earlier title set is rounded up to 5008, and
      // with 20 IFO blocks the VOBs start at 5040.
      const int64_t from =
          written_end_ != 0 && written_end_ != video_base_ + vmg_ifo_blocks_ + video_ts_vob_blocks_
              ? written_end_
              : after_manager;
      title_set_start_ = static_cast<int64_t>(RoundUpToEccBlock(from));
      write_position_ =
          static_cast<int64_t>(RoundUpToEccBlock(title_set_start_ + title_set_ifo_blocks_));
    }
  }
  if (title_set_buffered_) StartBuffering(name, /*at_front=*/false);
  return write_position_ - video_base_;
}

// Reads the planned size from the IFO's entry, so it must run before the title set's BUP is
// opened, which resets that entry to 0. An IFO that the content lacks counts as 0 blocks.
uint32_t BurnAtOnceRecorder::IfoBlocksForFile(std::u16string_view name) {
  const std::u16string ifo_name = IfoNameFor(name);
  const int32_t number = TitleSetNumberOf(ifo_name);
  FileEntry* entry = FindVideoFile(ifo_name);
  if (!entry) return 0;
  // With a layer break window in use the IFO gets its extra room here, for instance 22 blocks
  // instead of 20. The set of grown title sets keeps a second call from adding it again; the video
  // manager has number 0 and does not grow.
  if (window_first_ != 0 && number != 0 && grown_title_sets_.insert(number).second) {
    entry->SetSize(entry->GetSize() + kRoomForLayerBreak);
  }
  return static_cast<uint32_t>(entry->GetSize() / kBlockSize);
}

// A title set's IFO comes after its VOBs, when the position has already passed its place. Its data
// therefore goes to where the BUP belongs, while the caller is told the address at the start of
// the title set.
int64_t BurnAtOnceRecorder::OpenIfo(std::u16string_view name) {
  if (EqualsNoCase(name, u"VIDEO_TS.IFO")) {
    if (title_set_start_ != 0) RequireTitleSetFile(name);  // refuses: a title set is open
    video_manager_started_ = true;
    WriteOutCache();
    write_position_ = video_base_;
    room_end_ = video_base_ + vmg_ifo_blocks_;
    if (fragment_reservation_) {
      // One buffer serves VIDEO_TS.IFO and VIDEO_TS.BUP. It is cleared at each opening, so it
      // holds the data of whichever came last.
      if (!vmg_buffer_)
        vmg_buffer_ = std::make_unique<MemoryBuffer>(uint64_t{vmg_ifo_blocks_} * kBlockSize);
      vmg_buffer_->Clear();
      memory_target_ = vmg_buffer_.get();
    }
    return 0;
  }
  RequireTitleSetFile(name);
  title_set_stage_ = TitleSetStage::Ifo;
  ifo_data_start_ = write_position_;
  // The bytes fill the BUP's room, so the BUP's entry gets the place and the size. OpenBup() does
  // the reverse.
  current_ = FindOrAddVideoFile(PartnerOf(name));
  if (title_set_buffered_) StartBuffering(name, /*at_front=*/true);
  return title_set_start_ - video_base_;
}

// The second half of the exchange: a title set's BUP data goes back to the start of the title set,
// into the IFO's room, and the caller gets the address where the IFO's data was put.
int64_t BurnAtOnceRecorder::OpenBup(std::u16string_view name) {
  if (EqualsNoCase(name, u"VIDEO_TS.BUP")) {
    if (title_set_start_ != 0) RequireTitleSetFile(name);
    video_manager_started_ = true;
    WriteOutCache();
    write_position_ = static_cast<int64_t>(
        RoundUpToEccBlock(video_base_ + vmg_ifo_blocks_ + video_ts_vob_blocks_));
    room_end_ = write_position_ + vmg_ifo_blocks_;
    if (fragment_reservation_) {
      if (!vmg_buffer_)
        vmg_buffer_ = std::make_unique<MemoryBuffer>(uint64_t{vmg_ifo_blocks_} * kBlockSize);
      vmg_buffer_->Clear();
      memory_target_ = vmg_buffer_.get();
    }
    return write_position_ - video_base_;
  }
  RequireTitleSetFile(name);
  title_set_stage_ = TitleSetStage::Bup;
  // The position is about to jump back, so the sectors cached for the end of the title set go out
  // first.
  if (!title_set_buffered_) WriteOutCache();
  // The IFO's data, which this file repeats, began there.
  const int64_t relative = ifo_data_start_ - video_base_;
  write_position_ = title_set_start_;
  // The room is the IFO's blocks rounded up to whole ECC blocks, 32 for an IFO of 20. Going beyond
  // it would run into the first VOB.
  room_end_ = title_set_start_ + static_cast<int64_t>(RoundUpToEccBlock(title_set_ifo_blocks_));
  title_set_ends_ = true;
  current_ = FindOrAddVideoFile(PartnerOf(name));
  if (title_set_buffered_) StartBuffering(name, /*at_front=*/false);
  return relative;
}

// Only the leaf of the name is used, and an existing file is never opened.
std::unique_ptr<DiskFile> BurnAtOnceRecorder::CreateBufferFile(std::u16string_view name) {
  const std::u16string leaf(LeafOf(name));
  std::u16string candidate = JoinPath(options_.buffer_folder, leaf + u"_temp");
  // Tries the plain name, then the numbers 1 to 9999, and after that falls back on a generated
  // name in the system's temporary folder.
  for (int32_t counter = 1; Exists(candidate); ++counter) {
    if (counter > kMostBufferNames) {
      candidate = MakeTempName(platform::TemporaryFolder(), leaf);
      break;
    }
    candidate = JoinPath(options_.buffer_folder, FormatStringW(u"%s_temp%i", leaf, counter));
  }
  std::unique_ptr<BufferFile> file;
  if (!candidate.empty()) file = std::make_unique<BufferFile>(candidate);
  if (!file || file->GetError() != kFileOk) {
    Fail(RecorderState::Failed, Failure::General, u"Unable to create file for buffering",
         BurnPhase::CacheFailed);
  }
  return file;
}

// The list is kept in disc order. VOBs and the BUP are appended in the order they come, and the
// IFO, which arrives after the VOBs, goes to the front: VOB 1, VOB 2, IFO, BUP ends up as IFO, VOB
// 1, VOB 2, BUP.
void BurnAtOnceRecorder::StartBuffering(std::u16string_view name, bool at_front) {
  BufferedFile buffered{std::u16string(name), CreateBufferFile(name)};
  buffer_file_ = buffered.file.get();
  if (at_front) {
    buffered_files_.push_front(std::move(buffered));
  } else {
    buffered_files_.push_back(std::move(buffered));
  }
}

// Splits the data where a VOB would pass the limit: the file is filled up, closed, and the rest
// goes to the next name, as often as needed. A file that is exactly full stays open until more
// data comes.
uint32_t BurnAtOnceRecorder::WriteToFile(const void* data, uint32_t size) {
  if (!current_) Fail(RecorderState::Failed, Failure::General, u"No file is open");
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes && size > 0) Fail(RecorderState::Failed, Failure::General, u"No data given");
  uint32_t accepted = 0;
  while (KindOf(current_->GetName()) == VideoFileKind::Vob &&
         current_->GetSize() + size > kVobLimit) {
    const auto filling = static_cast<uint32_t>(kVobLimit - current_->GetSize());
    const uint32_t taken = filling > 0 ? WriteFileData(bytes, filling) : 0;
    accepted += taken;
    // Less was taken than the file still had room for, so the caller gets the count so far and can
    // hand over the rest again.
    if (taken < filling) return accepted;
    bytes += taken;
    size -= taken;
    const std::u16string next = NextVobName(current_->GetName());
    if (next.empty()) {
      Fail(RecorderState::Failed, Failure::General,
           FormatStringW(u"No VOB file can continue %s", current_->GetName()));
    }
    // `next` was worked out beforehand, because closing clears `current_`. The new file passes the
    // same order checks in OpenFile() as one that the caller opens.
    CloseFile();
    Log(FormatStringW(u"Added extra file %s", next));
    OpenFile(next);
  }
  if (size > 0) accepted += WriteFileData(bytes, size);
  PassLogEntries();
  return accepted;
}

// The target was set when the file was opened: a temporary file and the memory buffer take the
// bytes as they are, while the disc takes whole blocks. The entry's size grows by what was
// accepted.
uint32_t BurnAtOnceRecorder::WriteFileData(const uint8_t* data, uint32_t size) {
  CheckAbort();
  uint32_t accepted = 0;
  if (buffer_file_) {
    const FileError error = buffer_file_->Write(data, size, &accepted);
    if (error != kFileOk) {
      Fail(RecorderState::Failed, Failure::General,
           FormatStringW(u"Failed to write file\n%s", platform::SystemErrorText(error)),
           BurnPhase::CacheFailed);
    }
    if (video_ts_vob_open_) video_ts_vob_bytes_ += accepted;
    if (accepted < size) {
      Fail(RecorderState::Failed, Failure::General, u"Failed to save file", BurnPhase::CacheFailed);
    }
    // Nothing reaches the disc here, but the position moves on as if it did, so that the next file
    // gets its final address. A file of 5000 bytes that starts at 5040 moves it to 5043, with
    // blocks of 2048 bytes.
    write_position_ = file_start_ + static_cast<int64_t>(BlocksFor(current_->GetSize() + accepted));
  } else if (memory_target_) {
    if (!memory_target_->Append(data, size)) {
      Fail(RecorderState::Failed, Failure::General,
           FormatStringW(u"%s is larger than its room", current_->GetName()));
    }
    accepted = size;
  } else {
    if (!block_writer_) Fail(RecorderState::Failed, Failure::Write, {}, BurnPhase::DiscWriteFailed);
    const uint64_t blocks = size / kBlockSize;  // a part of a block is not taken
    // Checked before writing, so a file that is too large does not overwrite its neighbour. In
    // memory the size of the buffer sets the same bound.
    if (room_end_ != 0 && write_position_ + static_cast<int64_t>(blocks) > room_end_) {
      Fail(RecorderState::Failed, Failure::General,
           FormatStringW(u"%s is larger than its room", current_->GetName()));
    }
    uint64_t written = 0;
    const int32_t error = WriteSectorsCached(data, blocks, written);
    accepted = static_cast<uint32_t>(written * kBlockSize);
    if (video_ts_vob_open_) video_ts_vob_bytes_ += accepted;
    if (error != 0 || written < blocks) {
      Fail(RecorderState::Failed, Failure::Write, {}, BurnPhase::DiscWriteFailed);
    }
  }
  current_->SetSize(current_->GetSize() + accepted);
  return accepted;
}

void BurnAtOnceRecorder::CloseFile() {
  // After a failure this does nothing, so closing does not write more to the disc.
  if (state_ == RecorderState::Failed || !current_) return;
  if (buffer_file_ || memory_target_) {
    // The temporary file must be closed before WriteBufferedTitleSet() opens it again by its name.
    if (buffer_file_ && buffer_file_->Close() != kFileOk) {
      Fail(RecorderState::Failed, Failure::General, u"Failed to save file", BurnPhase::CacheFailed);
    }
    buffer_file_ = nullptr;
    memory_target_ = nullptr;
    Log(FormatStringW(u"Finished buffering file %s of size %I64i bytes (%I64i sectors)",
                      current_->GetName(), static_cast<int64_t>(current_->GetSize()),
                      static_cast<int64_t>(current_->GetSize() / kBlockSize)));
  }
  // Set by OpenBup() alone, so closing a VOB that goes on in the next name does not end the title
  // set.
  if (std::exchange(title_set_ends_, false)) {
    if (title_set_buffered_) {
      // While the files were buffered the position ran ahead through their planned addresses; it
      // returns to the real end of the data on the disc.
      write_position_ = written_end_;
      WriteBufferedTitleSet();
    } else {
      WriteOutCache();
      if (fragment_reservation_) {
        // The IFO's room has been filled by now, and its fragment can be closed.
        if (ReleaseFragment(title_set_start_) != 0) {
          Fail(RecorderState::Failed, Failure::Write, {}, BurnPhase::DiscWriteFailed);
        }
        Log(FormatStringW(u"Successfully released fragment at %I64i", title_set_start_));
      }
    }
    ended_title_sets_.insert(title_set_number_);
    title_set_start_ = 0;
    title_set_number_ = 0;
    title_set_stage_ = TitleSetStage::Vobs;
  }
  Log(FormatStringW(u"Finished writing file %s of size %I64i bytes (%I64i sectors)",
                    current_->GetName(), static_cast<int64_t>(current_->GetSize()),
                    static_cast<int64_t>(current_->GetSize() / kBlockSize)));
  if (std::exchange(video_ts_vob_open_, false)) {
    // Kept in whole ECC blocks, since the layout behind it builds on this number. With 2048-byte
    // blocks and 16 to an ECC block, 100000 bytes are 49 blocks and count as 64.
    video_ts_vob_blocks_ = static_cast<uint32_t>(RoundUpToEccBlock(BlocksFor(video_ts_vob_bytes_)));
    if (fragment_reservation_) Log(u"Buffering files finished successfully");
  }
  current_ = nullptr;
  room_end_ = 0;
  PassLogEntries();
}

// Writes the files in disc order at the places their entries were given while buffering. Each is
// looked up under its own name, so here the IFO's data lands in the IFO's place and the BUP's in
// its own.
void BurnAtOnceRecorder::WriteBufferedTitleSet() {
  for (BufferedFile& buffered : buffered_files_) {
    FileEntry* entry = FindVideoFile(buffered.name);
    if (!entry) {
      Fail(RecorderState::Failed, Failure::General,
           FormatStringW(u"Failed to get video item %s", buffered.name));
    }
    const int64_t start = entry->GetStartBlock();
    // Places are rounded up to ECC blocks, which leaves gaps. These are filled with zeros to keep
    // the writing sequential: an IFO that ends at 5028 before a VOB at 5040 needs 12 blocks.
    if (start > written_end_) {
      write_position_ = written_end_;
      Log(FormatStringW(u"Padding %i blocks at LBA %I64i",
                        static_cast<int32_t>(start - written_end_), write_position_));
      uint64_t written = 0;
      if (WriteZeros(start - written_end_, written) != 0) {
        Fail(RecorderState::Failed, Failure::Write,
             FormatStringW(u"Failed to pad blocks between LBA %I64i and %I64i", written_end_,
                           start));
      }
    }
    write_position_ = start;
    Log(FormatStringW(u"Writing buffered file %s at LBA %I64i", buffered.name, write_position_));
    CopyFileToDisc(*entry, buffered.file->GetFileName(), 0, 0);
  }
  DeleteBufferFiles();
}

void BurnAtOnceRecorder::DeleteBufferFiles() { buffered_files_.clear(); }

// Writes one file from the current position on and answers its blocks. An empty path means that
// the entry's own producer delivers the bytes. The entry takes its place before the copy and its
// size after it, so a copy that fails does not count as placed.
uint64_t BurnAtOnceRecorder::CopyFileToDisc(FileEntry& entry, std::u16string_view source_path,
                                            uint64_t base, uint64_t total) {
  std::unique_ptr<DataPipe> pipe;
  if (source_path.empty()) {
    IFileProducer* producer = entry.GetProducer();
    if (!producer) {
      Log(u"Unable to get file producer");
      throw BurnAtOnceError{Failure::Source};
    }
    pipe = OpenProducerPipe(*producer, 0, fifo_);
  } else {
    pipe = OpenFilePipe(source_path);
    if (!pipe) throw BurnAtOnceError{Failure::Source};
  }
  entry.SetStartBlock(static_cast<uint32_t>(write_position_));
  current_ = &entry;
  std::vector<uint8_t> buffer(uint64_t{kCopyBlocks} * kBlockSize);
  uint64_t blocks = 0, bytes = 0;
  for (uint32_t received = 0;;) {
    if (!pipe->Read(buffer.data(), static_cast<uint32_t>(buffer.size()), received)) {
      Log(FormatStringW(u"Failed to read %s", source_path.empty() ? entry.GetName() : source_path));
      throw BurnAtOnceError{Failure::Source};
    }
    if (received == 0) break;
    const uint64_t count = BlocksFor(received);
    // Clears the rest of the last block, where bytes of an earlier read may remain. With 2048-byte
    // blocks, 5000 bytes received become 3 blocks, and bytes 5000 to 6143 are set to 0.
    std::fill(buffer.begin() + received, buffer.begin() + count * kBlockSize, uint8_t{0});
    uint64_t written = 0;
    const int64_t at = write_position_;
    if (WriteSectorsCached(buffer.data(), count, written) != 0 || written < count) {
      Log(FormatStringW(
          u"Failed writing file %s to disc at sector %I64i\nAlready written %I64i bytes",
          source_path.empty() ? entry.GetName() : source_path, at, static_cast<int64_t>(bytes)));
      throw BurnAtOnceError{Failure::Write};
    }
    blocks += written;
    bytes += received;
    // `base` is the percentage reached before this file, and `total` is in blocks: 500 blocks of
    // 2000 on a base of 10 report 35. A total of 0 turns the reports off, as for buffered title
    // sets.
    if (total > 0) ReportPercent(base + blocks * 100 / total);
  }
  // The size is the true byte count, without the zeros that filled the last block.
  entry.SetSize(bytes);
  placed_.insert(ItemKey(entry));
  return blocks;
}

}  // namespace vorx::burn_at_once
