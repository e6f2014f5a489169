/*
 * Turns the fields of file entries and their allocation descriptors into the bytes of a block.
 * Extents are first cut to a length that one descriptor can state, then placed in the entry or in
 * blocks that continue it, within what the capacity methods allow. The revision of the volume
 * chooses the entry layout and the tag version. A descriptor is sealed last, because its tag holds
 * a checksum of the contents.
 */
#include "modules/udf/writer/descriptor_writer.h"

#include <algorithm>

#include "formats/udf/descriptor_tag.h"
#include "platform/flags.h"

namespace vorx::udf {
namespace {

constexpr std::string_view kImplementation = "*Vorx";
constexpr uint16_t kTagSerialNumber = 1;

// ECMA-167 4/14.9.5: five bits each for others, the group and the owner.
constexpr uint32_t kExecute = 0x01, kWrite = 0x02, kRead = 0x04, kChangeAttributes = 0x08,
                   kDelete = 0x10;
// Reading and running, 0x05, becomes 0x05 | 0xA0 | 0x1400 = 0x14A5.
constexpr uint32_t ForEveryone(uint32_t rights) { return rights | rights << 5 | rights << 10; }

// Files may be run, as those of an ISO 9660 volume may.
uint32_t Permissions(const VolumeOptions& options, const EntryFields& fields) {
  if (fields.link_count == 0) return 0;  // one of the volume's own files
  if (options.GetAccessType() == AccessType::ReadOnly) return ForEveryone(kRead | kExecute);
  return ForEveryone(kRead | kExecute | kWrite | kChangeAttributes | kDelete);
}

// Packs the descriptors without gaps and returns the bytes they take; the caller must have made
// sure that they fit.
uint32_t WriteAllocations(uint8_t* field, AllocationForm form,
                          std::span<const Allocation> allocations) {
  const size_t size = AllocationSize(form);
  for (size_t i = 0; i < allocations.size(); ++i) {
    WriteAllocation(field + i * size, form, allocations[i]);
  }
  return static_cast<uint32_t>(allocations.size() * size);
}

}  // namespace

void AppendAllocations(std::vector<Allocation>* allocations, Address start, uint64_t bytes,
                       uint32_t max_bytes, ExtentType type) {
  // `max_bytes` must be a multiple of the block size and not 0, as the next part starts on a whole
  // block. In 2048-byte blocks, 10000 bytes from block 5 with a limit of 4096 give 4096 at block
  // 5, 4096 at 7 and 1808 at 9.
  while (bytes > 0) {
    const auto part = static_cast<uint32_t>(std::min<uint64_t>(bytes, max_bytes));
    allocations->push_back({start, part, type});
    // A hole has no place, so its start stays as given.
    if (type != ExtentType::Unallocated) start.block += part / kBlockSize;
    bytes -= part;
  }
}

void DescriptorWriter::Seal(std::span<uint8_t> descriptor, TagId id, uint32_t location) const {
  // The edition of ECMA-167 that the revision builds on.
  const uint16_t version = options_.revision >= Revision::V200 ? 3 : 2;
  WriteUdfTag(descriptor, {ToNumber(id), version, kTagSerialNumber, location});
}

void DescriptorWriter::WriteImplementation(uint8_t* field) { WriteEntity(field, kImplementation); }

void DescriptorWriter::WriteDomain(uint8_t* field) const {
  WriteEntity(field, entity::kDomain, options_.revision);
}

const file_entry::Layout& DescriptorWriter::EntryLayout() const {
  return options_.revision >= Revision::V200 ? file_entry::kExtended : file_entry::kPlain;
}

size_t DescriptorWriter::EntryCapacity(AllocationForm form) const {
  // With 216 bytes before the attributes, a block of 2048 holds (2048 - 216) / 16 = 114
  // descriptors of 16 bytes; the odd 8 bytes stay unused.
  return (kBlockSize - EntryLayout().attributes) / AllocationSize(form);
}

size_t DescriptorWriter::ContinuationCapacity(AllocationForm form) {
  return (kBlockSize - allocation_extent::kDescriptors) / AllocationSize(form);
}

// `allocations` must not exceed EntryCapacity(). Fields that are not written here keep the zeroes
// that the block came with.
void DescriptorWriter::WriteEntry(Block block, uint32_t location, const EntryFields& fields,
                                  std::span<const Allocation> allocations) const {
  using namespace file_entry;
  const Layout& layout = EntryLayout();
  uint8_t* const entry = block.data();
  WriteLittleEndian16(entry + kStrategy, kSingleEntryStrategy);
  WriteLittleEndian16(entry + kMaxEntries, 1);
  entry[kFileType] = ToNumber(fields.type);
  WriteLittleEndian16(entry + kFlags, ToNumber(fields.form));
  WriteLittleEndian32(entry + kUser, kNoOwner);
  WriteLittleEndian32(entry + kGroup, kNoOwner);
  WriteLittleEndian32(entry + kPermissions, Permissions(options_, fields));
  WriteLittleEndian16(entry + kLinkCount, fields.link_count);
  WriteLittleEndian64(entry + kSize, fields.size);
  // An offset of 0 means that the layout lacks the field.
  if (layout.object_size) WriteLittleEndian64(entry + layout.object_size, fields.size);
  WriteLittleEndian64(entry + layout.recorded_blocks, fields.recorded_blocks);
  // Comes before the other times, which may copy its bytes.
  WriteTimestamp(entry + layout.modified, fields.modified);
  // Where the modification time recurs, its bytes are copied.
  const auto write_time = [&](size_t field, CPortableTime time) {
    if (time != fields.modified) return WriteTimestamp(entry + field, time);
    std::copy_n(entry + layout.modified, kTimestampSize, entry + field);
  };
  write_time(layout.accessed, fields.accessed);
  if (layout.created) write_time(layout.created, fields.created);
  write_time(layout.attributes_changed, fields.modified);
  WriteLittleEndian32(entry + layout.checkpoint, 1);
  WriteImplementation(entry + layout.implementation);
  WriteLittleEndian64(entry + layout.unique_id, fields.unique_id);
  const uint32_t length = WriteAllocations(entry + layout.attributes, fields.form, allocations);
  WriteLittleEndian32(entry + layout.descriptors_length, length);
  // The tag is made for just the part in use, without the zeroes that fill up the block.
  Seal(block.first(layout.attributes + length), layout.tag, location);
}

void DescriptorWriter::WriteContinuation(Block block, uint32_t location, AllocationForm form,
                                         std::span<const Allocation> allocations) const {
  using namespace allocation_extent;
  const uint32_t length = WriteAllocations(&block[kDescriptors], form, allocations);
  WriteLittleEndian32(&block[kLength], length);
  Seal(block.first(kDescriptors + length), TagId::AllocationExtent, location);
}

}  // namespace vorx::udf
