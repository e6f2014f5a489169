#include "fsaccess/blockaccess/drive/drive_block_reader.h"

#include <algorithm>

#include "fsaccess/blockaccess/drive/medium_info.h"
#include "fsaccess/blockaccess/drive/session_step.h"
#include "fsaccess/files/read_mode.h"
#include "fsaccess/stamp/stamp_extension.h"
#include "platform/format.h"
#include "support/errors/text_error.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

using Media = DISC_MEDIA_TYPE;

constexpr uint32_t kLargestTransfer = 0x20000;  // bytes
constexpr VorxFSBlockTrackInfo kPlainData = {.block_size = kDiscBlockSize};

// An open track ends where its recording does, so that its last blocks can be found and read.
uint64_t GetLength(const CTrackInfo& disc, int32_t index) {
  const Media medium = disc.GetMediumType();
  const int32_t last = disc.GetTrackLastBlock(index);
  if (medium == Media::DVD_M_R9 && last >= disc.GetTrackStart(index))
    return last - disc.GetTrackStart(index) + 1;
  const int32_t recorded = HasAny(medium, Media::BD_ANY) ? 0 : disc.GetReadableLength(index);
  return std::max(recorded > 0 ? recorded : disc.GetTrackLength(index), 0);
}

// On the media that a burn writes a session at a time, a recorded track in a session that was never
// closed was left so by a burn that did not end: what it holds of a file system is not whole. A
// disc written in packets stays open, and so may others, whose blocks are written in place.
bool IsUnfinished(const CTrackInfo& disc, int32_t index) {
  constexpr Media kSessionAtATime = Media::CD | Media::DVD_M | Media::DVD_M_R9 | Media::DVD_M_RW9;
  return HasAny(disc.GetMediumType(), kSessionAtATime) &&
         !(disc.GetTrackInfoFlags(index) & CTrackInfo::kBlank) && !disc.IsPacketWritten() &&
         disc.GetSessionStatus(disc.GetTrackSession(index) - 1) == SessionStatus::Open;
}

TrackReadState GetReadState(const CTrackInfo& disc, int32_t index) {
  constexpr uint8_t kUnwrittenReservation = CTrackInfo::kBlank | CTrackInfo::kReserved;
  const bool unwritten =
      (disc.GetTrackInfoFlags(index) & kUnwrittenReservation) == kUnwrittenReservation;
  if ((unwritten || IsUnfinished(disc, index)) && !HasAny(disc.GetMediumType(), Media::BD_ANY_R))
    return TrackReadState::Unreadable;
  return disc.IsAudioTrack(index) ? TrackReadState::AlternativeCommand : TrackReadState::Normal;
}

}  // namespace

CDriveFileSystemBlockReader::CDriveFileSystemBlockReader(CDRDriver& driver) : driver_(driver) {
  if (MediumTypes types;
      !driver.IsImageRecorder() && driver.GetMediumTypes(types) == DriveError::Ok)
    driver.SetProperty(DriveProperty::MediumFilter, static_cast<int32_t>(types.in_drive));
  AddExtension(MakeStampExtension(driver));
  AddExtension(MakeVorxPtr<CVorxBAExtMediumInfo>(driver));
  AddExtension(MakeVorxPtr<CVorxBAExtMediumInfo2>(driver));
  AddExtension(MakeVorxPtr<CVorxBAExtLayer0Information>(driver));
}

const VorxFSBlockTrackInfo* CDriveFileSystemBlockReader::GetTrackInfo(int32_t index) {
  return index >= 0 && index < GetTrackCount() ? &tracks_[index] : nullptr;
}

const VorxFSBlockTrackInfo* CDriveFileSystemBlockReader::FindTrack(uint64_t block) {
  const Tracks& all = tracks();
  const auto found = std::find_if(all.rbegin(), all.rend(),
                                  [block](const auto& track) { return Holds(&track, block); });
  return found != all.rend() ? &*found : all.empty() ? nullptr : &all.front();
}

CDriveFileSystemBlockReader::Tracks& CDriveFileSystemBlockReader::tracks() {
  if (tracks_listed_) return tracks_;
  if (std::optional<Tracks> listed = ListTracks()) {
    tracks_ = std::move(*listed);
    tracks_listed_ = true;
  }
  return tracks_;
}

