#include "formats/mmc/cdb.h"

namespace vorx::mmc {
namespace {

constexpr size_t kAllocation10 = 7;  // of the ten-byte commands that ask
constexpr uint8_t kNoBlockDescriptors = 0x08;
constexpr uint8_t kMsfBit = 0x02;
constexpr uint8_t kWriteSpeedType = 0x03;

}  // namespace

Cdb::Cdb(Opcode opcode) {
  enum { kSixByteGroup = 0, kTwelveByteGroup = 5 };
  bytes_[0] = static_cast<uint8_t>(opcode);
  const int group = bytes_[0] >> 5;
  size_ = group == kSixByteGroup ? 6 : group == kTwelveByteGroup ? 12 : 10;
}

Cdb MakeInquiry(uint8_t size) { return Cdb(Opcode::Inquiry).U8(4, size); }

Cdb MakeGetConfiguration(FeatureSelection selection, uint16_t feature, uint16_t size) {
  return Cdb(Opcode::GetConfiguration)
      .U8(1, static_cast<uint8_t>(selection))
      .U16(2, feature)
      .U16(kAllocation10, size);
}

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
      .U32(2, number)
      .U16(kAllocation10, size);
}

Cdb MakeReadToc(TocFormat format, uint8_t track_or_session, bool msf, uint16_t size) {
  return Cdb(Opcode::ReadToc)
      .U8(1, msf ? kMsfBit : 0)
      .U8(2, static_cast<uint8_t>(format))
      .U8(6, track_or_session)
      .U16(kAllocation10, size);
}

Cdb MakeReadDiscStructure(DiscStructure format, uint8_t layer, uint32_t address, bool blu_ray,
                          uint16_t size) {
  constexpr uint8_t kBluRayMedia = 1;
  return Cdb(Opcode::ReadDiscStructure)
      .U8(1, blu_ray ? kBluRayMedia : 0)
      .U32(2, address)
      .U8(6, layer)
      .U8(7, static_cast<uint8_t>(format))
      .U16(8, size);
}

Cdb MakeReadCapacity() { return Cdb(Opcode::ReadCapacity); }

Cdb MakeReadFormatCapacities(uint16_t size) {
  return Cdb(Opcode::ReadFormatCapacities).U16(kAllocation10, size);
}

Cdb MakeRequestSense(uint8_t size) { return Cdb(Opcode::RequestSense).U8(4, size); }

Cdb MakeGetWriteSpeeds(uint16_t descriptors) {
  return Cdb(Opcode::GetPerformance).U16(8, descriptors).U8(10, kWriteSpeedType);
}

}  // namespace vorx::mmc
