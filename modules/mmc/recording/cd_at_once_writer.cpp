/*
 * Turns a planned CD session into one ordered run of blocks, from the lead-in to the end of the
 * session. The constructor checks plan, drive and disc, sets the drive up and writes the lead-in;
 * after that each track passes through BeginTrack, Write and EndTrack in plan order, and Finish
 * ends the session. Track data, pauses, padding and the raw lead-in and lead-out go through
 * WriteData, which hands blocks on after a cue sheet or builds raw ones with sub-channels around
 * them. The position is kept in track_, next_track_ and next_block_, and calls that do not fit it
 * fail.
 */
#include "modules/mmc/recording/cd_at_once_writer.h"

#include <algorithm>

#include "formats/cd/address.h"
#include "formats/cd/cd_text.h"
#include "formats/cd/empty_sector.h"
#include "formats/cd/sector_codec.h"
#include "modules/mmc/medium/medium.h"
#include "modules/mmc/medium/speeds.h"

namespace vorx::mmc {
namespace {

// 26 blocks make 63648 bytes; a 27th would make 66096, more than the 65536 of 64 KiB.
constexpr uint32_t kPieceBlocks = 26;  // of 2448 bytes, within 64 KiB
constexpr size_t kRawBlockSize = cd::kRawSectorSize + cd::kSubChannelSize;
constexpr size_t kXaSubheaderAt = cd::kRawSectorSize - cd::kMode2SectorSize;  // behind the header

bool ChooseRaw(const SessionPlan& plan, const CdMastering& drive) {
  // One track with its own R to W channels makes the whole session raw, because the write type
  // holds for the session and not for a track. A plan that asks for raw does not fall back to a
  // cue sheet: the chosen way must be one that the drive offers.
  const bool host_rw = std::ranges::any_of(
      plan.tracks, [](const TrackPlan& track) { return HasHostRwChannels(track.mode); });
  const bool raw = plan.cd_writing == CdWriting::Raw || !drive.session_at_once || host_rw;
  Require(raw ? drive.raw : drive.session_at_once, DriveError::ModeNotSupported);
  // The lead-in that the driver makes announces no next session.
  Require(!raw || plan.close_disc, DriveError::ModeNotSupported);
  return raw;
}

// The ATIP gives the time in binary; from minute 90 on it lies before block 0.
int32_t LeadInStartOf(const Atip& atip) {
  constexpr int kLeadInMinute = 90, kFramesPerMinute = 60 * cd::kFramesPerSecond;
  const auto& [minute, second, frame] = atip.lead_in_start;
  Require(minute >= kLeadInMinute && second < 60 && frame < cd::kFramesPerSecond,
          DriveError::BadDriveAnswer);
  // A time of 97:15:00 gives 97 * 4500 + 15 * 75 = 437625, less 450000 and 150, so block -12525.
  // The last time before the wrap, 99:59:74, gives -151, just in front of the first pause.
  return minute * kFramesPerMinute + second * cd::kFramesPerSecond + frame -
         100 * kFramesPerMinute - cd::kPauseFrames;
}

size_t HostBlockSize(TRACKMODE mode) { return GetTrackModeBlockSize(mode); }

// Form 1 blocks of bare user data, with or without their sub-header, reach the drive as blocks of
// CD-ROM XA.
bool IsBareForm1(TRACKMODE mode) {
  return mode == TRM_DATA_MODE2_FORM1_NOSUB || mode == TRM_DATA_MODE2_FORM1_SUB;
}

// P and Q stay the driver's, R to W become the host's.
void MergeRwChannels(const uint8_t* host, uint8_t* sub_channels) {
  // Each byte holds one bit of every channel with P and Q on top, so one mask per byte parts the
  // two sources. The P and Q bits in the host's bytes are dropped.
  for (size_t i = 0; i < cd::kSubChannelSize; ++i) {
    sub_channels[i] =
        static_cast<uint8_t>((sub_channels[i] & ~cd::kRwMask) | (host[i] & cd::kRwMask));
  }
}

}  // namespace

// The layout and the choice of raw are made from the member plan_, since the parameter has been
// moved from by then. They depend on plan_ being declared first in the class. A plan that cannot
// be laid out fails here before any command reaches the drive.
CdAtOnceWriter::CdAtOnceWriter(Device& device, SessionPlan plan, const RecordingOptions& options,
                               const CdMastering& drive)
    : device_(device),
      plan_(std::move(plan)),
      options_(options),
      layout_(LayOutCd(plan_)),
      raw_(ChooseRaw(plan_, drive)) {
  device_.Send(Cdb(Opcode::TestUnitReady), Manner::Wait);
  const Medium medium = ReadMedium(device_);
  Require(medium.kind.recording == Recording::Cd, DriveError::MediumNotSupported);
  // A session written at once here is always the disc's first.
  Require(medium.is_untouched(), DriveError::ModeNotSupported);
  // The lead-out's block number equals the count of blocks from 0 up to it, so a session that ends
  // exactly at the usable capacity still fits.
  Require(layout_.lead_out <= ReadDiscCapacity(device_, medium).usable, DriveError::DiscFull);
  Require(plan_.cd_text.empty() || drive.rw_sub_channel, DriveError::ModeNotSupported);
  Attempt([&] { SetSpeeds(device_, medium.kind, 0, plan_.speed); });
  // The drive reads a cue sheet under the session-at-once write type, so the parameters have to be
  // set before the sheet is sent.
  SetParameters(true, plan_.simulate);
  // Calibration uses up part of the disc's power calibration area, which a simulation should leave
  // as it is.
  if (!plan_.simulate) CalibratePower(device_);
  if (!raw_) SendCueSheet(drive);
  lead_in_start_ = LeadInStartOf(ReadAtip(device_));
  // WriteLeadIn and SubChannelMaker both count blocks from lead_in_start_, so it must lie in front
  // of the first pause, which starts at block -150.
  Require(lead_in_start_ < layout_.tracks.front().pause_start, DriveError::BadDriveAnswer);
  // The maker keeps references to plan_ and layout_, which are declared before it and so outlive
  // it. It must exist before WriteLeadIn, whose raw blocks already ask it for their sub-channels.
  if (raw_) sub_channels_.emplace(plan_, layout_, lead_in_start_);
  WriteLeadIn();
  next_block_ = layout_.tracks.front().pause_start;
}

// With at_once false this selects track at once in mode 1 with a control of 0, which Finish and
// Abort use to take the drive out of test writing. Only the first track's mode and control enter
// the parameters; those of later tracks reach the drive in the cue sheet or the sub-channels.
void CdAtOnceWriter::SetParameters(bool at_once, bool test_write) {
  using Type = WriteParameters::Type;
  const TrackPlan& first = plan_.tracks.front();
  SetWriteParameters(device_, {.type = !at_once ? Type::TrackAtOnce
                                       : raw_   ? Type::Raw
                                                : Type::AtOnce,
                               .on_cd = true,
                               .mode = at_once ? first.mode : TRM_DATA_MODE1,
                               .test_write = test_write,
                               .underrun_protection = options_.underrun_protection,
                               .next_session_allowed = !plan_.close_disc,
                               .control = at_once ? first.control : uint8_t{0}});
}

void CdAtOnceWriter::SendCueSheet(const CdMastering& drive) {
  const std::vector<uint8_t> sheet = cd::CueSheet{MakeCueSheet(plan_, layout_)}.Write();
  // A maximum_cue_sheet of 0 sets no limit of the drive's own, and then only the transfer size
  // counts.
  Require(sheet.size() <= device_.handle().MaxTransferSize() &&
              (drive.maximum_cue_sheet == 0 || sheet.size() <= drive.maximum_cue_sheet),
          DriveError::ModeNotSupported);
  // The qualifier is needed, as the member function of the same name hides the free one.
  mmc::SendCueSheet(device_, sheet);
}

// Raw, the lead-in is written whole. After a cue sheet the drive makes it, and takes from the host
// only the R to W channels that carry CD-TEXT.
void CdAtOnceWriter::WriteLeadIn() {
  const int32_t end = layout_.tracks.front().pause_start;
  if (raw_) return WriteEmpty(lead_in_start_, end - lead_in_start_, ModeOf(0));
  if (plan_.cd_text.empty()) return;
  // LayOutCd has refused a CD-TEXT whose size is not a multiple of the pack size, so the division
  // leaves no bytes behind.
  std::vector<cd::PackBytes> packs(plan_.cd_text.size() / cd::CdTextPack::kSize);
  for (size_t i = 0; i < packs.size(); ++i) {
    std::ranges::copy_n(&plan_.cd_text[i * cd::CdTextPack::kSize], cd::CdTextPack::kSize,
                        packs[i].begin());
  }
  Bytes piece;
  for (int32_t block = lead_in_start_; block < end;) {
    const uint32_t count = std::min<int64_t>(kPieceBlocks, end - block);
    piece.clear();
    for (uint32_t i = 0; i < count; ++i) {
      // LeadInRw takes the distance from the start of the lead-in, not the block address, so the
      // packs run on across the borders of pieces.
      const cd::RwBlock rw = cd::LeadInRw(packs, static_cast<uint32_t>(block + i - lead_in_start_));
      piece.insert(piece.end(), rw.begin(), rw.end());
    }
    WriteBlocks(device_, block, piece, {.block_size = cd::kRwBlockSize});
    block += count;
  }
}

// Raw data blocks are empty sectors of their mode, with their own addresses. Empty blocks of
// CD-ROM XA are form 2, as the gaps around a Video CD's tracks are.
void CdAtOnceWriter::WriteEmpty(int32_t block, int32_t count, TRACKMODE mode) {
  // What the driver adds to a track of the host's R to W channels is silence without symbols.
  if (HasHostRwChannels(mode)) mode = TRM_AUDIO_NOPRE;
  const bool raw_data = mode == TRM_DATA_RAW_MODE1 || mode == TRM_DATA_RAW_MODE2;
  const bool xa = mode == TRM_DATA_MODE2_2336;
  // Room for 2352 bytes a block is enough, because the one mode with 2448 has just been replaced
  // by plain audio. Smaller blocks use the front of the buffer at their own stride.
  Bytes empty(kPieceBlocks * cd::kRawSectorSize);
  for (uint32_t i = 0; xa && i < kPieceBlocks; ++i) {
    std::ranges::copy(cd::kEmptyForm2Subheader, &empty[i * cd::kMode2SectorSize]);
  }
  for (const int32_t end = block + count; block < end;) {
    const uint32_t blocks = std::min<int64_t>(kPieceBlocks, end - block);
    // Unlike the other modes, these sectors hold their own address and must be made anew for each
    // piece. A count of 0, as for a track without padding, never enters the outer loop.
    for (uint32_t i = 0; raw_data && i < blocks; ++i) {
      cd::GenRawEmptySector(cd::RawSector(&empty[i * cd::kRawSectorSize], cd::kRawSectorSize), mode,
                            block + static_cast<int32_t>(i));
    }
    WriteData(empty.data(), block, blocks, mode);
    block += blocks;
  }
}

// Raw, the driver makes what a drive adds to the host's blocks after a cue sheet.
void CdAtOnceWriter::WriteData(const uint8_t* data, int32_t block, uint32_t count, TRACKMODE mode) {
  // WriteForm1 comes back here with 2336-byte blocks, a mode that this test lets pass, so the
  // detour is taken once.
  if (IsBareForm1(mode)) return WriteForm1(data, block, count, mode);
  const size_t size = HostBlockSize(mode);
  if (!raw_) {
    return WriteBlocks(device_, block, std::span(data, count * size),
                       {.block_size = static_cast<uint32_t>(size)});
  }
  const bool audio = GetTrackModeDataKind(mode) == TrackDataKind::Audio;
  const bool host_rw = HasHostRwChannels(mode);
  Bytes piece(std::min(count, kPieceBlocks) * kRawBlockSize);
  for (uint32_t done = 0; done < count;) {
    const uint32_t blocks = std::min(count - done, kPieceBlocks);
    for (uint32_t i = 0; i < blocks; ++i, ++done) {
      const int32_t at = block + static_cast<int32_t>(done);
      uint8_t* const raw = &piece[i * kRawBlockSize];
      const cd::RawSector sector(raw, cd::kRawSectorSize);
      const uint8_t* const source = data + done * size;
      // What the host left out decides the work: 2352 bytes are taken as they are, 2336 get what
      // stands in front of the sub-header, and bare user data becomes a mode 1 sector. Audio is
      // tested first, since its blocks may be 2448 bytes long, of which the samples are the first
      // 2352.
      if (audio || size == cd::kRawSectorSize) {
        // Any R to W channels behind the samples are merged below.
        std::copy_n(source, cd::kRawSectorSize, raw);
      } else if (size == cd::kMode2SectorSize) {
        std::copy_n(source, size, raw + kXaSubheaderAt);
        cd::CompleteXaSector(sector, at);
      } else {
        cd::GenECCAndEDC_Mode1(cd::SectorUserData(source, kBlockSize), at, sector);
      }
      const auto sub_channels = sub_channels_->At(at);
      std::ranges::copy(sub_channels, raw + cd::kRawSectorSize);
      if (host_rw) MergeRwChannels(source + cd::kRawSectorSize, raw + cd::kRawSectorSize);
    }
    // The inner loop has already moved done past this piece, so its first block lies `blocks`
    // further back.
    WriteBlocks(device_, block + static_cast<int32_t>(done - blocks),
                std::span(piece).first(blocks * kRawBlockSize), {.block_size = kRawBlockSize});
  }
}

void CdAtOnceWriter::WriteForm1(const uint8_t* data, int32_t block, uint32_t count,
                                TRACKMODE mode) {
  const size_t size = HostBlockSize(mode);
  const bool with_subheader = mode == TRM_DATA_MODE2_FORM1_SUB;
  const size_t subheader_size = with_subheader ? cd::kDataSubheader.size() : 0;
  Bytes xa(kPieceBlocks * cd::kMode2SectorSize);
  for (uint32_t done = 0; done < count;) {
    const uint32_t blocks = std::min(count - done, kPieceBlocks);
    for (uint32_t i = 0; i < blocks; ++i) {
      const uint8_t* const source = data + size_t{done + i} * size;
      const cd::Subheader subheader(with_subheader ? source : cd::kDataSubheader.data(),
                                    cd::kDataSubheader.size());
      cd::Convert2kToMode2Form1With2336(cd::SectorUserData(source + subheader_size, kBlockSize),
                                        subheader,
                                        std::span<uint8_t, cd::kMode2SectorSize>(
                                            &xa[i * cd::kMode2SectorSize], cd::kMode2SectorSize));
    }
    // In raw mode WriteData completes these blocks to full sectors; after a cue sheet they go out
    // as they are, matching the XA form that the sheet gives for both modes.
    WriteData(xa.data(), block + static_cast<int32_t>(done), blocks, TRM_DATA_MODE2_2336);
    done += blocks;
  }
}

int32_t CdAtOnceWriter::BeginTrack(size_t index) {
  Require(!track_ && index == next_track_, DriveError::InvalidParameter);
  const TrackLayout& placed = layout_.tracks[index];
  track_ = index;
  next_block_ = placed.pause_start;
  // When the host sends the pause itself, next_block_ stays at the pause's start and the first
  // Write must begin there, in front of the block that is returned.
  if (!plan_.tracks[index].pause_from_host) {
    WriteEmpty(placed.pause_start, placed.start - placed.pause_start, ModeOf(index));
    next_block_ = placed.start;
  }
  return placed.start;
}

void CdAtOnceWriter::Write(const uint8_t* data, int32_t block, uint32_t count) {
  Require(track_.has_value(), DriveError::InvalidWriteAddress);
  const int32_t data_end = layout_.tracks[*track_].start + plan_.tracks[*track_].blocks;
  // The order of the two tests matters: once block equals next_block_ it cannot lie behind
  // data_end, so the difference is not negative and does not wrap to a huge count.
  Require(block == next_block_ && count <= static_cast<uint32_t>(data_end - block),
          DriveError::InvalidWriteAddress);
  WriteData(data, block, count, ModeOf(*track_));
  next_block_ += count;
}

void CdAtOnceWriter::EndTrack() {
  Require(track_.has_value(), DriveError::InvalidParameter);
  const TrackLayout& placed = layout_.tracks[*track_];
  Require(next_block_ == placed.start + static_cast<int32_t>(plan_.tracks[*track_].blocks),
          DriveError::InvalidParameter);
  // Fills a short track up to its laid-out end: one of 200 blocks gets 100 empty ones, one of 300
  // or more gets none.
  WriteEmpty(next_block_, placed.end - next_block_, ModeOf(*track_));
  next_block_ = placed.end;
  track_.reset();
  ++next_track_;
}

void CdAtOnceWriter::Finish() {
  Require(!track_ && next_track_ == plan_.tracks.size(), DriveError::InvalidParameter);
  // All tracks are done, so next_track_ - 1 is the last one, and the lead-out takes its mode.
  if (raw_) WriteEmpty(layout_.lead_out, kLeadOutBlocks, ModeOf(next_track_ - 1));
  // After a cue sheet the drive writes the lead-out itself.
  SynchronizeCache(device_);
  if (plan_.simulate) SetParameters(false, false);
}

void CdAtOnceWriter::Abort() {
  // Unlike Finish, this asks for no particular state and may come in the middle of a track;
  // neither padding nor lead-out is written.
  Attempt([&] { SynchronizeCache(device_); });
  if (plan_.simulate) Attempt([&] { SetParameters(false, false); });
}

}  // namespace vorx::mmc
