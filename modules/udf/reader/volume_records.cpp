/*
 * Tries sector sizes and anchor places in turn and takes the first anchor that leads to a usable
 * descriptor sequence. The anchor fixes from where sectors are counted, then names the main
 * sequence and the reserve, which is read when the main one fails. The logical volume descriptor
 * found there leads on to the integrity sequence, so these reads cannot change places. The results
 * gather in one VolumeRecords, whose sector settings the later reads use.
 */
#include "modules/udf/reader/volume_records.h"

#include <algorithm>
#include <array>

#include "formats/udf/descriptor_tag.h"

namespace vorx::udf {
namespace {

using fsdriver::Medium;

constexpr uint32_t kSectorSizes[] = {2048, 512, 4096, 1024};
// These bound sequences that a damaged volume leads in a circle.
constexpr int kMaxSequenceDescriptors = 512;
constexpr int kMaxIntegrityDescriptors = 4096;

// ECMA-167 2/8.3: the descriptors lie 2048 bytes apart, or a sector when that is more.
bool HasRecognitionSequence(const Medium& medium, const Medium::Track& track) {
  constexpr uint32_t kStep = 2048;
  constexpr uint32_t kMaxSteps = 32;
  int empty_steps = 0;
  // Two empty places in a row end the search, as do 32 steps, which cover 64 KiB; a single gap is
  // passed over.
  for (uint32_t step = 0; step < kMaxSteps && empty_steps < 2; ++step) {
    std::array<uint8_t, recognition::kVersion> header;
    if (!medium.Read(track.start + (recognition::kFirstBlock + step) * kStep, header)) return false;
    const std::string_view name = ByteView(header).Text(recognition::kIdentifier, header.size());
    if (name == "NSR02" || name == "NSR03") return true;
    empty_steps = name[0] == '\0' ? empty_steps + 1 : 0;
  }
  return false;
}

PartitionRecord ParsePartition(ByteView descriptor) {
  using namespace partition;
  return {descriptor.Le32(kStart), descriptor.Le32(kLength),
          AccessType(descriptor.Le32(kAccessType)),
          ReadAllocation(descriptor.Sub(kUnallocatedBitmap), AllocationForm::Short),
          ReadAllocation(descriptor.Sub(kFreedBitmap), AllocationForm::Short)};
}

void KeepIfNewer(Bytes* kept, const Bytes& descriptor) {
  // On equal numbers the later one in the sequence wins, hence >= and not >.
  if (ByteView(descriptor).Le32(kSequenceNumber) >= ByteView(*kept).Le32(kSequenceNumber)) {
    *kept = descriptor;
  }
}

// Reads the sectors of a run one after the other; Jump() goes on in another run.
class SequenceReader {
 public:
  // The limit holds for the whole life of the reader: Jump() does not renew it, so pointers that
  // lead back to an earlier run still come to an end.
  SequenceReader(const Sectors& sectors, SectorRun run, int limit)
      : sectors_(sectors), left_(limit) {
    Jump(run);
  }

  void Jump(SectorRun run) {
    next_ = run.sector;
    // Bytes beyond the last whole sector are left out: a run of 5000 bytes in 2048-byte sectors
    // gives two reads.
    end_ = next_ + run.bytes / sectors_.size;
  }

  // Empty at the end of the run and at anything but an intact descriptor.
  Bytes Next() {
    if (next_ >= end_ || left_-- <= 0) return {};
    const auto sector = static_cast<uint32_t>(next_++);
    Bytes bytes = sectors_.Read(sector);
    // The tag's own identifier is handed in as the expected one, so the kind is left for the
    // caller to tell.
    return IsDescriptor(bytes, TagId(ReadUdfTag(bytes).identifier), sector) ? bytes : Bytes();
  }

