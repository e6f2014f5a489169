// What the descriptors of one volume have in common: tags, the writer's mark, and file entries.
#pragma once

#include <span>
#include <vector>

#include "formats/udf/fields.h"
#include "modules/udf/writer/volume_options.h"

namespace vorx::udf {

// One zeroed block that is to be filled.
using Block = std::span<uint8_t, kBlockSize>;

struct EntryFields {
  FileType type = FileType::File;
  uint16_t link_count = 0;
  uint64_t size = 0;
  uint64_t recorded_blocks = 0;
  uint64_t unique_id = 0;
  CPortableTime created;
  CPortableTime modified;
  CPortableTime accessed;
  AllocationForm form = AllocationForm::Short;
};

// Appends the descriptors for `bytes` from `start` on, none of them longer than `max_bytes`.
void AppendAllocations(std::vector<Allocation>* allocations, Address start, uint64_t bytes,
                       uint32_t max_bytes, ExtentType type = ExtentType::Recorded);

class DescriptorWriter {
 public:
  // The longest extent that is a whole number of blocks.
  static constexpr uint32_t kMaxExtentBytes = Allocation::kMaxBytes / kBlockSize * kBlockSize;

  explicit DescriptorWriter(VolumeOptions options) : options_(std::move(options)) {}

  const VolumeOptions& options() const { return options_; }

  // Writes the tag of a descriptor that is otherwise complete.
  void Seal(std::span<uint8_t> descriptor, TagId id, uint32_t location) const;
  static void WriteImplementation(uint8_t* field);
  void WriteDomain(uint8_t* field) const;

  // How many allocation descriptors fit into a file entry, and into one block that continues it.
  size_t EntryCapacity(AllocationForm form) const;
  static size_t ContinuationCapacity(AllocationForm form);

  void WriteEntry(Block block, uint32_t location, const EntryFields& fields,
                  std::span<const Allocation> allocations) const;
  void WriteContinuation(Block block, uint32_t location, AllocationForm form,
                         std::span<const Allocation> allocations) const;

 private:
  const file_entry::Layout& EntryLayout() const;

  VolumeOptions options_;
};

}  // namespace vorx::udf
