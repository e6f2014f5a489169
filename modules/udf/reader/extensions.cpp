#include "modules/udf/reader/extensions.h"

#include <algorithm>

#include "contracts/file_system/volume_snapshots.h"
#include "platform/flags.h"
#include "vorx/helpers.h"

namespace vorx::udf {
namespace {

using fsdriver::Extent;
using PublicKind = IVorxFSVolumeExtUDF::PartitionKind;

PublicKind ToPublicKind(PartitionKind kind) {
  switch (kind) {
    case PartitionKind::Virtual: return PublicKind::Virtual;
    case PartitionKind::Sparable: return PublicKind::Sparable;
    case PartitionKind::Metadata: return PublicKind::Metadata;
    default: return PublicKind::Physical;
  }
}

// A spared packet may lie before the partition; its block then wraps around, and so does the sum.
std::vector<VorxUDFDataExtent> ToDataExtents(const LogicalVolume& volume, const StoredEntry& entry,
                                             const std::vector<Extent>& extents) {
  const bool is_embedded = entry.view().form() == AllocationForm::Embedded;
  std::vector<VorxUDFDataExtent> result;
  for (const Extent& extent : extents) {
    if (extent.address == Extent::kHole) {
      result.push_back({0, extent.length, VorxUDFDataExtent::kHole});
    } else if (extent.length > 0) {
      result.push_back(
          {volume.space().sectors().SectorAt(extent.address) - volume.data_partition().start,
           extent.length, is_embedded ? VorxUDFDataExtent::kEmbedded : 0});
    }
  }
  return result;
}

BlockExtent ToBlockExtent(const Sectors& sectors, SectorRun run) {
  return {sectors.OnMedium(run.sector), sectors.CountFor(run.bytes)};
}

BlockExtent ToBlockExtent(const AddressSpace& space, Address start, uint64_t bytes) {
  const Sectors& sectors = space.sectors();
  return {sectors.OnMedium(space.FindSector(start).value_or(0)), sectors.CountFor(bytes)};
}

UdfVolumeFacts::Bitmap DescribeBitmap(const LogicalVolume& volume, uint16_t map, Allocation place) {
  place.start.partition = map;
  UdfVolumeFacts::Bitmap bitmap{.bytes = volume.ReadBitmap(place)};
  if (!bitmap.bytes.empty())
    bitmap.extents = {ToBlockExtent(volume.space(), place.start, place.bytes)};
  return bitmap;
}

void DescribeMap(const LogicalVolume& volume, uint16_t index, UdfVolumeFacts* facts) {
  const AddressSpace& space = volume.space();
  const PartitionMap& map = space.maps()[index];
  UdfVolumeFacts::Partition partition{ToPublicKind(map.kind), ToNumber(map.record.access)};
  if (!map.is_upper()) {
    partition.space = DescribeBitmap(volume, index, map.record.unallocated_bitmap);
    partition.freed = DescribeBitmap(volume, index, map.record.freed_bitmap);
  }
  facts->partitions.push_back(std::move(partition));

  for (const auto& [original, mapped] : map.spared_packets) {
    facts->sparing.push_back({original, mapped});
  }
  for (const auto& [first, allocation] : map.metadata.runs) {
    facts->metadata.push_back({first, ToBlockExtent(space, allocation.start, allocation.bytes)});
  }
  if (map.kind == PartitionKind::Virtual)
    facts->vat_block = space.sectors().OnMedium(map.table_entry);
}

UdfVolumeFacts GetVolumeFacts(const LogicalVolume& volume) {
  const VolumeRecords& records = volume.records();
  const Sectors& sectors = records.sectors;
  const ByteView logical(records.logical_volume);
  UdfVolumeFacts facts{
      .descriptors = {ToBlockExtent(sectors, records.main_sequence),
                      ToBlockExtent(sectors, records.reserve_sequence)},
      .file_set_block = ToBlockExtent(volume.space(), volume.file_set(), 0).start,
      .next_unique_id = ByteView(records.integrity).Le64(integrity::kNextUniqueId),
      .integrity = {ToBlockExtent(sectors,
                                  ReadSectorRun(logical.Sub(logical_volume::kIntegritySequence)))},
      .partition_start = sectors.OnMedium(volume.data_partition().start),
      .partition_length = volume.data_partition().length};

  const ByteView unallocated(records.unallocated_space);
  const ByteView runs =
      unallocated.Sub(unallocated_space::kSize,
                      uint64_t{unallocated.Le32(unallocated_space::kRunCount)} * kSectorRunSize);
  for (size_t at = 0; runs.Contains(at, kSectorRunSize); at += kSectorRunSize) {
    facts.unallocated.push_back(ToBlockExtent(sectors, ReadSectorRun(runs.Sub(at))));
  }
  for (size_t map = 0; map < volume.space().maps().size(); ++map) {
    DescribeMap(volume, static_cast<uint16_t>(map), &facts);
  }
  return facts;
}

UdfRevisionFacts::Answer<BlockExtent> DescribeMetadataFile(const LogicalVolume& volume,
                                                           const MetadataFile& file) {
  if (file.runs.empty()) return {};
  const auto& [first, last] = file.runs.back();
  BlockExtent extent = ToBlockExtent(volume.space(), file.entry, last.bytes);
  extent.length += first;
  return {FSResult::Ok, extent};
}

UdfRevisionFacts GetRevisionFacts(const LogicalVolume& volume) {
  // The two halves of the revision, each in a word of its own.
  const uint32_t revision = ToNumber(volume.revision());
  UdfRevisionFacts facts{.revision = (revision >> 8) << 16 | (revision & 0xFF)};
  for (const PartitionMap& map : volume.space().maps()) {
    if (map.kind != PartitionKind::Metadata) continue;
    facts.metadata_file = DescribeMetadataFile(volume, map.metadata);
    facts.metadata_mirror_file = DescribeMetadataFile(volume, map.metadata_mirror);
  }

  const VolumeRecords& records = volume.records();
  for (ByteView writer : {ByteView(records.primary_volume).Sub(primary_volume::kImplementation),
                          ByteView(records.logical_volume).Sub(logical_volume::kImplementation)}) {
    const std::string name(ReadEntity(writer));
    if (name.empty() || (!facts.entries.empty() && facts.entries.back().text.value == name))
      continue;
    facts.entries.push_back({{FSResult::Ok, name}, {FSResult::Ok, writer.Le32(entity::kSuffix)}});
  }
  return facts;
}

// The data extents of a file, changed on the medium as they are changed here.
class EditableDataExtents final : public ExtensionImpl<IVorxFSExtUDFFileDataExtents> {
 public:
  EditableDataExtents(VolumeEditor& editor, StoredEntry& entry,
                      std::vector<VorxUDFDataExtent> extents, uint64_t file_entry_block)
      : editor_(editor),
        entry_(entry),
        extents_(std::move(extents)),
        file_entry_block_(file_entry_block) {}