std::optional<CDriveFileSystemBlockReader::Tracks> CDriveFileSystemBlockReader::ListTracks() {
  const std::unique_ptr<CTrackInfo> disc = driver_.GetDiscInfo(/*reread=*/true);
  if (!disc) return std::nullopt;
  Tracks listed;
  for (int32_t index = 0; index < disc->GetTrackCount(); ++index) {
    const int32_t block_size = GetTrackModeBlockSize(disc->GetTrackMode(index));
    listed.push_back(
        {.index = static_cast<uint32_t>(index),
         .first_block = static_cast<uint64_t>(disc->GetTrackStart(index)),
         .block_count = GetLength(*disc, index),
         .read_state = block_size > 0 ? GetReadState(*disc, index) : TrackReadState::Unreadable,
         .block_size = block_size > 0 ? block_size : kDiscBlockSize});
  }

  // Where any block can be written, the whole disc is one track.
  if (!listed.empty() && (cache_helper() || disc->GetMediumType() == Media::DVD_P_RW)) {
    listed.resize(1);
    if (DiscCapacity capacity; driver_.GetCapacity(capacity) == DriveError::Ok)
      listed.front().block_count = capacity.total;
  }
  return listed;
}

FSResult CDriveFileSystemBlockReader::ReadRaw(uint8_t* buffer, uint64_t first, uint64_t count,
                                              uint64_t* done) {
  const VorxFSBlockTrackInfo* found = FindTrack(first);
  if (Holds(found, first) && found->read_state == TrackReadState::Unreadable)
    return FSResult::ReadFailed;
  const VorxFSBlockTrackInfo& track = found && !IsNegativeBlock(first) ? *found : kPlainData;
  return cache_helper() ? ReadRecordedParts(buffer, first, count, done, track)
                        : ReadFromDrive(buffer, first, count, done, track);
}

// What a pseudo-overwrite disc has not recorded yet reads as zeros.
FSResult CDriveFileSystemBlockReader::ReadRecordedParts(uint8_t* buffer, uint64_t first,
                                                        uint64_t count, uint64_t* done,
                                                        const VorxFSBlockTrackInfo& track) {
  const uint64_t unit = cache_helper()->GetCacheUnit();
  while (*done < count) {
    const uint64_t block = first + *done;
    uint8_t* out = buffer + BytesOf(*done, track.block_size);
    const uint64_t writable = cache_helper()->GetNextWritable(block, nullptr, nullptr);
    const bool before_writable = writable != kNoBlock && block < writable;
    const uint64_t piece =
        std::min(count - *done, before_writable ? writable - block : unit - block % unit);
    if (block >= writable && writable != kNoBlock) {
      std::fill_n(out, BytesOf(piece, track.block_size), 0);
      *done += piece;
      continue;
    }
    uint64_t delivered = 0;
    const FSResult result = ReadFromDrive(out, block, piece, &delivered, track);
    *done += delivered;
    if (result != FSResult::Ok) return result;
  }
  return FSResult::Ok;
}

FSResult CDriveFileSystemBlockReader::ReadFromDrive(uint8_t* buffer, uint64_t first, uint64_t count,
                                                    uint64_t* done,
                                                    const VorxFSBlockTrackInfo& track) {
  if (!buffer) return FSResult::NoDevice;
  const bool audio = track.read_state == TrackReadState::AlternativeCommand;
  const ScopedReadMode mode(driver_, track.block_size,
                            audio ? TrackDataKind::Audio : TrackDataKind::Mode1);
  const auto read = audio ? &CDRDriver::ReadSectorsAlt : &CDRDriver::ReadSectors;
  driver_.SetTimeout(kBlockAccessTimeout);
  while (*done < count) {
    const uint64_t block = first + *done;
    const uint32_t piece = std::min<uint64_t>(count - *done, kLargestTransfer / track.block_size);
    if (mode.error() != DriveError::Ok || block > INT32_MAX ||
        (driver_.*read)(buffer + BytesOf(*done, track.block_size), block, piece) !=
            DriveError::Ok) {
      AddTextError(FormatStringW(u"Error during reading the sector: %d", block),
                   u"DriveFileSystemBlockReader", 286);
      return FSResult::ReadFailed;
    }
    *done += piece;
  }
  return FSResult::Ok;
}

}  // namespace vorx
