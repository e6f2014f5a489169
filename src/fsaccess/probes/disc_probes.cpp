/*
 * Recognises file systems by signatures and descriptors in the first sectors of a track, and UDF
 * by an anchor that lies farther in. ProbeTrack reads both places and merges the answers. A failed
 * read becomes an empty vector, which then matches nothing, so the tests need no error path of
 * their own.
 */
#include "fsaccess/probes/disc_probes.h"

#include <string_view>

#include "contracts/drive/drive_driver.h"
#include "formats/iso9660/el_torito.h"
#include "formats/iso9660/volume_descriptor.h"
#include "formats/udf/descriptor_tag.h"
#include "formats/udf/fields.h"

namespace vorx {
namespace {

using iso9660::kSectorSize;
// 65536 bytes: the system area of 16 sectors and up to 16 volume descriptors behind it. The
// farthest signature, at 33920, lies within them.
constexpr uint32_t kHeadSectors = 32;
constexpr uint32_t kFirstDescriptor = iso9660::kSystemAreaBlocks * kSectorSize;

struct Signature {
  uint32_t offset;
  std::string_view bytes;

  bool IsIn(ByteView data) const { return data.Text(offset, bytes.size()) == bytes; }
};

constexpr Signature kFirstApplePartition = {512, "PM"};
constexpr Signature kSecondApplePartition = {1024, "PM"};
constexpr Signature kCdrfs = {33920, "CDRFS"};
constexpr Signature kDirectCd = {2437, "*Adaptec DirectCD"};
constexpr Signature kPacketCd = {389, "*CEQUADRAT Packet"};

// The descriptor of the set that begins at `index`, where the sectors hold it.
ByteView DescriptorAt(ByteView head, uint32_t index) {
  const uint64_t at = kFirstDescriptor + uint64_t{index} * kSectorSize;
  return head.Contains(at, kSectorSize) ? head.Sub(at, kSectorSize) : ByteView();
}

bool HasJoliet(ByteView head) {
  // Ends at the terminator or, where a set has none, at the end of the head, for which
  // DescriptorAt answers an empty view. Index 0 is searched too, so Joliet is found without a
  // primary descriptor.
  for (uint32_t index = 0; !DescriptorAt(head, index).empty(); ++index) {
    const ByteView descriptor = DescriptorAt(head, index);
    if (iso9660::HasTerminatorType(descriptor)) break;
    if (iso9660::GetHierarchyKind(descriptor) == iso9660::HierarchyKind::Joliet) return true;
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
  // A boot record counts only as the second descriptor, in sector 17 of the track, where El Torito
  // puts it.
  const bool bootable = iso9660::BootRecord::Parse(DescriptorAt(head, 1)).has_value();
  // The order decides what is reported: with a primary descriptor, Apple partitions hide both
  // Joliet and the boot record. The last three signatures matter only when nothing else was found.
  if (iso9660::GetHierarchyKind(DescriptorAt(head, 0)) == iso9660::HierarchyKind::Primary) {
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
  // The size is tested first, so that the empty result of a failed read is refused before its
  // fields are looked at.
  return sector.size() >= kSectorSize && CUDF_AnchorVolumeDescriptor(sector).IsValid();
}

std::vector<uint8_t> ReadFirstUdfDescriptor(CDRDriver& drive, int32_t first_block) {
  const uint32_t anchor_block = first_block + kUdfAnchorBlock;
  const std::vector<uint8_t> anchor = ReadOrNothing(drive, anchor_block, 1);
  if (!IsUdfAnchorVolumeDescriptor(anchor)) return {};
  // Both count from the same origin, be it the disc's start or the track's.
  const udf::SectorRun main_sequence =
      udf::ReadSectorRun(ByteView(anchor).Sub(udf::anchor::kMainSequence));
  // The sequence may lie before the anchor. If the anchor at block 1256 calls itself 256 and names
  // 32, the difference wraps, and adding it to 1256 wraps back to 1032.
  const uint32_t distance = main_sequence.sector - ReadUdfTag(anchor).location;
  return ReadOrNothing(drive, anchor_block + distance, 1);
}

DiscFileSystem ProbeTrack(CDRDriver& drive, int32_t first_block) {
  using enum DiscFileSystem;
  const DiscFileSystem kind = DetectDiscFileSystem(ReadOrNothing(drive, first_block, kHeadSectors));
  // One sector only: those behind the anchor need not be recorded.
  if (!IsUdfAnchorVolumeDescriptor(ReadOrNothing(drive, first_block + kUdfAnchorBlock, 1)))
    return kind;
  if (kind == Unknown) return Udf;
  // UDF alters only Unknown, Iso and IsoJoliet. A bootable or Apple kind is answered as it is,
  // even when an anchor was found.
  return kind == Iso || kind == IsoJoliet ? IsoUdf : kind;
}

}  // namespace vorx
