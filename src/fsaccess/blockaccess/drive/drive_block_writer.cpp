#include "fsaccess/blockaccess/drive/drive_block_writer.h"

#include <algorithm>

#include "fsaccess/blockaccess/drive/drive_control.h"
#include "fsaccess/blockaccess/drive/incremental_recording.h"
#include "fsaccess/blockaccess/pseudo_overwrite/tracks_manager.h"
#include "vorx/helpers.h"

namespace vorx {

using enum FSResult;

namespace {

using Media = DISC_MEDIA_TYPE;

constexpr Media kPlusR = Media::DVD_P_R | Media::DVD_P_R9;
constexpr Media kSequentialDvds = kPlusR | Media::DVD_M | Media::DVD_M_R9;
constexpr uint32_t kDvdEccBlock = 16;
constexpr uint32_t kBdCluster = 32;
constexpr uint32_t kLargestCommand = 32;  // blocks

uint32_t GetWritingUnit(Media medium) {
  if (HasAny(medium, Media::DVD_P_RW | Media::DVD_RAM)) return 1;
  return HasAny(medium, kSequentialDvds) ? kDvdEccBlock : kBdCluster;
}

}  // namespace

bool CanWriteBlocks(const MediumTypes& types) { return HasAny(types.writable, Media::DVD_ANY); }

CDriveFileSystemBlockWriter::CDriveFileSystemBlockWriter(CDRDriver& driver, BlockAccessMode mode)
    : CDriveFileSystemBlockReader(driver), recording_(driver) {
  SetUp(mode);
}

void CDriveFileSystemBlockWriter::SetUp(BlockAccessMode mode) {
  MediumTypes types;
  if (driver().GetMediumTypes(types) != DriveError::Ok) return;
  const bool writes = mode == BlockAccessMode::Write && CanWriteBlocks(types);
  if (!writes && mode != BlockAccessMode::ReadOnly) return;

  const Media medium = types.in_drive;
  unit_ = GetWritingUnit(medium);
  if (HasAny(medium, Media::DVD_P_RW))
    AddExtension(MakeVorxPtr<CVorxBAExtDVDPRWFormat>(driver(), *this));
  if (!HasAny(medium, Media::DVD_RAM))
    AddExtension(MakeVorxPtr<CVorxBAExtBlankAreaControl>(driver()));
  if (HasAny(medium, kSequentialDvds))
    AddExtension(MakeVorxPtr<CVorxBAExtFragmentReservation>(driver(), *this));
  AddExtension(MakeVorxPtr<CVorxBAExtSessionControl>(driver(), *this));

  writable_ = writes && SetUpPseudoOverwrite();
  if (!writable_) return;
  recording_.Allow(unit_);
  overwritable_ =
      driver().GetProperty(DriveProperty::VirtualMultisession) & virtual_session::kOverwritable;
  if (HasAny(medium, kPlusR)) AddExtension(MakeVorxPtr<ExtIncrementalRecording>(*this, unit_));
}

bool CDriveFileSystemBlockWriter::SetUpPseudoOverwrite() {
  auto manager = MakeVorxPtr<CVorxBAExtBDRPOWTracksManager>(driver(), *this);
  if (!manager->InitPOW(unit_)) return !driver().NeedsPseudoOverwrite();
  SetCacheHelper(manager->GetCacheHelper());
  AddExtension(std::move(manager));
  return true;
}

// An empty overwritable disc shows no track, yet all of it can be written and read back.
std::optional<CDriveFileSystemBlockReader::Tracks> CDriveFileSystemBlockWriter::ListTracks() {
  std::optional<Tracks> listed = CDriveFileSystemBlockReader::ListTracks();
  if (DiscCapacity capacity; listed && listed->empty() && overwritable_ &&
                             driver().GetCapacity(capacity) == DriveError::Ok)
    listed->push_back(
        {.block_count = static_cast<uint64_t>(capacity.total), .block_size = kDiscBlockSize});
  return listed;
}

FSResult CDriveFileSystemBlockWriter::Write(const void* data, uint64_t first, uint64_t count,
                                            uint64_t* done) {
  *done = 0;
  return writable_ ? CDriveFileSystemBlockReader::Write(data, first, count, done) : WriteFailed;
}

FSResult CDriveFileSystemBlockWriter::WriteDirect(const void* data, uint64_t first, uint64_t count,
                                                  uint64_t* done) {
  *done = 0;
  // The buffer is sized for the track's blocks, and only those of data tracks can be written.
  if (!writable_ || GetBlockSizeAt(*this, first) != kDiscBlockSize) return WriteFailed;
  return CDriveFileSystemBlockReader::WriteDirect(data, first, count, done);
}

FSResult CDriveFileSystemBlockWriter::Flush() {
  const FSResult result = WriteOut();
  recording_.ClearCacheFailure();
  return result;
}

FSResult CDriveFileSystemBlockWriter::FlushBeforeTracksChange() {
  ForgetNextWritable();
  return Flush();
}

FSResult CDriveFileSystemBlockWriter::WriteOut() {
  FSResult result = CDriveFileSystemBlockReader::WriteOut();
  result = FirstFailure(result, FlushStagingUnit());
  result = FirstFailure(result, PrepareReadBack());
  if (recording_.HasCacheFailed()) result = FirstFailure(result, WriteFailed);
  return result == Ok && cache_helper() ? cache_helper()->OnFlush() : result;
}

FSResult CDriveFileSystemBlockWriter::ReadRaw(uint8_t* buffer, uint64_t first, uint64_t count,
                                              uint64_t* done) {
  // A unit that cannot be written stays for Flush() to report, and spoils only its own blocks.
  if (const FSResult result = FlushStagingUnit();
      result != Ok && Overlap(staged_->first_block, unit_, first, count))
    return result;
  if (const FSResult result = PrepareReadBack(); result != Ok) return result;
  return ReadFormatted(buffer, first, count, done);
}

FSResult CDriveFileSystemBlockWriter::ReadFormatted(uint8_t* buffer, uint64_t first, uint64_t count,
                                                    uint64_t* done) {
  if (overwritable_ && !known_formatted_) {
    int32_t blank_from = -1;
    driver().QueryProperty(DriveProperty::NextWritableBlock, &blank_from);
    known_formatted_ = blank_from > 0;
    if (blank_from == 0 && buffer && Holds(FindTrack(first), first, count)) {
      std::fill_n(buffer, BytesOf(count, kDiscBlockSize), 0);
      *done = count;
      return Ok;
    }
  }
  return CDriveFileSystemBlockReader::ReadRaw(buffer, first, count, done);
}

FSResult CDriveFileSystemBlockWriter::PrepareReadBack() {
  if (!written_since_read_back_) return Ok;
  ForgetNextWritable();
  written_since_read_back_ = !recording_.EmptyDriveCache();
  return written_since_read_back_ ? WriteFailed : Ok;
}

void CDriveFileSystemBlockWriter::ForgetNextWritable() {
  if (auto* incremental = GetIncrementalRecording()) incremental->SetNextWritable(kNoBlock);
}

uint64_t CDriveFileSystemBlockWriter::CopyHeldBack(uint64_t block, std::span<uint8_t> unit) {
  if (!staged_ || staged_->first_block != block) return 0;
  const uint64_t count = std::min<uint64_t>(staged_->fill, unit.size() / kDiscBlockSize);
  std::copy_n(staged_->data.data(), BytesOf(count, kDiscBlockSize), unit.data());
  return count;
}

FSResult CDriveFileSystemBlockWriter::WriteRaw(const uint8_t* data, uint64_t first, uint64_t count,
                                               uint64_t* done) {
  FSResult result = Ok;
  while (*done < count && result == Ok) {
    const uint64_t block = first + *done;
    const uint64_t left = count - *done;
    const uint64_t offset = block % unit_;
    if (staged_ && staged_->first_block != block - offset) result = FlushStagingUnit();
    if (result != Ok) break;

    const uint8_t* from = data + BytesOf(*done, kDiscBlockSize);
    uint64_t moved = 0;
    result = offset == 0 && left >= unit_
                 ? WriteUnits(from, block, AlignDown(left, unit_), &moved)
                 : Stage(from, block, std::min(left, unit_ - offset), &moved);
    *done += moved;
  }
  if (auto* incremental = GetIncrementalRecording())
    incremental->SetNextWritable(result == Ok ? first + count : kNoBlock);
  return result;
}

FSResult CDriveFileSystemBlockWriter::WriteUnits(const uint8_t* data, uint64_t first,
                                                 uint64_t count, uint64_t* done) {
  const FSResult result = WriteBlocks(data, first, count, done);
  if (*done > 0) staged_.reset();  // it was the first of these units
  return result;
}

FSResult CDriveFileSystemBlockWriter::Stage(const uint8_t* data, uint64_t first, uint64_t count,
                                            uint64_t* done) {
  // A unit that the drive will never take must not be staged: every later write would wait for it.
  if ((overwritable_ || cache_helper()) && !Holds(FindTrack(first), first, count))
    return WriteFailed;
  if (const FSResult result = recording_.Begin(); result != Ok) return result;

  const uint64_t offset = first % unit_;
  if (!staged_) staged_ = {first - offset, 0, std::vector<uint8_t>(BytesOf(unit_, kDiscBlockSize))};
  if (const FSResult result = FillStagingUnit(offset); result != Ok) {
    if (staged_->fill == 0) staged_.reset();
    return result;
  }
  std::copy_n(data, BytesOf(count, kDiscBlockSize),
              staged_->data.data() + BytesOf(offset, kDiscBlockSize));
  staged_->fill = std::max(staged_->fill, offset + count);
  *done = count;
  return Ok;
}

FSResult CDriveFileSystemBlockWriter::FillStagingUnit(uint64_t blocks) {
  if (blocks <= staged_->fill) return Ok;
  // On a sequential disc a unit that can still be written holds nothing, and the zeros stay.
  if (overwritable_ || cache_helper()) {
    if (const FSResult result = PrepareReadBack(); result != Ok) return result;
    uint64_t done = 0;
    const FSResult result =
        ReadFormatted(staged_->data.data() + BytesOf(staged_->fill, kDiscBlockSize),
                      staged_->first_block + staged_->fill, blocks - staged_->fill, &done);
    if (result != Ok) return result;
  }
  staged_->fill = blocks;
  return Ok;
}

FSResult CDriveFileSystemBlockWriter::FlushStagingUnit() {
  if (!staged_) return Ok;
  if (const FSResult result = FillStagingUnit(unit_); result != Ok) return result;
  uint64_t done = 0;
  return WriteUnits(staged_->data.data(), staged_->first_block, unit_, &done);
}

FSResult CDriveFileSystemBlockWriter::WriteBlocks(const uint8_t* data, uint64_t first,
                                                  uint64_t count, uint64_t* done) {
  if (const FSResult result = recording_.Begin(); result != Ok) return result;
  written_since_read_back_ = true;
  while (*done < count) {
    const uint64_t block = first + *done;
    const uint32_t piece = std::min<uint64_t>(count - *done, kLargestCommand);
    if (const FSResult result = PadUpTo(block); result != Ok) return result;
    if (!recording_.Write(data + BytesOf(*done, kDiscBlockSize), block, piece)) return WriteFailed;
    if (cache_helper()) cache_helper()->OnUnitWritten(block);  // a piece is one cluster there
    *done += piece;
  }
  for (VorxFSBlockTrackInfo& track : tracks()) {
    if (Holds(&track, first)) track.read_state = TrackReadState::Normal;  // no longer blank
  }
  return Ok;
}

// A track of a pseudo-overwrite disc takes new data only at its next writable block.
FSResult CDriveFileSystemBlockWriter::PadUpTo(uint64_t block) {
  if (!cache_helper()) return Ok;
  uint64_t next = cache_helper()->GetNextWritable(block, nullptr, nullptr);
  if (next >= block) return Ok;
  const std::vector<uint8_t> zeros(BytesOf(unit_, kDiscBlockSize));
  for (; next < block; next += unit_) {
    if (!recording_.Write(zeros.data(), next, unit_)) return WriteFailed;
    cache_helper()->OnUnitWritten(next);
  }
  return Ok;
}

}  // namespace vorx