 private:
  const Sectors& sectors_;
  uint64_t next_ = 0;
  uint64_t end_ = 0;
  int left_;
};

// Collects into locals and fills `records` only on success, so a main sequence that fails leaves
// nothing behind when the reserve is read.
bool ReadSequence(SectorRun run, VolumeRecords* records) {
  Bytes primary, logical, unallocated;
  std::map<uint16_t, Bytes> partitions;
  SequenceReader reader(records->sectors, run, kMaxSequenceDescriptors);
  for (Bytes bytes = reader.Next(); !bytes.empty(); bytes = reader.Next()) {
    const ByteView descriptor(bytes);
    const TagId id{ReadUdfTag(descriptor).identifier};
    if (id == TagId::Terminator) break;
    if (id == TagId::PrimaryVolume) KeepIfNewer(&primary, bytes);
    if (id == TagId::LogicalVolume) KeepIfNewer(&logical, bytes);
    if (id == TagId::UnallocatedSpace) KeepIfNewer(&unallocated, bytes);
    if (id == TagId::Partition)
      KeepIfNewer(&partitions[descriptor.Le16(partition::kNumber)], bytes);
    if (id == TagId::VolumePointer) {
      reader.Jump(ReadSectorRun(descriptor.Sub(volume_pointer::kNextSequence)));
    }
  }
  // A sector size that was guessed wrong is turned down here, since the volume's blocks must be as
  // large as the sectors.
  if (partitions.empty() ||
      ByteView(logical).Le32(logical_volume::kBlockSize) != records->sectors.size) {
    return false;
  }
  records->primary_volume = std::move(primary);
  records->logical_volume = std::move(logical);
  records->unallocated_space = std::move(unallocated);
  for (const auto& [number, bytes] : partitions)
    records->partitions[number] = ParsePartition(bytes);
  return true;
}

// The last one of the sequence holds.
Bytes ReadIntegrity(const VolumeRecords& records) {
  const ByteView run = ByteView(records.logical_volume).Sub(logical_volume::kIntegritySequence);
  SequenceReader reader(records.sectors, ReadSectorRun(run), kMaxIntegrityDescriptors);
  Bytes last;
  for (Bytes bytes; TagId(ReadUdfTag(bytes = reader.Next()).identifier) == TagId::Integrity;) {
    // The next extent is read before the bytes are moved away, and followed at once, even when the
    // current run has sectors left.
    const SectorRun next = ReadSectorRun(ByteView(bytes).Sub(integrity::kNextExtent));
    if (next.bytes > 0) reader.Jump(next);
    last = std::move(bytes);
  }
  return last;
}

// A volume that is written in packets goes on in the tracks up to the next volume.
std::vector<uint64_t> FindTrackEnds(const Sectors& sectors) {
  const Medium& medium = *sectors.medium;
  // Later ends go in at the front. With ends at sectors 1000 and 2000 and a third track that
  // starts its own volume, the result is {1999, 999}.
  std::vector<uint64_t> ends = {sectors.SectorAt(medium.track().end) - 1};
  for (const Medium::Track& track : medium.later_tracks()) {
    if (track.end <= medium.track().end) continue;
    if (HasRecognitionSequence(medium, track)) break;
    ends.insert(ends.begin(), sectors.SectorAt(track.end) - 1);
  }
  return ends;
}

std::optional<VolumeRecords> ReadFromAnchor(const Medium& medium, uint32_t sector_size,
                                            uint64_t sector_in_track) {
  const uint64_t track_start = medium.track().start;
  VolumeRecords records{.sectors = {&medium, sector_size, track_start}};
  const Bytes bytes = records.sectors.Read(sector_in_track);
  const uint32_t location = ReadUdfTag(bytes).location;
  if (!IsDescriptor(bytes, TagId::Anchor, location)) return std::nullopt;

  // A session counts from the start of the disc; an image that was burned as it is, from its own.
  if (location != sector_in_track) records.sectors.origin = 0;
  // With 2048-byte sectors and a track at sector 10000, an anchor at 256 in the track may name
  // 256, which keeps the track's origin, or 10256, which sets it to 0; any other number is
  // rejected.
  if (records.sectors.AddressOf(location) != track_start + sector_in_track * sector_size) {
    return std::nullopt;
  }
  records.main_sequence = ReadSectorRun(ByteView(bytes).Sub(anchor::kMainSequence));
  records.reserve_sequence = ReadSectorRun(ByteView(bytes).Sub(anchor::kReserveSequence));
  if (!ReadSequence(records.main_sequence, &records) &&
      !ReadSequence(records.reserve_sequence, &records)) {
    return std::nullopt;
  }
  // Both steps need what came before: the integrity sequence is named in the logical volume
  // descriptor, and the track ends are counted from the final origin.
  records.integrity = ReadIntegrity(records);
  records.track_ends = FindTrackEnds(records.sectors);
  return records;
}

}  // namespace

std::optional<VolumeRecords> ReadVolumeRecords(const Medium& medium) {
  const Medium::Track& track = medium.track();
  if (!HasRecognitionSequence(medium, track)) return std::nullopt;
  for (uint32_t sector_size : kSectorSizes) {
    const uint64_t count = (track.end - track.start) / sector_size;
    // Keeps count - 1 - kUdfAnchorBlock from wrapping below zero; it is 0 for the shortest track
    // let through.
    if (count <= kUdfAnchorBlock) continue;
    for (uint64_t sector : {uint64_t{kUdfAnchorBlock}, count - 1, count - 1 - kUdfAnchorBlock,
                            uint64_t{anchor::kInterimBlock}}) {
      if (auto records = ReadFromAnchor(medium, sector_size, sector)) return records;
    }
  }
  return std::nullopt;
}

}  // namespace vorx::udf