  uint32_t GetExtentCount() const override { return static_cast<uint32_t>(extents_.size()); }
  FSResult GetExtent(uint32_t index, VorxUDFDataExtent* extent) const override {
    if (index >= extents_.size()) return FSResult::ReadFailed;
    *extent = extents_[index];
    return FSResult::Ok;
  }
  FSResult SetExtent(uint32_t index, const VorxUDFDataExtent* extent) override {
    if (index >= extents_.size() || !extent) return FSResult::WriteFailed;
    std::vector<VorxUDFDataExtent> changed = extents_;
    changed[index] = *extent;
    return Store(std::move(changed));
  }
  FSResult AddExtent(const VorxUDFDataExtent* extent) override {
    if (!extent) return FSResult::NotSupported;
    std::vector<VorxUDFDataExtent> changed = extents_;
    changed.push_back(*extent);
    return Store(std::move(changed));
  }
  FSResult RemoveExtent(uint32_t index) override {
    if (index >= extents_.size()) return FSResult::WriteFailed;
    std::vector<VorxUDFDataExtent> changed = extents_;
    changed.erase(changed.begin() + index);
    return Store(std::move(changed));
  }
  FSResult GetFileEntryBlock(uint64_t* block) const override {
    *block = file_entry_block_;
    return FSResult::Ok;
  }
  // The entry stays where it is.
  FSResult SetFileEntryBlock(uint64_t) override { return FSResult::NotSupported; }

 private:
  FSResult Store(std::vector<VorxUDFDataExtent> changed) {
    const FSResult result = editor_.WriteAllocations(entry_, changed);
    if (result == FSResult::Ok) extents_ = std::move(changed);
    return result;
  }

  VolumeEditor& editor_;
  StoredEntry& entry_;
  std::vector<VorxUDFDataExtent> extents_;
  uint64_t file_entry_block_;
};

// Grows the volume and hands its new facts to the volume's clone.
FSResult GrowAndTell(VolumeEditor& editor, CCloneVorxFSVolumeExtUDF& facts) {
  const FSResult result = editor.Grow();
  editor.Update(&facts.facts());
  return result;
}

class GrowExtension final : public ExtensionImpl<IVorxFSGrowFileSystem> {
 public:
  GrowExtension(VolumeEditor& editor, CCloneVorxFSVolumeExtUDF& facts)
      : editor_(editor), facts_(facts) {}

