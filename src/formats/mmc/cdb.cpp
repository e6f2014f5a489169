/*
 * Lays out and reads the command blocks that go to a drive. The Make functions and Write() start
 * from a zeroed Cdb with its operation code and chain the fields into it; the Parse() functions
 * take the same offsets and masks apart again. Apart from BlockTransfer, the parsers do not look
 * at the operation code, so a caller picks the parser by OpcodeOf() first. Allocation lengths are
 * mostly left out of the request structs, because AllocationLengthOf() finds them for the commands
 * that ask.
 */
#include "formats/mmc/cdb.h"

#include "formats/mmc/answer.h"

namespace vorx::mmc {
namespace {

constexpr size_t kAllocation6 = 4;   // of the six-byte commands that ask
constexpr size_t kAllocation10 = 7;  // of the ten-byte commands that ask
constexpr size_t kStructureAllocation = 8;
constexpr size_t kAddress = 2;  // a block, in the commands that address one
constexpr size_t kTransferLength10 = 7;
constexpr size_t kTransferLength12 = 6;

// Byte 1 of several commands.
constexpr uint8_t kImmediate = 0x01;
// SYNCHRONIZE CACHE has its immediate bit one place higher than the commands that use kImmediate.
constexpr uint8_t kCacheImmediate = 0x02;
constexpr uint8_t kPageFormat = 0x10;

constexpr uint8_t kNoBlockDescriptors = 0x08;
constexpr uint8_t kPageCodeMask = 0x3F;
constexpr uint8_t kMsfBit = 0x02;
constexpr uint8_t kTocFormatMask = 0x0F;
constexpr uint8_t kVitalProductData = 0x01;
constexpr uint8_t kSelectionMask = 0x03;
constexpr uint8_t kDataTypeMask = 0x07;
// Lies directly above the address type, so that TrackAddress::FirstOpenFrom, 5, is this bit
// together with Number.
constexpr uint8_t kOpenTrackBit = 0x04;
constexpr uint8_t kAddressTypeMask = 0x03;
constexpr uint8_t kMediaTypeMask = 0x0F;
constexpr uint8_t kBluRayMedia = 1;

constexpr size_t kPerformanceDescriptors = 8;
constexpr size_t kPerformanceType = 10;

constexpr uint8_t kStart = 0x01;
constexpr uint8_t kLoadEject = 0x02;
constexpr uint8_t kPrevent = 0x01;
constexpr uint8_t kPersistent = 0x02;
constexpr uint8_t kStreaming = 0x80;  // of WRITE (12)

constexpr size_t kReadCdCount = 6;
constexpr size_t kReadCdFields = 9;
constexpr size_t kReadCdSubChannel = 10;
constexpr int kSectorTypeShift = 2;
constexpr uint8_t kSectorTypeMask = 0x07;

constexpr size_t kCdReadSpeed = 2;
constexpr size_t kCdWriteSpeed = 4;
constexpr size_t kStreamingType = 8;
constexpr size_t kStreamingListSize = 9;
constexpr uint8_t kDoCalibration = 0x01;
constexpr uint8_t kReserveByAddress = 0x01;
// Overlaps the last byte of the address at 2 to 5, so a RESERVE TRACK block can hold only one of
// the two.
constexpr size_t kReservationSize = 5;
constexpr size_t kStructureFormat = 7;
constexpr size_t kCloseFunction = 2;
constexpr uint8_t kCloseFunctionMask = 0x07;
constexpr size_t kCloseTrack = 4;
constexpr uint8_t kBlankImmediate = 0x10;
constexpr uint8_t kBlankTypeMask = 0x07;
constexpr uint8_t kFormatData = 0x10;
constexpr uint8_t kCompleteList = 0x08;
constexpr uint8_t kListFormatMask = 0x07;
constexpr uint8_t kFormatOtherBits = 0xE0;

constexpr uint8_t kSubQ = 0x40;
constexpr size_t kSubChannelFormat = 3;
constexpr size_t kSubChannelTrack = 6;
constexpr size_t kCueSheetSize = 6;

bool Bit(ByteView cdb, size_t at, uint8_t bit) { return (cdb.U8(at) & bit) != 0; }

}  // namespace

// The bytes not set later stay zero. Each setter replaces whole bytes, so flags that share a byte
// must be combined into one call.
Cdb::Cdb(Opcode opcode) {
  bytes_[0] = static_cast<uint8_t>(opcode);
  size_ = CdbSize(opcode);
}

// The top three bits of the code are its group: INQUIRY, 0x12, is in group 0 and takes 6 bytes,
// READ (10), 0x28, is in group 1 and takes 10, and BLANK, 0xA1, is in group 5 and takes 12. The
// remaining groups all count as ten bytes.
size_t CdbSize(Opcode opcode) {
  enum { kSixByteGroup = 0, kTwelveByteGroup = 5 };
  const int group = static_cast<uint8_t>(opcode) >> 5;
  return group == kSixByteGroup ? 6 : group == kTwelveByteGroup ? 12 : 10;
}

Opcode OpcodeOf(ByteView cdb) { return Opcode{cdb.U8(0)}; }

std::optional<uint16_t> AllocationLengthOf(ByteView cdb) {
  switch (OpcodeOf(cdb)) {
    case Opcode::RequestSense: return cdb.U8(kAllocation6);
    // INQUIRY's length has two bytes, at 3 and 4, where REQUEST SENSE has only the one at 4.
    case Opcode::Inquiry: return cdb.Be16(kAllocation6 - 1);
    case Opcode::ReadFormatCapacities:
    case Opcode::ReadSubChannel:
    case Opcode::ReadToc:
    case Opcode::GetConfiguration:
    case Opcode::ReadDiscInformation:
    case Opcode::ReadTrackInformation:
    case Opcode::ModeSense10:
    case Opcode::ReadBufferCapacity: return cdb.Be16(kAllocation10);
    // One byte later than in the ten-byte commands, as byte 7 holds the format.
    case Opcode::ReadDiscStructure: return cdb.Be16(kStructureAllocation);
    // GET PERFORMANCE lands here too: its field counts descriptors, not bytes.
    default: return std::nullopt;
  }
}

// Sets just the low byte of the length. The high byte at 3 stays zero, so AllocationLengthOf()
// returns `size` unchanged.
Cdb MakeInquiry(uint8_t size) { return Cdb(Opcode::Inquiry).U8(kAllocation6, size); }

Cdb MakeGetConfiguration(FeatureSelection selection, uint16_t feature, uint16_t size) {
  return Cdb(Opcode::GetConfiguration)
      .U8(1, static_cast<uint8_t>(selection))
      .U16(2, feature)
      .U16(kAllocation10, size);
}

// The page code shares byte 2 with the page control in the top two bits. A code below 0x40 leaves
// those zero, which asks for the current values.
Cdb MakeModeSense(ModePage page, uint16_t size) {
  return Cdb(Opcode::ModeSense10)
      .U8(1, kNoBlockDescriptors)
      .U8(2, static_cast<uint8_t>(page))
      .U16(kAllocation10, size);
}

Cdb MakeReadDiscInformation(uint16_t size) {
  return Cdb(Opcode::ReadDiscInformation).U16(kAllocation10, size);
}

Cdb MakeReadTrackInformation(TrackAddress addressing, uint32_t number, uint16_t size) {
  return Cdb(Opcode::ReadTrackInformation)
      .U8(1, static_cast<uint8_t>(addressing))
      .U32(kAddress, number)
      .U16(kAllocation10, size);
}

Cdb MakeReadToc(TocFormat format, uint8_t track_or_session, bool msf, uint16_t size) {
  return Cdb(Opcode::ReadToc)
      .U8(1, If(msf, kMsfBit))
      .U8(2, static_cast<uint8_t>(format))
      .U8(6, track_or_session)
      .U16(kAllocation10, size);
}

Cdb MakeReadDiscStructure(DiscStructure format, uint8_t layer, uint32_t address, bool blu_ray,
                          uint16_t size) {
  return Cdb(Opcode::ReadDiscStructure)
      .U8(1, blu_ray ? kBluRayMedia : 0)
      .U32(kAddress, address)
      .U8(6, layer)
      .U8(kStructureFormat, static_cast<uint8_t>(format))
      .U16(kStructureAllocation, size);
}

Cdb MakeReadCapacity() { return Cdb(Opcode::ReadCapacity); }

Cdb MakeReadFormatCapacities(uint16_t size) {
  return Cdb(Opcode::ReadFormatCapacities).U16(kAllocation10, size);
}

Cdb MakeRequestSense(uint8_t size) { return Cdb(Opcode::RequestSense).U8(kAllocation6, size); }

// The limit is a number of descriptors. The caller's buffer needs the header as well: for 4
// descriptors, 8 + 4 * 16 = 72 bytes.
Cdb MakeGetWriteSpeeds(uint16_t descriptors) {
  return Cdb(Opcode::GetPerformance)
      .U16(kPerformanceDescriptors, descriptors)
      .U8(kPerformanceType, kWriteSpeedType);
}

InquiryRequest InquiryRequest::Parse(ByteView cdb) { return {Bit(cdb, 1, kVitalProductData)}; }

GetConfigurationRequest GetConfigurationRequest::Parse(ByteView cdb) {
  return {static_cast<uint8_t>(cdb.U8(1) & kSelectionMask), cdb.Be16(2)};
}

// 0x6A in byte 2 splits into page control 1 and page 0x2A.
ModeSenseRequest ModeSenseRequest::Parse(ByteView cdb) {
  return {static_cast<uint8_t>(cdb.U8(2) >> 6), static_cast<uint8_t>(cdb.U8(2) & kPageCodeMask)};
}

ReadDiscInformationRequest ReadDiscInformationRequest::Parse(ByteView cdb) {
  return {static_cast<uint8_t>(cdb.U8(1) & kDataTypeMask)};
}

// A block made with FirstOpenFrom comes back as `first_open` with addressing Number, not as
// FirstOpenFrom, because the mask keeps two bits. `address` is a block, track or session number
// accordingly.
ReadTrackInformationRequest ReadTrackInformationRequest::Parse(ByteView cdb) {
  return {Bit(cdb, 1, kOpenTrackBit),
          TrackAddress{static_cast<uint8_t>(cdb.U8(1) & kAddressTypeMask)}, cdb.Be32(kAddress)};
}

ReadTocRequest ReadTocRequest::Parse(ByteView cdb) {
  return {Bit(cdb, 1, kMsfBit), static_cast<uint8_t>(cdb.U8(2) & kTocFormatMask), cdb.U8(6)};
}

ReadDiscStructureRequest ReadDiscStructureRequest::Parse(ByteView cdb) {
  // The raw media type is kept beside the flag, so that a drive can tell a reserved type from DVD.
  const uint8_t media_type = cdb.U8(1) & kMediaTypeMask;
  return {media_type == kBluRayMedia, media_type, cdb.Be32(kAddress), cdb.U8(6),
          cdb.U8(kStructureFormat)};
}

GetPerformanceRequest GetPerformanceRequest::Parse(ByteView cdb) {
  return {cdb.Be16(kPerformanceDescriptors), cdb.U8(kPerformanceType)};
}

// Both bits share byte 4: loading writes 3, ejecting 2, and stopping without ejecting 0.
Cdb StartStopUnitCommand::Write() const {
  return Cdb(Opcode::StartStopUnit)
      .U8(1, If(immediate, kImmediate))
      .U8(4, If(load_eject, kLoadEject) | If(start, kStart));
}

StartStopUnitCommand StartStopUnitCommand::Parse(ByteView cdb) {
  return {Bit(cdb, 1, kImmediate), Bit(cdb, 4, kLoadEject), Bit(cdb, 4, kStart)};
}

Cdb PreventAllowRemovalCommand::Write() const {
  return Cdb(Opcode::PreventAllowRemoval)
      .U8(4, If(persistent, kPersistent) | If(prevent, kPrevent));
}

PreventAllowRemovalCommand PreventAllowRemovalCommand::Parse(ByteView cdb) {
  return {Bit(cdb, 4, kPersistent), Bit(cdb, 4, kPrevent)};
}

// In the ten-byte commands the count is cut to 16 bits, so 65536 would become 0; larger transfers
// must be split beforehand. READ CD is not for this builder, although Parse() accepts it: its
// count has three bytes, and ReadCdCommand writes it.
Cdb BlockTransfer::Write() const {
  Cdb cdb(opcode);
  cdb.U32(kAddress, block);
  if (CdbSize(opcode) == 12)
    return cdb.U32(kTransferLength12, count).U8(10, If(streaming, kStreaming));
  return cdb.U16(kTransferLength10, count);
}

std::optional<BlockTransfer> BlockTransfer::Parse(ByteView cdb) {
  const Opcode opcode = OpcodeOf(cdb);
  BlockTransfer transfer{.opcode = opcode, .block = cdb.Be32(kAddress)};
  switch (opcode) {
    case Opcode::Read10:
    case Opcode::Write10: transfer.count = cdb.Be16(kTransferLength10); return transfer;
    case Opcode::Read12:
    case Opcode::Write12:
      transfer.count = cdb.Be32(kTransferLength12);
      transfer.streaming = Bit(cdb, 10, kStreaming);
      return transfer;
    // Byte 9 already holds the field selection. Read as four bytes, a count of 1 with user data,
    // 0x10, would come out as 272.
    case Opcode::ReadCd: transfer.count = cdb.Be24(kReadCdCount); return transfer;
    default: return std::nullopt;
  }
}

// The sector type sits in bits 2 to 4, so Mode1 is written as 0x08. A block in front of 0 is given
// in two's complement: -150 is 0xFFFFFF6A.
Cdb ReadCdCommand::Write() const {
  return Cdb(Opcode::ReadCd)
      .U8(1, static_cast<uint8_t>(static_cast<uint8_t>(expected) << kSectorTypeShift))
      .U32(kAddress, block)
      .U24(kReadCdCount, count)
      .U8(kReadCdFields, fields)
      .U8(kReadCdSubChannel, sub_channel);
}

ReadCdCommand ReadCdCommand::Parse(ByteView cdb) {
  // Three bits can also hold 6 and 7, which have no enumerator, so a switch over the type needs a
  // default.
  return {SectorType{static_cast<uint8_t>(cdb.U8(1) >> kSectorTypeShift & kSectorTypeMask)},
          cdb.Be32(kAddress), cdb.Be24(kReadCdCount), cdb.U8(kReadCdFields),
          cdb.U8(kReadCdSubChannel)};
}

Cdb ReadSubChannelCommand::Write() const {
  return Cdb(Opcode::ReadSubChannel)
      .U8(1, If(msf, kMsfBit))
      .U8(2, If(sub_q, kSubQ))
      .U8(kSubChannelFormat, format)
      .U8(kSubChannelTrack, track)
      .U16(kAllocation10, size);
}

// `format` stays a plain number, so that reserved values reach the caller. `size` is the same
// field that AllocationLengthOf() returns.
ReadSubChannelCommand ReadSubChannelCommand::Parse(ByteView cdb) {
  return {.msf = Bit(cdb, 1, kMsfBit),
          .sub_q = Bit(cdb, 2, kSubQ),
          .format = cdb.U8(kSubChannelFormat),
          .track = cdb.U8(kSubChannelTrack),
          .size = cdb.Be16(kAllocation10)};
}

Cdb SendCueSheetCommand::Write() const {
  return Cdb(Opcode::SendCueSheet).U24(kCueSheetSize, size);
}

SendCueSheetCommand SendCueSheetCommand::Parse(ByteView cdb) { return {cdb.Be24(kCueSheetSize)}; }

// With the bit set, the drive answers before the cache is written out, so success does not yet
// mean that the data is on the disc.
Cdb SynchronizeCacheCommand::Write() const {
  return Cdb(Opcode::SynchronizeCache).U8(1, If(immediate, kCacheImmediate));
}

SynchronizeCacheCommand SynchronizeCacheCommand::Parse(ByteView cdb) {
  return {Bit(cdb, 1, kCacheImmediate)};
}

Cdb ModeSelectCommand::Write() const {
  // The list size takes the place that the allocation length has in MODE SENSE (10), but counts
  // bytes sent to the drive.
  return Cdb(Opcode::ModeSelect10)
      .U8(1, If(page_format, kPageFormat))
      .U16(kAllocation10, list_size);
}

ModeSelectCommand ModeSelectCommand::Parse(ByteView cdb) {
  return {Bit(cdb, 1, kPageFormat), cdb.Be16(kAllocation10)};
}

Cdb SetCdSpeedCommand::Write() const {
  return Cdb(Opcode::SetCdSpeed).U16(kCdReadSpeed, read).U16(kCdWriteSpeed, write);
}

SetCdSpeedCommand SetCdSpeedCommand::Parse(ByteView cdb) {
  return {cdb.Be16(kCdReadSpeed), cdb.Be16(kCdWriteSpeed)};
}

Cdb SetStreamingCommand::Write() const {
  return Cdb(Opcode::SetStreaming).U8(kStreamingType, type).U16(kStreamingListSize, list_size);
}

SetStreamingCommand SetStreamingCommand::Parse(ByteView cdb) {
  return {cdb.U8(kStreamingType), cdb.Be16(kStreamingListSize)};
}

Cdb SendOpcInformationCommand::Write() const {
  return Cdb(Opcode::SendOpcInformation).U8(1, If(calibrate, kDoCalibration));
}

SendOpcInformationCommand SendOpcInformationCommand::Parse(ByteView cdb) {
  return {Bit(cdb, 1, kDoCalibration)};
}

Cdb ReserveTrackCommand::Write() const {
  Cdb cdb(Opcode::ReserveTrack);
  // Returns before the size is written, which would overwrite the lowest byte of the address.
  if (by_address) return cdb.U8(1, kReserveByAddress).U32(kAddress, address);
  return cdb.U32(kReservationSize, blocks);
}

// Both fields are read whichever form was sent, and only the one that `by_address` selects has
// meaning. Address 0x10, for example, also shows up as 0x10000000 `blocks`.
ReserveTrackCommand ReserveTrackCommand::Parse(ByteView cdb) {
  return {Bit(cdb, 1, kReserveByAddress), cdb.Be32(kAddress), cdb.Be32(kReservationSize)};
}

Cdb SendDiscStructureCommand::Write() const {
  return Cdb(Opcode::SendDiscStructure)
      .U8(kStructureFormat, format)
      .U16(kStructureAllocation, list_size);
}

SendDiscStructureCommand SendDiscStructureCommand::Parse(ByteView cdb) {
  return {cdb.U8(kStructureFormat), cdb.Be16(kStructureAllocation)};
}

// The function is written unmasked, while Parse() keeps its low three bits, so only values up to 7
// survive the round trip.
Cdb CloseTrackSessionCommand::Write() const {
  return Cdb(Opcode::CloseTrackSession)
      .U8(1, If(immediate, kImmediate))
      .U8(kCloseFunction, function)
      .U16(kCloseTrack, track);
}

CloseTrackSessionCommand CloseTrackSessionCommand::Parse(ByteView cdb) {
  return {Bit(cdb, 1, kImmediate),
          static_cast<uint8_t>(cdb.U8(kCloseFunction) & kCloseFunctionMask), cdb.Be16(kCloseTrack)};
}

// The immediate bit is at 0x10 because the type fills the low bits. The mask keeps a larger type
// from reaching it; an immediate minimal blanking gives 0x11.
Cdb BlankCommand::Write() const {
  return Cdb(Opcode::Blank).U8(1, If(immediate, kBlankImmediate) | (type & kBlankTypeMask));
}

BlankCommand BlankCommand::Parse(ByteView cdb) {
  return {Bit(cdb, 1, kBlankImmediate), static_cast<uint8_t>(cdb.U8(1) & kBlankTypeMask)};
}

// The four masks cover byte 1 without overlap, so writing a parsed command restores that byte
// exactly. The defaults give 0x11. The immediate flag is not here but in the parameter list, where
// WriteFormatList() puts it.
Cdb FormatUnitCommand::Write() const {
  return Cdb(Opcode::FormatUnit)
      .U8(1, If(format_data, kFormatData) | If(complete_list, kCompleteList) |
                 (list_format & kListFormatMask) | (other_bits & kFormatOtherBits));
}

FormatUnitCommand FormatUnitCommand::Parse(ByteView cdb) {
  return {Bit(cdb, 1, kFormatData), Bit(cdb, 1, kCompleteList),
          static_cast<uint8_t>(cdb.U8(1) & kListFormatMask),
          static_cast<uint8_t>(cdb.U8(1) & kFormatOtherBits)};
}

}  // namespace vorx::mmc
