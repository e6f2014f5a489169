// The driver's operations that read the disc or ask about it.
#include "formats/cd/address.h"
#include "formats/cd/sector_codec.h"
#include "modules/mmc/medium/audio_order.h"
#include "modules/mmc/medium/disc_layout.h"
#include "modules/mmc/medium/speeds.h"
#include "modules/mmc/mmc_driver.h"
#include "modules/mmc/recording/closing.h"

namespace vorx::mmc {
namespace {

// The additional information A1 of a CD-RW's ATIP.
void AddCdRwSpeeds(RewritableInfo& info, const Atip& atip) {
  // Entries not listed are 0, as is index 5. Codes 3 and 9 give a range of 8x to 32x.
  constexpr int32_t kLowest[8] = {1, 2, 4, 8, 10, 0, 16};
  constexpr int32_t kHighest[16] = {0, 2, 4, 6, 10, 12, 16, 20, 24, 32, 40, 48};
  info.cd_rw_kind = atip.sub_type();
  // Without a valid A1 the speeds found from the drive's list stay in place; with one, the disc's
  // own range replaces them, but not the recorder's limits.
  if (!atip.is_valid(0)) return;
  const AtipSpeeds speeds = SpeedsOf(atip.additional1);
  info.lowest_speed = kLowest[speeds.lowest & 0x07];
  info.highest_speed = kHighest[speeds.highest];
}

void RequireRecordableCd(Device& device) {
  Require(ReadMediumKind(device).recording == Recording::Cd, DriveError::MediumNotSupported);
}

}  // namespace

DriveError MmcDriver::GetMediumTypes(MediumTypes& types) {
  // Set before the drive is asked, so the abilities are filled in even when reading the medium
  // fails.
  types = {.writable = abilities_.writable, .readable = abilities_.readable};
  return Run([&] { types.in_drive = ReadMediumType(device_); });
}

DriveError MmcDriver::GetCapacity(DiscCapacity& capacity) {
  return Run([&] { capacity = ReadDiscCapacity(device_, ReadMedium(device_)); });
}

// The track mode and the address method do not influence the answer.
DriveError MmcDriver::GetNextWritableAddress(TRACKMODE, AddressMethod, int32_t& block) {
  return Run([&] {
    const Medium medium = ReadMedium(device_);
    if (medium.is_overwritable()) {
      // An overwritable disc has no next free block, so writing begins at its start, or at the
      // virtual one when it is formatted.
      block = medium.formatted ? virtual_start_ : 0;
    } else if (packets_ && medium.is_appendable()) {  // the open session is the caller's own
      block = *medium.last_track.next_writable;
    } else {
      block = FindNextTrackStart(device_, medium);
    }
  });
}

DriveError MmcDriver::ReadDiscStatus(int32_t& used_blocks) {
  return Run([&] {
    const Medium medium = ReadMedium(device_);
    const TrackState& last = medium.last_track;
    // All the room on a pseudo-overwrite disc belongs to its tracks.
    const bool has_room = medium.is_appendable() && !medium.is_pseudo_overwrite();
    // Assigned before the check below, so that a closed disc gives both its used blocks and
    // DiscClosed. A last track at 1000 with 500 blocks and no room left gives 1500.
    used_blocks = has_room ? *last.next_writable : last.end();
    Require(medium.is_appendable() || medium.kind.is_rewritable(), DriveError::DiscClosed);
  });
}

// The error itself is dropped: null stands for every failure, including a running session.
std::unique_ptr<CTrackInfo> MmcDriver::GetDiscInfo(bool) {
  std::unique_ptr<CTrackInfo> layout;
  Run([&] {
    Require(!session_, DriveError::DriveInUse);
    FlushPackets();
    layout = ReadDiscLayout(device_);
  });
  return layout;
}

std::optional<bool> MmcDriver::IsDiscErasable() {
  MediumTypes types;
  GetMediumTypes(types);
  if (types.in_drive == DISC_MEDIA_TYPE::NONE) return std::nullopt;
  // The disc's type is first limited to what the drive can write, so a rewritable disc in a drive
  // that only reads it gives false.
  return HasAny(types.in_drive & types.writable, DISC_MEDIA_TYPE::REWRITABLE);
}

DriveError MmcDriver::GetRewritableInfo(RewritableInfo& info) {
  return Run([&] {
    const MediumKind kind = ReadMediumKind(device_);
    Require(kind.is_rewritable(), DriveError::NotErasable);
    // Only after the check, so a disc that is not rewritable leaves the caller's record untouched.
    info = {};
    if (const auto speeds = ReadWriteSpeedList(device_, kind.type); !speeds.empty()) {
      // Takes the list to run from the fastest speed to the slowest. When it is empty, the speeds
      // keep their defaults.
      info.highest_speed = info.recorder_max_speed = speeds.front() / SingleSpeed(kind.type);
      info.lowest_speed = info.recorder_min_speed = speeds.back() / SingleSpeed(kind.type);
    }
    // Comes last because the ATIP's speeds, where valid, take precedence over those of the list.
    if (kind.is_cd()) AddCdRwSpeeds(info, ReadAtip(device_));
  });
}

bool MmcDriver::NeedsPseudoOverwrite() {
  return GetProperty(DriveProperty::IsPseudoOverwrite) != 0;
}

DriveError MmcDriver::GetCurrentProfile(Profile& profile) {
  return Run([&] { profile = ReadCurrentProfile(device_); });
}

DriveError MmcDriver::GetFeature(Feature feature, std::optional<FeatureDescriptor>& descriptor) {
  // An empty descriptor without an error then means that the drive lacks the feature, and one with
  // an error that the question failed.
  descriptor.reset();
  return Run([&] { descriptor = ReadFeature(device_, feature); });
}

DriveError MmcDriver::ReadDiscInformation(DiscInformation& information) {
  // The drive's record as it came: the check of the track numbers belongs to the DiscState query
  // and does not apply here.
  return Run([&] { information = ReadDiscRecord(device_); });
}

DriveError MmcDriver::ReadTrackInformation(uint32_t number, TrackAddressing addressing,
                                           TrackInformation& information) {
  return Run([&] { information = ReadTrackRecord(device_, number, addressing); });
}

DriveError MmcDriver::ReadToc(TocFormat format, uint8_t track_or_session, bool msf, Toc& toc) {
  // In numbers, 4 + 100 * 8.
  constexpr size_t kTocSize = 804;  // the header and the descriptors of 99 tracks and the lead-out
  // The namespace is needed, since the member of the same name would hide the function.
  return Run([&] { toc = mmc::ReadToc(device_, format, track_or_session, msf, kTocSize); });
}

DriveError MmcDriver::ReadFullToc(FullToc& toc) {
  return Run([&] { toc = mmc::ReadFullToc(device_); });
}

DriveError MmcDriver::ReadATIP(Atip& atip) {
  return Run([&] {
    // Asked first, so that other media give MediumNotSupported and not whatever the drive makes of
    // the command.
    RequireRecordableCd(device_);
    atip = ReadAtip(device_);
  });
}

DriveError MmcDriver::ReadLeadInStart(std::array<uint8_t, 4>& time) {
  Atip atip;
  const DriveError error = ReadATIP(atip);
  // Filled in after a failure too, then from an Atip that was not read, so callers must go by the
  // error.
  time = {0, atip.lead_in_start[0], atip.lead_in_start[1], atip.lead_in_start[2]};
  return error;
}

DriveError MmcDriver::ReadDiscStructure(const DiscStructureRequest& request,
                                        DiscStructureAnswer& answer) {
  return Run([&] { answer = mmc::ReadDiscStructure(device_, request); });
}

DriveError MmcDriver::SelectReadMode(TRACKMODE mode) {
  return Run([&] {
    Require(IsReadableCdMode(mode), DriveError::ModeNotSupported);
    // Reached only for a mode that passed, so a refused one leaves the former mode in force. Read
    // takes its block size and the kind of data from here.
    read_mode_ = mode;
  });
}

// Goes to Mode 1, whatever was selected before.
DriveError MmcDriver::LeaveReadMode() { return SelectReadMode(TRM_DATA_MODE1); }

DriveError MmcDriver::SetReadSpeed(int32_t speed) {
  return Change([&] { SetSpeeds(device_, ReadMediumKind(device_), speed, Options().speed); });
}

DriveError MmcDriver::Read(void* buffer, int32_t block, uint32_t count, bool as_cd) {
  return Run([&] {
    const uint32_t block_size = GetTrackModeBlockSize(read_mode_);
    // Dividing avoids the overflow that the product could have: with blocks of 2048 bytes at most
    // 1048575 fit. The size of `data` below relies on it.
    Require(buffer && count <= INT32_MAX / block_size, DriveError::InvalidParameter);
    // The sign is tested first, because INT32_MAX minus a negative block would overflow.
    Require(block >= 0 && count <= static_cast<uint32_t>(INT32_MAX - block),
            DriveError::AddressOutOfRange);
    Require(!session_, DriveError::DriveInUse);
    FlushPackets();
    const std::span data(static_cast<uint8_t*>(buffer), count * block_size);
    const bool audio = GetTrackModeDataKind(read_mode_) == TrackDataKind::Audio;
    const auto read = [&] {
      // The medium is asked about only when the block size fits and the caller wants CD reading.
      // Every other block size goes through ReadCdBlocks.
      const bool plain = block_size == kBlockSize && !(as_cd && ReadMediumKind(device_).is_cd());
      plain ? ReadBlocks(device_, block, data) : ReadCdBlocks(device_, read_mode_, block, data);
      // Swaps in place, and only once the read has succeeded. A failed one throws before this
      // line, so a repetition fills the buffer anew and cannot swap twice.
      if (audio && as_cd && ReadsAudioSwapped()) SwapSampleBytes(data);
    };
    const int32_t retries = Setting(DriveProperty::ReadRetries);
    try {
      return read();
    } catch (const Failure& failure) {
      // Only a refused request hints at an unrecorded cache. When flushing it worked, the read is
      // repeated even with ReadRetries at 0.
      const bool flushed = failure.error == DriveError::IllegalRequest && FlushAbandonedCache();
      if (!flushed && retries <= 0) throw;
    }
    // The last repetition is kept for the call below: with 3 retries there are the first read, two
    // here and one there, four in all.
    for (int32_t left = retries; left > 1; --left) {
      if (Attempt(read)) return;
    }
    // Outside Attempt, so that its failure reaches the caller.
    read();
  });
}

// A recorder that writes sequentially will not seek away to read until its cache is recorded, and a
// program that died while writing leaves it so. What is in the cache then is nobody's but the dead
// program's, as long as this driver writes nothing and no other process holds the drive.
bool MmcDriver::FlushAbandonedCache() {
  // Without a lock file nobody can be asked about other processes, and only this driver's own
  // session and packets count.
  if (session_ || packets_ || (lock_file_ && lock_file_->IsHeldByAnotherProcess())) return false;
  // Recording it would close a track written at once, and the disc with it.
  const auto left_unfinished = [&] { return IsLeftUnfinished(device_, ReadMedium(device_)); };
  // The state is examined first, since recording the cache cannot be taken back. False also when
  // the drive refuses the flush, and then Read throws its first error unless retries remain.
  return !left_unfinished() && Attempt([&] { SynchronizeCache(device_); });
}

DriveError MmcDriver::ReadSectors(void* buffer, int32_t block, uint32_t count) {
  return Read(buffer, block, count, /*as_cd=*/false);
}

DriveError MmcDriver::ReadSectorsAlt(void* buffer, int32_t block, uint32_t count) {
  return Read(buffer, block, count, /*as_cd=*/true);
}

DriveError MmcDriver::ReadCd(void* buffer, int32_t block, uint32_t count, SubChannelMode mode) {
  return Run([&] {
    const int32_t sub_channel_size = GetSubChannelSize(mode);
    // A negative size marks a mode that is not known.
    Require(buffer && sub_channel_size >= 0, DriveError::InvalidParameter);
    const uint32_t block_size = cd::kRawSectorSize + sub_channel_size;
    Require(count <= INT32_MAX / block_size, DriveError::InvalidParameter);
    // The first track's pause lies in front of block 0.
    Require(block >= -cd::kPauseFrames && count <= static_cast<uint32_t>(INT32_MAX - block),
            DriveError::AddressOutOfRange);
    Require(!session_, DriveError::DriveInUse);
    FlushPackets();
    using enum ReadCdCommand::SubChannel;
    // Must agree with sub_channel_size, as both describe the same sector layout in the buffer. A
    // mode that passed the size check but is not named here reads no sub-channel.
    const uint8_t selection = mode == SubChannelMode::Q          ? kFormattedQ
                              : mode == SubChannelMode::RawPW    ? kRawPw
                              : mode == SubChannelMode::PackedRW ? kRw
                                                                 : kNoSubChannel;
    // The selected read mode, the retries and the swapping of samples in Read play no part here.
    ReadRawCdBlocks(device_, block, std::span(static_cast<uint8_t*>(buffer), count * block_size),
                    selection, sub_channel_size);
  });
}

// Where the order cannot be found out, the samples count as not swapped, so that a read that
// succeeded is not lost over it.
bool MmcDriver::ReadsAudioSwapped() {
  bool swapped = false;
  Attempt([&] { swapped = audio_order_.IsSwapped(device_); });
  return swapped;
}

DriveError MmcDriver::ReadCdText(std::vector<uint8_t>& packs) {
  packs.clear();
  return Run([&] {
    Require(!session_, DriveError::DriveInUse);
    try {
      // The loop refers to a data member of the temporary answer, which keeps the whole answer
      // alive until the loop ends.
      for (const auto& pack : ReadCdTextPacks(device_).packs) {
        packs.insert(packs.end(), pack.begin(), pack.end());
      }
    } catch (const Failure& failure) {
      // What a drive answers for a disc that has none.
      if (failure.error != DriveError::IllegalRequest) throw;
    }
  });
}

DriveError MmcDriver::ReadIsrc(int32_t track_number, std::string& isrc) {
  isrc.clear();
  return Run([&] {
    // Checked before the cast to a byte, which would turn 256 into track 0.
    Require(track_number > 0 && track_number <= UINT8_MAX, DriveError::InvalidParameter);
    Require(!session_, DriveError::DriveInUse);
    const SubChannelData answer =
        ReadSubChannel(device_, SubChannelData::Format::Isrc, static_cast<uint8_t>(track_number));
    // A track without an ISRC is no error: the string stays empty.
    if (answer.valid) isrc = answer.number;
  });
}

DriveError MmcDriver::ReadMcn(std::string& mcn) {
  mcn.clear();
  return Run([&] {
    Require(!session_, DriveError::DriveInUse);
    const SubChannelData answer = ReadSubChannel(device_, SubChannelData::Format::CatalogNumber);
    // Likewise empty, without an error, for a disc that carries no number.
    if (answer.valid) mcn = answer.number;
  });
}

}  // namespace vorx::mmc
