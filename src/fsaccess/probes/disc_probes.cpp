#include "fsaccess/probes/disc_probes.h"

#include <string_view>

#include "contracts/drive/drive_driver.h"
#include "formats/udf/descriptor_tag.h"

namespace vorx {
namespace {

using namespace std::string_view_literals;

constexpr uint32_t kSectorSize = 2048;
constexpr uint32_t kHeadSectors = 32;
constexpr uint32_t kFirstDescriptor = 16 * kSectorSize;  // ECMA-119 6.2.1
constexpr uint8_t kTerminatorType = 255;
constexpr uint32_t kMainSequenceLocation = 20;  // in an anchor, ECMA-167 3/10.2

struct Signature {
  uint32_t offset;
  std::string_view bytes;

  bool IsIn(ByteView data) const { return data.Text(offset, bytes.size()) == bytes; }
};

constexpr Signature kPrimaryDescriptor = {kFirstDescriptor, "\1CD001\1\0"sv};
constexpr Signature kBootRecord = {kFirstDescriptor + kSectorSize,
                                   "\0CD001\1EL TORITO SPECIFICATION\0\0"sv};
constexpr Signature kFirstApplePartition = {512, "PM"};
constexpr Signature kSecondApplePartition = {1024, "PM"};
constexpr Signature kCdrfs = {33920, "CDRFS"};
constexpr Signature kDirectCd = {2437, "*Adaptec DirectCD"};
constexpr Signature kPacketCd = {389, "*CEQUADRAT Packet"};

// These count from the start of a descriptor.
constexpr Signature kSupplementaryDescriptor = {0, "\2CD001\1\0"sv};
constexpr Signature kJolietLevels[] = {{88, "%/@"}, {88, "%/C"}, {88, "%/E"}};

bool HasJoliet(ByteView head) {
  for (uint64_t at = kFirstDescriptor; head.Contains(at, kSectorSize); at += kSectorSize) {
    const ByteView descriptor = head.Sub(at, kSectorSize);
    if (descriptor.U8(0) == kTerminatorType) break;
    if (kSupplementaryDescriptor.IsIn(descriptor) &&
        std::ranges::any_of(kJolietLevels,
                            [&](Signature level) { return level.IsIn(descriptor); })) {
      return true;
    }
  }
  return false;
}

std::vector<uint8_t> ReadOrNothing(CDRDriver& drive, int32_t block, uint32_t count) {
  std::vector<uint8_t> bytes(count * kSectorSize);
  if (drive.ReadSectors(bytes.data(), block, count) != DriveError::Ok) bytes.clear();
  return bytes;
}

}  // namespace

DiscFileSystem DetectDiscFileSystem(ByteView head) {
  using enum DiscFileSystem;
  const bool apple = kFirstApplePartition.IsIn(head) && kSecondApplePartition.IsIn(head);
  const bool bootable = kBootRecord.IsIn(head);
  if (kPrimaryDescriptor.IsIn(head)) {
    if (apple) return IsoApple;
    if (HasJoliet(head)) return bootable ? BootableIsoJoliet : IsoJoliet;
    return bootable ? BootableIso : Iso;
  }
  if (HasJoliet(head)) return bootable ? BootableJoliet : Joliet;
  if (apple) return Apple;
  if (kCdrfs.IsIn(head)) return Cdrfs;
  if (kDirectCd.IsIn(head)) return DirectCd;
  return kPacketCd.IsIn(head) ? PacketCd : Unknown;
}

bool IsUdfAnchorVolumeDescriptor(ByteView sector) {
  return sector.size() >= kSectorSize && CUDF_AnchorVolumeDescriptor(sector).IsValid();
}

std::vector<uint8_t> ReadFirstUdfDescriptor(CDRDriver& drive, int32_t first_block) {
  const uint32_t anchor_block = first_block + kUdfAnchorBlock;
  const std::vector<uint8_t> anchor = ReadOrNothing(drive, anchor_block, 1);
  if (!IsUdfAnchorVolumeDescriptor(anchor)) return {};
  // Both count from the same origin, be it the disc's start or the track's.
  const uint32_t distance =
      ByteView(anchor).Le32(kMainSequenceLocation) - ReadUdfTag(anchor).location;
  return ReadOrNothing(drive, anchor_block + distance, 1);
}

DiscFileSystem ProbeTrack(CDRDriver& drive, int32_t first_block) {
  using enum DiscFileSystem;
  const DiscFileSystem kind = DetectDiscFileSystem(ReadOrNothing(drive, first_block, kHeadSectors));
  // One sector only: those behind the anchor need not be recorded.
  if (!IsUdfAnchorVolumeDescriptor(ReadOrNothing(drive, first_block + kUdfAnchorBlock, 1)))
    return kind;
  if (kind == Unknown) return Udf;
  return kind == Iso || kind == IsoJoliet ? IsoUdf : kind;
}

}  // namespace vorx
