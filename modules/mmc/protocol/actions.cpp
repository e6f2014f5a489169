#include "modules/mmc/protocol/actions.h"

namespace vorx::mmc {
namespace {

using namespace std::chrono_literals;

// Closing a dual-layer disc may have to fill most of its second layer.
constexpr Milliseconds kCloseLimit = 90min;
constexpr Milliseconds kEraseLimit = 6h;
constexpr uint32_t kMaxBlocksPerCommand = 32;  // a multiple of every medium's writing unit

// Calls `transfer` with each piece of the data that one command can move, and its first block.
template <typename Byte>
void InPieces(Device& device, int32_t block, std::span<Byte> data, size_t block_size,
              auto transfer) {
  const size_t most =
      std::clamp<size_t>(device.handle().MaxTransferSize() / block_size, 1, kMaxBlocksPerCommand);
  while (data.size() >= block_size) {
    const size_t count = std::min(most, data.size() / block_size);
    transfer(block, count, data.first(count * block_size));
    data = data.subspan(count * block_size);
    block += count;
  }
}

// The data block type of the write parameters page.
std::optional<uint8_t> BlockTypeOf(TRACKMODE mode) {
  switch (mode) {
    case TRM_DATA_MODE1: return 8;
    case TRM_DATA_MODE2_2336: return 9;
    case TRM_DATA_MODE2_FORM1_NOSUB: return 10;
    case TRM_DATA_MODE2_FORM1_SUB: return 11;
    case TRM_DATA_MODE2_2332: return 13;
    default: return std::nullopt;
  }
}

uint8_t ReadCdFields(TRACKMODE mode) {
  enum { kSync = 0x80, kSubHeader = 0x40, kHeader = 0x20, kUserData = 0x10, kEdcEcc = 0x08 };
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

constexpr uint8_t kTestWriteBit = 0x10;

void Fill(Bytes& page, const WriteParameters& parameters) {
  enum { kUnderrunFree = 0x40, kLinkSizeValid = 0x20, kNextSession = 0xC0, kFixedPackets = 0x20 };
  enum { kCdDataTrack = 4, kDvdTrack = 5, kDvdPacketBlocks = 16 };
  const bool incremental = parameters.type == WriteParameters::Type::Incremental;
  const bool cd = parameters.type == WriteParameters::Type::TrackAtOnce;
  const bool mode2 = GetTrackModeDataKind(parameters.mode) == TrackDataKind::Mode2;
  page[0] = ToNumber(ModePage::WriteParameters);  // without the bit that says it can be saved
  page[2] = ToNumber(parameters.type) | (parameters.test_write ? kTestWriteBit : 0) |
            (parameters.underrun_protection ? kUnderrunFree : 0) |
            (incremental ? kLinkSizeValid : 0);
  page[3] = (cd ? kCdDataTrack : kDvdTrack) | (incremental ? kFixedPackets : 0) |
            (parameters.next_session_allowed ? kNextSession : 0);
  page[4] = *BlockTypeOf(parameters.mode);
  page[5] = incremental ? kDvdPacketBlocks : 0;
  page[8] = ToNumber(mode2 ? DISC_TOC_TYPE::CdRomXa : DISC_TOC_TYPE::CdRom);
  WriteBigEndian32(&page[10], incremental ? kDvdPacketBlocks : 0);
  // The sub-header that the drive puts in front of bare form 1 blocks: "data".
  constexpr size_t kSubHeaderAt = 48;
  if (page.size() >= kSubHeaderAt + 4)
    WriteBigEndian32(&page[kSubHeaderAt], mode2 ? 0x00000800 : 0);
}

}  // namespace

void MoveTray(Device& device, bool close, bool immediate) {
  enum { kStart = 0x01, kLoadEject = 0x02 };
  device.Send(Cdb(Opcode::StartStopUnit).U8(1, immediate).U8(4, kLoadEject | (close ? kStart : 0)),
              Manner::Wait);
}

void PreventRemoval(Device& device, bool prevent) {
  device.Send(Cdb(Opcode::PreventAllowRemoval).U8(4, prevent), Manner::Wait);
}

void ReadBlocks(Device& device, int32_t first, std::span<uint8_t> data) {
  InPieces(device, first, data, kBlockSize, [&](int32_t block, size_t count, auto piece) {
    device.Receive(Cdb(Opcode::Read10).U32(2, block).U16(7, count), piece);
  });
}

bool IsReadableCdMode(TRACKMODE mode) { return ReadCdFields(mode) != 0; }

void ReadCdBlocks(Device& device, TRACKMODE mode, int32_t first, std::span<uint8_t> data) {
  const uint8_t fields = ReadCdFields(mode);
  Require(fields != 0, DriveError::ModeNotSupported);
  InPieces(device, first, data, GetTrackModeBlockSize(mode),
           [&](int32_t block, size_t count, auto piece) {
             device.Receive(Cdb(Opcode::ReadCd).U32(2, block).U24(6, count).U8(9, fields), piece);
           });
}

void WriteBlocks(Device& device, int32_t first, std::span<const uint8_t> data, BlockWriting how) {
  constexpr uint8_t kStreaming = 0x80;
  InPieces(device, first, data, how.block_size, [&](int32_t block, size_t count, auto piece) {
    const Cdb cdb = how.streaming
                        ? Cdb(Opcode::Write12).U32(2, block).U32(6, count).U8(10, kStreaming)
                        : Cdb(Opcode::Write10).U32(2, block).U16(7, count);
    try {
      device.Send(cdb, Manner::Record, piece);
    } catch (Failure& failure) {
      // The sense code tells the two apart only for some medium errors.
      if (failure.error == DriveError::ReadError) failure.error = DriveError::WriteError;
      throw;
    }
  });
}

void WriteZeros(Device& device, int32_t block, int32_t count) {
  const Bytes zeros(kMaxBlocksPerCommand * kBlockSize);
  for (const int32_t end = block + count; block < end; block += kMaxBlocksPerCommand) {
    const size_t blocks = std::min<size_t>(end - block, kMaxBlocksPerCommand);
    WriteBlocks(device, block, std::span(zeros).first(blocks * kBlockSize));
  }
}

void SynchronizeCache(Device& device) {
  constexpr uint8_t kImmediate = 0x02;
  device.SendAndAwait(Cdb(Opcode::SynchronizeCache).U8(1, kImmediate), kCloseLimit);
}

bool IsWritableCdMode(TRACKMODE mode) { return BlockTypeOf(mode).has_value(); }

void SetWriteParameters(Device& device, const WriteParameters& parameters) {
  constexpr size_t kHeaderSize = 8, kShortestPage = 16;
  constexpr uint8_t kPageFormat = 0x10;
  Require(IsWritableCdMode(parameters.mode), DriveError::ModeNotSupported);
  Bytes list = ReadModePage(device, ModePage::WriteParameters);
  Require(list.size() >= kShortestPage && list.size() == list[1] + 2u, DriveError::BadDriveAnswer);
  Fill(list, parameters);
  list.insert(list.begin(), kHeaderSize, 0);
  device.Send(Cdb(Opcode::ModeSelect10).U8(1, kPageFormat).U16(7, list.size()), Manner::Wait, list);

  const bool test_write =
      ByteView(ReadModePage(device, ModePage::WriteParameters)).U8(2) & kTestWriteBit;
  Require(test_write == parameters.test_write, DriveError::ModeNotSupported);
}

void SetCdSpeed(Device& device, uint32_t read, uint32_t write) {
  const auto field = [](uint32_t speed) { return std::min<uint32_t>(speed, UINT16_MAX); };
  device.Send(Cdb(Opcode::SetCdSpeed).U16(2, field(read)).U16(4, field(write)), Manner::Wait);
}

void SetStreamingSpeed(Device& device, int32_t last_block, uint32_t read, uint32_t write) {
  constexpr uint32_t kOneSecond = 1000, kBeyondAnyDrive = 0x10000000;
  std::array<uint8_t, 28> descriptor{};
  WriteBigEndian32(&descriptor[8], last_block);
  WriteBigEndian32(&descriptor[12], std::min(read, kBeyondAnyDrive));
  WriteBigEndian32(&descriptor[16], kOneSecond);
  WriteBigEndian32(&descriptor[20], std::min(write, kBeyondAnyDrive));
  WriteBigEndian32(&descriptor[24], kOneSecond);
  device.Send(Cdb(Opcode::SetStreaming).U16(9, descriptor.size()), Manner::Wait, descriptor);
}

void CalibratePower(Device& device) {
  constexpr uint8_t kDoCalibration = 0x01;
  try {
    device.Send(Cdb(Opcode::SendOpcInformation).U8(1, kDoCalibration), Manner::Record);
  } catch (const Failure& failure) {
    // A drive that does not take the command calibrates when it starts to write.
    if (failure.error != DriveError::IllegalRequest) throw;
  }
}

void ReserveBlocks(Device& device, int32_t blocks) {
  device.SendAndAwait(Cdb(Opcode::ReserveTrack).U32(5, blocks), kCloseLimit);
}

void ReserveAt(Device& device, int32_t block) {
  constexpr uint8_t kByAddress = 0x01;
  device.SendAndAwait(Cdb(Opcode::ReserveTrack).U8(1, kByAddress).U32(2, block), kCloseLimit);
}

void SetLayerBoundary(Device& device, int32_t layer0_blocks) {
  std::array<uint8_t, 12> structure{};
  WriteBigEndian16(&structure[0], structure.size() - 2);
  WriteBigEndian32(&structure[8], layer0_blocks);
  device.Send(Cdb(Opcode::SendDiscStructure)
                  .U8(7, ToNumber(DiscStructure::LayerBoundary))
                  .U16(8, structure.size()),
              Manner::Record, structure);
}

void Close(Device& device, CloseOperation operation, uint16_t track) {
  constexpr uint8_t kImmediate = 0x01;
  device.SendAndAwait(
      Cdb(Opcode::CloseTrackSession).U8(1, kImmediate).U8(2, ToNumber(operation)).U16(4, track),
      kCloseLimit);
}

void Blank(Device& device, EraseMode mode) {
  enum { kWholeDisc = 0, kMinimal = 1, kImmediate = 0x10 };
  const uint8_t type = mode == EraseMode::Full ? kWholeDisc : kMinimal;
  device.SendAndAwait(Cdb(Opcode::Blank).U8(1, kImmediate | type), kEraseLimit);
}

void FormatUnit(Device& device, const FormatDescriptor& descriptor) {
  constexpr uint8_t kWithParameterList = 0x11;
  const Bytes list = WriteFormatList(descriptor, /*immediate=*/true);
  device.SendAndAwait(Cdb(Opcode::FormatUnit).U8(1, kWithParameterList), kEraseLimit, list);
}

}  // namespace vorx::mmc
