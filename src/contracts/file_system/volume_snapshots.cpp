#include "contracts/file_system/volume_snapshots.h"
#include "vorx/helpers.h"

#include <algorithm>

namespace vorx {
namespace {

using Udf = IVorxFSVolumeExtUDF;

// A list of `count` elements, each filled by `read(index, element)`.
template <typename T, typename Read>
std::vector<T> ReadList(uint32_t count, Read read) {
  std::vector<T> list(count);
  for (uint32_t i = 0; i < count; ++i) read(i, list[i]);
  return list;
}

template <typename Getter, typename... Partition>
std::vector<BlockExtent> ReadExtents(const Udf& udf, uint32_t count, Getter get, Partition... p) {
  return ReadList<BlockExtent>(count, [&](uint32_t i, BlockExtent& extent) {
    (udf.*get)(p..., i, &extent.start, &extent.length);
  });
}

void ReadPartition(const Udf& udf, uint32_t p, UdfVolumeFacts::Partition& partition) {
  udf.GetPartitionRecord(p, &partition.kind, &partition.access_type);
  auto& space = partition.space;
  auto& freed = partition.freed;
  space.extents = ReadExtents(udf, udf.GetSpaceBitmapExtentCount(p), &Udf::GetSpaceBitmapExtent, p);
  space.bytes.resize(udf.GetSpaceBitmapSize(p));
  udf.GetSpaceBitmap(p, space.bytes.data(), static_cast<uint32_t>(space.bytes.size()));
  freed.extents = ReadExtents(udf, udf.GetFreedBitmapExtentCount(p), &Udf::GetFreedBitmapExtent, p);
  freed.bytes.resize(udf.GetFreedBitmapSize(p));
  udf.GetFreedBitmap(p, freed.bytes.data(), static_cast<uint32_t>(freed.bytes.size()));
}

FSResult Answer(const UdfRevisionFacts::Answer<BlockExtent>& extent, uint64_t* block,
                uint64_t* length) {
  *block = extent.value.start;
  *length = extent.value.length;
  return extent.result;
}

template <typename Snapshot, typename Interface>
VorxPtr<IVorxFileSystemVolumeExtension> Copy(const IVorxFileSystemVolumeExtension& source) {
  return MakeVorxPtr<Snapshot>(static_cast<const Interface&>(source));
}

}  // namespace

CCloneVorxFSVolumeExtProperties::CCloneVorxFSVolumeExtProperties(
    const IVorxFSVolumeExtProperties& source)
    : values_{source.GetFileNameProperty(), source.GetDateAccuracy(), source.GetFileSizeProperty(),
              source.GetVolumeRank()} {}

CCloneVorxFSExtRSATV1::CCloneVorxFSExtRSATV1(const IVorxFSExtRSATV1& source)
    : version_(source.GetVersion()),
      reserved_{source.GetReservedStart(), source.GetReservedLength()},
      flags_(source.GetFlags()),
      table_block_(source.GetTableBlock()),
      entries_(ReadList<uint32_t>(source.GetEntryCount(), [&](uint32_t i, uint32_t& entry) {
        entry = source.GetEntry(i);
      })) {}

CCloneVorxFSVolumeExtUDF::CCloneVorxFSVolumeExtUDF(const Udf& udf) {
  facts_.descriptors = ReadExtents(udf, udf.GetDescriptorExtentCount(), &Udf::GetDescriptorExtent);
  facts_.file_set_block = udf.GetFileSetBlock();
  facts_.next_unique_id = udf.GetNextUniqueId();
  facts_.integrity = ReadExtents(udf, udf.GetIntegrityExtentCount(), &Udf::GetIntegrityExtent);
  facts_.sparing = ReadList<UdfVolumeFacts::SparingEntry>(
      udf.GetSparingEntryCount(),
      [&](uint32_t i, auto& entry) { udf.GetSparingEntry(i, &entry.original, &entry.mapped); });
  facts_.metadata = ReadList<UdfVolumeFacts::MetadataExtent>(
      udf.GetMetadataExtentCount(), [&](uint32_t i, auto& extent) {
        udf.GetMetadataExtent(i, &extent.logical, &extent.blocks.start, &extent.blocks.length);
      });
  udf.GetPartitionStart(&facts_.partition_start);
  udf.GetPartitionLength(&facts_.partition_length);
  facts_.unallocated =
      ReadExtents(udf, udf.GetUnallocatedExtentCount(), &Udf::GetUnallocatedExtent);
  facts_.partitions = ReadList<UdfVolumeFacts::Partition>(
      udf.GetPartitionCount(),
      [&](uint32_t p, auto& partition) { ReadPartition(udf, p, partition); });
  udf.GetVatBlock(&facts_.vat_block);
}

FSResult CCloneVorxFSVolumeExtUDF::GetSparingEntry(uint32_t i, uint32_t* original,
                                                   uint32_t* mapped) const {
  if (i >= facts_.sparing.size()) return FSResult::OutOfRange;
  *original = facts_.sparing[i].original;
  *mapped = facts_.sparing[i].mapped;
  return FSResult::Ok;
}

FSResult CCloneVorxFSVolumeExtUDF::GetMetadataExtent(uint32_t i, uint64_t* logical, uint64_t* start,
                                                     uint64_t* length) const {
  if (i >= facts_.metadata.size()) return FSResult::OutOfRange;
  *logical = facts_.metadata[i].logical;
  *start = facts_.metadata[i].blocks.start;
  *length = facts_.metadata[i].blocks.length;
  return FSResult::Ok;
}

FSResult CCloneVorxFSVolumeExtUDF::GetPartitionStart(uint64_t* block) const {
  *block = facts_.partition_start;
  return FSResult::Ok;
}

FSResult CCloneVorxFSVolumeExtUDF::GetPartitionLength(uint32_t* blocks) const {
  *blocks = facts_.partition_length;
  return FSResult::Ok;
}

FSResult CCloneVorxFSVolumeExtUDF::GetVatBlock(uint64_t* block) const {
  *block = facts_.vat_block;
  return *block == 0 ? FSResult::NotSupported : FSResult::Ok;
}

FSResult CCloneVorxFSVolumeExtUDF::GetPartitionRecord(uint32_t p, PartitionKind* kind,
                                                      uint32_t* access_type) const {
  if (p >= GetPartitionCount()) return FSResult::OutOfRange;
  *kind = At(p).kind;
  *access_type = At(p).access_type;
  return FSResult::Ok;
}

const UdfVolumeFacts::Partition& CCloneVorxFSVolumeExtUDF::At(uint32_t partition) const {
  static const UdfVolumeFacts::Partition kNone;
  return partition < GetPartitionCount() ? facts_.partitions[partition] : kNone;
}

FSResult CCloneVorxFSVolumeExtUDF::CopyBitmap(uint32_t partition,
                                              const UdfVolumeFacts::Bitmap& bitmap, void* buffer,
                                              uint32_t size) const {
  if (partition >= GetPartitionCount()) return FSResult::OutOfRange;
  std::copy_n(bitmap.bytes.begin(), std::min(size, Count(bitmap.bytes)),
              static_cast<uint8_t*>(buffer));
  return FSResult::Ok;
}

CCloneVorxFSVolumeExtUDF2::CCloneVorxFSVolumeExtUDF2(const IVorxFSVolumeExtUDF2& source) {
  source.GetRevision(&facts_.revision);
  auto& file = facts_.metadata_file;
  file.result = source.GetMetadataFile(&file.value.start, &file.value.length);
  auto& mirror = facts_.metadata_mirror_file;
  mirror.result = source.GetMetadataMirrorFile(&mirror.value.start, &mirror.value.length);
  facts_.entries =
      ReadList<UdfRevisionFacts::Entry>(source.GetEntryCount(), [&](uint32_t i, auto& entry) {
        const char* text = nullptr;
        entry.text.result = source.GetEntryText(i, &text);
        if (text) entry.text.value = text;
        entry.value.result = source.GetEntryValue(i, &entry.value.value);
      });
}

FSResult CCloneVorxFSVolumeExtUDF2::GetMetadataFile(uint64_t* block, uint64_t* length) const {
  return Answer(facts_.metadata_file, block, length);
}

FSResult CCloneVorxFSVolumeExtUDF2::GetMetadataMirrorFile(uint64_t* block, uint64_t* length) const {
  return Answer(facts_.metadata_mirror_file, block, length);
}

FSResult CCloneVorxFSVolumeExtUDF2::GetEntryText(uint32_t index, const char** text) const {
  if (index >= GetEntryCount()) return FSResult::OutOfRange;
  *text = facts_.entries[index].text.value.c_str();
  return facts_.entries[index].text.result;
}

FSResult CCloneVorxFSVolumeExtUDF2::GetEntryValue(uint32_t index, uint32_t* value) const {
  if (index >= GetEntryCount()) return FSResult::OutOfRange;
  *value = facts_.entries[index].value.value;
  return facts_.entries[index].value.result;
}

VorxPtr<IVorxFileSystemVolumeExtension> CloneVolumeExtension(
    const IVorxFileSystemVolumeExtension* source) {
  using enum VorxFSExtensionsType;
  if (!source) return nullptr;
  switch (source->GetType()) {
    case VolumeProperties:
      return Copy<CCloneVorxFSVolumeExtProperties, IVorxFSVolumeExtProperties>(*source);
    case VolumeRSATV1: return Copy<CCloneVorxFSExtRSATV1, IVorxFSExtRSATV1>(*source);
    case VolumeUDF: return Copy<CCloneVorxFSVolumeExtUDF, Udf>(*source);
    case VolumeUDF2: return Copy<CCloneVorxFSVolumeExtUDF2, IVorxFSVolumeExtUDF2>(*source);
    default: return nullptr;
  }
}

}  // namespace vorx
