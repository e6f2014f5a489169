/*
 * Turns each drive operation into MMC commands sent through a Device, with a failed command or
 * check surfacing as a thrown Failure. Bulk reads and writes go through one splitter that cuts the
 * caller's buffer into pieces the transport can carry and advances the block address with them.
 * Write settings follow a read, change, send and read-back sequence on the drive's own mode page.
 * Lengthy work such as closing, erasing or flushing is started with the immediate bit and then
 * awaited under a generous time limit. No state is kept here between calls, so the order of calls,
 * such as settings before data, is up to the caller.
 */
#include "modules/mmc/protocol/actions.h"

#include "formats/cd/address.h"
#include "formats/cd/sector_codec.h"

namespace vorx::mmc {
namespace {

using namespace std::chrono_literals;

// Closing a dual-layer disc may have to fill most of its second layer.
constexpr Milliseconds kCloseLimit = 90min;
// Shared by Blank and FormatUnit, which may have to pass over the whole disc.
constexpr Milliseconds kEraseLimit = 6h;
constexpr uint32_t kMaxBlocksPerCommand = 512;  // a multiple of every medium's writing unit

// Calls `transfer` with each piece of the data that one command can move, and its first block.
template <typename Byte>
void InPieces(Device& device, int32_t block, std::span<Byte> data, size_t block_size,
              auto transfer) {
  // A transport limit of 65536 bytes gives 32 blocks of 2048 or 27 of 2352. The lower bound of 1
  // keeps the loop moving when the limit is smaller than one block; a count of 0 would never
  // shrink the data.
  const size_t most =
      std::clamp<size_t>(device.handle().MaxTransferSize() / block_size, 1, kMaxBlocksPerCommand);
  // With 32 blocks at most, 100 blocks go as 32, 32, 32 and 4. Empty data issues no command, and a
  // tail shorter than one block is not handed to `transfer`. An exception from `transfer` ends the
  // loop, with the earlier pieces already moved.
  while (data.size() >= block_size) {
    const size_t count = std::min(most, data.size() / block_size);
    transfer(block, count, data.first(count * block_size));
    data = data.subspan(count * block_size);
    block += count;
  }
}

using Page = WriteParametersPage;

// The data block type of the write parameters page.
std::optional<uint8_t> BlockTypeOf(TRACKMODE mode) {
  switch (mode) {
    case TRM_DATA_MODE1: return Page::kMode1;
    case TRM_DATA_MODE2_2336: return Page::kMode2;
    case TRM_DATA_MODE2_FORM1_NOSUB: return Page::kForm1;
    case TRM_DATA_MODE2_FORM1_SUB: return Page::kForm1WithSubHeader;
    case TRM_DATA_MODE2_2332: return Page::kMode2WithSubHeader;
    case TRM_AUDIO_NOPRE:
    case TRM_AUDIO_PRE: return Page::kRaw;
    // Raw data modes end up here, which is why IsWritableCdMode refuses them although
    // PageBlockTypeOf accepts them for writing at once.
    default: return std::nullopt;
  }
}

// Written at once, raw data blocks go as the 2352 bytes that the cue sheet announces.
std::optional<uint8_t> PageBlockTypeOf(const WriteParameters& parameters) {
  using Type = WriteParameters::Type;
  // Tested first because a raw write has the same block type whatever the mode, even one that
  // BlockTypeOf does not know.
  if (parameters.type == Type::Raw) return Page::kRawWithRawPw;
  const bool raw_data =
      parameters.mode == TRM_DATA_RAW_MODE1 || parameters.mode == TRM_DATA_RAW_MODE2;
  if (parameters.type == Type::AtOnce && raw_data) return Page::kRaw;
  return BlockTypeOf(parameters.mode);
}

// Selects the parts of a sector that READ CD returns; their sizes must add up to the mode's block
// size, since ReadCdBlocks splits the buffer by that size. For 2336-byte blocks that is 8 of
// sub-header, 2048 of user data and 280 of EDC/ECC. For audio, the user data is the whole 2352
// bytes. Zero means that the mode cannot be read.
uint8_t ReadCdFields(TRACKMODE mode) {
  using enum ReadCdCommand::Field;
  switch (mode) {
    case TRM_DATA_MODE1:
    case TRM_DATA_MODE2_FORM1_NOSUB:
    case TRM_AUDIO_NOPRE:
    case TRM_AUDIO_PRE: return kUserData;
    case TRM_DATA_MODE2_FORM1_SUB: return kSubHeader | kUserData;
    case TRM_DATA_MODE2_2336: return kSubHeader | kUserData | kEdcEcc;
    case TRM_DATA_RAW_MODE1:
    case TRM_DATA_RAW_MODE2: return kSync | kSubHeader | kHeader | kUserData | kEdcEcc;
    default: return 0;
  }
}

// Applies to data and audio tracks alike, so it is kept apart from the pre-emphasis bit, which
// only audio tracks get.
uint8_t CopyBit(const WriteParameters& parameters) {
  return If(parameters.control & track_control::kCopyPermitted, Page::kCopyPermitted);
}

uint8_t AudioTrackMode(const WriteParameters& parameters) {
  return Page::kAudioTrack | CopyBit(parameters) |
         If(parameters.control & track_control::kPreEmphasis, Page::kPreEmphasis);
}

// Asks the drive anew on each call, which lets SetWriteParameters use it both for the starting
// values and to see what the drive accepted.
WriteParametersPage ReadWriteParameters(Device& device) {
  std::optional<Page> page = Page::Parse(ReadModePage(device, ModePage::WriteParameters));
  Require(page.has_value(), DriveError::BadDriveAnswer);
  return std::move(*page);
}

// Changes what the engine decides in the page that the drive gave, and leaves the rest.
void Fill(Page& page, const WriteParameters& parameters) {
  constexpr uint8_t kDvdPacketBlocks = 16;
  constexpr uint16_t kAudioPause = cd::kPauseFrames;
  // The sub-header that the drive puts in front of bare form 1 blocks: "data".
  constexpr std::array<uint8_t, 4> kDataSubHeader = {0, 0, 0x08, 0};
  using Type = WriteParameters::Type;
  const bool incremental = parameters.type == Type::Incremental;
  // Track-at-once and raw imply a CD; for the other types `on_cd` decides. Without it the track
  // mode is the fixed DVD value and `control` has no effect.
  const bool cd =
      parameters.type == Type::TrackAtOnce || parameters.type == Type::Raw || parameters.on_cd;
  const TrackDataKind kind = GetTrackModeDataKind(parameters.mode);
  const bool mode2 = kind == TrackDataKind::Mode2;
  page.write_type = Page::WriteType{ToNumber(parameters.type)};
  page.test_write = parameters.test_write;
  page.underrun_protection = parameters.underrun_protection;
  // Incremental writing uses fixed packets of 16 blocks, so this flag, the link size, the
  // fixed-packet flag and the packet size have to change together. For other types they are reset,
  // as the page may still hold them from an earlier incremental write.
  page.link_size_valid = incremental;
  page.track_mode = !cd                            ? Page::kDvdTrack
                    : kind == TrackDataKind::Audio ? AudioTrackMode(parameters)
                                                   : Page::kCdDataTrack | CopyBit(parameters);
  page.copy = false;
  page.fixed_packets = incremental;
  page.multi_session =
      parameters.next_session_allowed ? Page::kNextSessionAllowed : Page::kNoNextSession;
  // Dereferenced unchecked: SetWriteParameters has already refused combinations without a block
  // type.
  page.block_type = *PageBlockTypeOf(parameters);
  page.link_size = incremental ? kDvdPacketBlocks : 0;
  page.session_format = mode2 ? Page::kCdRomXa : Page::kCdRom;
  page.packet_size = incremental ? kDvdPacketBlocks : 0;
  page.sub_header = mode2 ? kDataSubHeader : std::array<uint8_t, 4>{};
  // What a drive writes in front of an audio track; another program may have left another length.
  if (cd && kind == TrackDataKind::Audio) page.audio_pause = kAudioPause;
  // An empty string still overwrites the field, so that the ISRC of a previous track is not
  // carried over to this one. The catalog number below is treated the same way.
  page.isrc = parameters.isrc.empty() ? std::array<uint8_t, 16>{} : NumberField(parameters.isrc);
  page.catalog_number =
      parameters.mcn.empty() ? std::array<uint8_t, 16>{} : NumberField(parameters.mcn);
}

}  // namespace

void MoveTray(Device& device, bool close, bool immediate) {
  // With the load/eject bit set, the start bit gives the direction: set loads the disc, clear
  // ejects it.
  device.Send(
      StartStopUnitCommand{.immediate = immediate, .load_eject = true, .start = close}.Write(),
      Manner::Wait);
}

void PreventRemoval(Device& device, bool prevent) {
  device.Send(PreventAllowRemovalCommand{.prevent = prevent}.Write(), Manner::Wait);
}

void ReadBlocks(Device& device, int32_t first, std::span<uint8_t> data) {
  InPieces(device, first, data, kBlockSize, [&](int32_t block, size_t count, auto piece) {
    const BlockTransfer read{.opcode = Opcode::Read10,
                             .block = static_cast<uint32_t>(block),
                             .count = static_cast<uint32_t>(count)};
    device.Receive(read.Write(), piece);
  });
}

bool IsReadableCdMode(TRACKMODE mode) { return ReadCdFields(mode) != 0; }

void ReadCdBlocks(Device& device, TRACKMODE mode, int32_t first, std::span<uint8_t> data) {
  const uint8_t fields = ReadCdFields(mode);
  // Must precede the split: a mode without fields has no layout by which the buffer could be
  // divided.
  Require(fields != 0, DriveError::ModeNotSupported);
  InPieces(device, first, data, GetTrackModeBlockSize(mode),
           [&](int32_t block, size_t count, auto piece) {
             // The cast keeps negative addresses in two's complement, so block -150 in the lead-in
             // area is sent as 0xFFFFFF6A.
             const ReadCdCommand read{.block = static_cast<uint32_t>(block),
                                      .count = static_cast<uint32_t>(count),
                                      .fields = fields};
             device.Receive(read.Write(), piece);
           });
}

void ReadRawCdBlocks(Device& device, int32_t first, std::span<uint8_t> data, uint8_t sub_channel,
                     size_t sub_channel_size) {
  using enum ReadCdCommand::Field;
  // The sub-channel bytes follow each sector in the buffer, so they count towards the block size.
  // With 96 of them a block takes 2448 bytes, and `data` must be sized accordingly.
  InPieces(device, first, data, cd::kRawSectorSize + sub_channel_size,
           [&](int32_t block, size_t count, auto piece) {
             const ReadCdCommand read{.block = static_cast<uint32_t>(block),
                                      .count = static_cast<uint32_t>(count),
                                      .fields = kSync | kSubHeader | kHeader | kUserData | kEdcEcc,
                                      .sub_channel = sub_channel};
             device.Receive(read.Write(), piece);
           });
}

void WriteBlocks(Device& device, int32_t first, std::span<const uint8_t> data, BlockWriting how) {
  InPieces(device, first, data, how.block_size, [&](int32_t block, size_t count, auto piece) {
    const Cdb cdb = BlockTransfer{.opcode = how.streaming ? Opcode::Write12 : Opcode::Write10,
                                  .block = static_cast<uint32_t>(block),
                                  .count = static_cast<uint32_t>(count),
                                  .streaming = how.streaming}
                        .Write();
    try {
      device.Send(cdb, Manner::Record, piece);
    } catch (Failure& failure) {
      // The sense code tells the two apart only for some medium errors.
      if (failure.error == DriveError::ReadError) failure.error = DriveError::WriteError;
      // A bare `throw` passes on the same object, caught by reference, and so keeps the changed
      // error code.
      throw;
    }
  });
}

void WriteZeros(Device& device, int32_t block, int32_t count) {
  // One buffer of 512 blocks, 1 MiB, serves every round. A count of 1200 is written as 512, 512
  // and 176 blocks, which WriteBlocks may split further; a count of zero writes nothing.
  const Bytes zeros(kMaxBlocksPerCommand * kBlockSize);
  for (const int32_t end = block + count; block < end; block += kMaxBlocksPerCommand) {
    const size_t blocks = std::min<size_t>(end - block, kMaxBlocksPerCommand);
    WriteBlocks(device, block, std::span(zeros).first(blocks * kBlockSize));
  }
}

void SynchronizeCache(Device& device) {
  device.SendAndAwait(SynchronizeCacheCommand{.immediate = true}.Write(), kCloseLimit);
}

bool IsWritableCdMode(TRACKMODE mode) { return BlockTypeOf(mode).has_value(); }

void SetWriteParameters(Device& device, const WriteParameters& parameters) {
  // Checked before the drive is touched, so an unsupported mode leaves its page unchanged.
  Require(PageBlockTypeOf(parameters).has_value(), DriveError::ModeNotSupported);
  WriteParametersPage page = ReadWriteParameters(device);
  Fill(page, parameters);
  const Bytes list = WriteModeSelectList(page.Write());
  device.Send(ModeSelectCommand{.list_size = static_cast<uint16_t>(list.size())}.Write(),
              Manner::Wait, list);
  // A drive may accept the page and still ignore the test-write bit. Going on would then burn a
  // disc that was only meant to be simulated.
  Require(ReadWriteParameters(device).test_write == parameters.test_write,
          DriveError::ModeNotSupported);
}

void SetCdSpeed(Device& device, uint32_t read, uint32_t write) {
  const auto field = [](uint32_t speed) {
    // Limits instead of truncating: 70000 becomes 65535, where a plain cast would give 4464.
    return static_cast<uint16_t>(std::min<uint32_t>(speed, UINT16_MAX));
  };
  device.Send(SetCdSpeedCommand{.read = field(read), .write = field(write)}.Write(), Manner::Wait);
}

void SetStreamingSpeed(Device& device, int32_t last_block, uint32_t read, uint32_t write) {
  // Speed is expressed as an amount per time, so with a period of 1000 ms the amount equals the
  // kB/s figure. kFastest is cut to the upper bound.
  constexpr uint32_t kOneSecond = 1000, kBeyondAnyDrive = 0x10000000;
  const Bytes descriptor = StreamingDescriptor{.end_block = static_cast<uint32_t>(last_block),
                                               .read_kilobytes = std::min(read, kBeyondAnyDrive),
                                               .read_milliseconds = kOneSecond,
                                               .write_kilobytes = std::min(write, kBeyondAnyDrive),
                                               .write_milliseconds = kOneSecond}
                               .Write();
  device.Send(SetStreamingCommand{.list_size = StreamingDescriptor::kSize}.Write(), Manner::Wait,
              descriptor);
}

void CalibratePower(Device& device) {
  try {
    device.Send(SendOpcInformationCommand{}.Write(), Manner::Record);
  } catch (const Failure& failure) {
    // A drive that does not take the command calibrates when it starts to write.
    if (failure.error != DriveError::IllegalRequest) throw;
  }
}

void SendCueSheet(Device& device, std::span<const uint8_t> sheet) {
  device.Send(SendCueSheetCommand{.size = static_cast<uint32_t>(sheet.size())}.Write(),
              Manner::Record, sheet);
}

void ReserveBlocks(Device& device, int32_t blocks) {
  device.SendAndAwait(ReserveTrackCommand{.blocks = static_cast<uint32_t>(blocks)}.Write(),
                      kCloseLimit);
}

void ReserveAt(Device& device, int32_t block) {
  // Gives the address where the reservation ends, whereas ReserveBlocks gives its length.
  device.SendAndAwait(
      ReserveTrackCommand{.by_address = true, .address = static_cast<uint32_t>(block)}.Write(),
      kCloseLimit);
}

void SetLayerBoundary(Device& device, int32_t layer0_blocks) {
  const Bytes structure =
      DiscStructureAnswer{
          LayerBoundary{.layer0_blocks = static_cast<uint32_t>(layer0_blocks)}.Write()}
          .Write();
  // The size is that of the wrapped structure, not of the bare layer boundary, because it must
  // match the bytes sent.
  device.Send(SendDiscStructureCommand{.format = ToNumber(DiscStructure::LayerBoundary),
                                       .list_size = static_cast<uint16_t>(structure.size())}
                  .Write(),
              Manner::Record, structure);
}

void Close(Device& device, CloseOperation operation, uint16_t track) {
  const CloseTrackSessionCommand close{
      .immediate = true, .function = ToNumber(operation), .track = track};
  device.SendAndAwait(close.Write(), kCloseLimit);
}

void Blank(Device& device, EraseMode mode) {
  // Any mode other than Full selects minimal blanking.
  const auto type =
      mode == EraseMode::Full ? BlankCommand::Type::WholeDisc : BlankCommand::Type::Minimal;
  device.SendAndAwait(BlankCommand{.immediate = true, .type = ToNumber(type)}.Write(), kEraseLimit);
}

void FormatUnit(Device& device, const FormatDescriptor& descriptor) {
  // For this command the immediate flag travels in the parameter list, not in the command block.
  const Bytes list = WriteFormatList(descriptor, /*immediate=*/true);
  device.SendAndAwait(FormatUnitCommand{}.Write(), kEraseLimit, list);
}

}  // namespace vorx::mmc