  FSResult GrowFileSystem() override { return GrowAndTell(editor_, facts_); }

 private:
  VolumeEditor& editor_;
  CCloneVorxFSVolumeExtUDF& facts_;
};

// A volume that keeps a bitmap takes in the rest of its track as it is.
class UnfinalizeExtension final : public ExtensionImpl<IVorxFSVolumeExtUnfinalize> {
 public:
  UnfinalizeExtension(VolumeEditor& editor, CCloneVorxFSVolumeExtUDF& facts)
      : editor_(editor), facts_(facts) {}

  FSResult UnfinalizeMedium() override { return GrowAndTell(editor_, facts_); }

 private:
  VolumeEditor& editor_;
  CCloneVorxFSVolumeExtUDF& facts_;
};

class SpaceBitmapExtension final : public ExtensionImpl<IVorxFSVolumeExtSpaceBitmap> {
 public:
  SpaceBitmapExtension(VolumeEditor& editor, CCloneVorxFSVolumeExtUDF& facts)
      : editor_(editor), facts_(facts) {}

  FSResult SetFreedSpaceBitmap(uint32_t partition, uint32_t bits, const void* bitmap) override {
    if (partition != 0 || !bitmap || bits % 8 != 0) return FSResult::NotSupported;
    const FSResult result =
        editor_.SetSpaceBitmap(ByteView(static_cast<const uint8_t*>(bitmap), bits / 8));
    editor_.Update(&facts_.facts());
    return result;
  }

 private:
  VolumeEditor& editor_;
  CCloneVorxFSVolumeExtUDF& facts_;
};

}  // namespace

void DescribeEntry(const LogicalVolume& volume, StoredEntry& entry, uint8_t characteristics,
                   VolumeEditor* editor, fsdriver::EntryExtensions* extensions) {
  const Sectors& sectors = volume.space().sectors();
  std::vector<Extent> extents;
  const bool has_extents = volume.space().ListExtents(entry, Copy::Main, &extents);
  if (!has_extents) extents.clear();

  std::vector<BlockExtent> recorded;
  for (const Extent& extent : extents) {
    if (extent.address != Extent::kHole && extent.length > 0) {
      recorded.push_back({extent.address / sectors.size, extent.length});
    }
  }
  extensions->push_back(
      MakeVorxPtr<CCloneVorxFSExtUDF>(std::move(recorded), characteristics, entry.view().flags()));
  const uint64_t entry_block = entry.medium_address() / sectors.size;
  const AllocationForm form = entry.view().form();
  if (has_extents && editor && (form == AllocationForm::Short || form == AllocationForm::Long) &&
      entry.view().type() != FileType::Folder) {
    extensions->push_back(MakeVorxPtr<EditableDataExtents>(
        *editor, entry, ToDataExtents(volume, entry, extents), entry_block));
  } else if (has_extents) {
    extensions->push_back(MakeVorxPtr<CCloneVorxFSExtUDFFileDataExtents>(
        ToDataExtents(volume, entry, extents), entry_block));
  }
  extensions->push_back(MakeVorxPtr<ExtUDFFileEntryClone>(
      Bytes(entry.bytes().begin(), entry.bytes().end()), entry.address().block,
      entry.address().partition, sectors.size));
}

void DescribeVolume(const LogicalVolume& volume, VolumeEditor* editor,
                    fsdriver::VolumeExtensions* extensions) {
  UdfVolumeFacts facts = GetVolumeFacts(volume);
  if (editor) editor->Update(&facts);
  auto udf = MakeVorxPtr<CCloneVorxFSVolumeExtUDF>(std::move(facts));
  CCloneVorxFSVolumeExtUDF& kept = *udf;
  extensions->push_back(std::move(udf));
  extensions->push_back(MakeVorxPtr<CCloneVorxFSVolumeExtUDF2>(GetRevisionFacts(volume)));
  if (editor) {
    extensions->push_back(MakeVorxPtr<GrowExtension>(*editor, kept));
    extensions->push_back(MakeVorxPtr<SpaceBitmapExtension>(*editor, kept));
    extensions->push_back(MakeVorxPtr<UnfinalizeExtension>(*editor, kept));
  }
}

}  // namespace vorx::udf
