// From logical blocks to sectors, and from file entries to the bytes they describe.
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "formats/udf/file_entry.h"
#include "modules/fsdriver/file_system.h"
#include "modules/udf/reader/volume_records.h"

namespace vorx::udf {

// The file that holds the blocks of a metadata partition.
struct MetadataFile {
  struct Run {
    uint32_t first = 0;  // of the partition's blocks
    Allocation allocation;
  };

  Address entry;
  std::vector<Run> runs;  // none when the file cannot be read
};

struct PartitionMap {
  // An upper partition lies in the map `base`, which is not one.
  bool is_upper() const {
    return kind == PartitionKind::Virtual || kind == PartitionKind::Metadata;
  }

  PartitionKind kind = PartitionKind::Physical;
  PartitionRecord record;
  uint16_t base = 0;

  uint32_t packet_blocks = 0;
  std::map<uint32_t, uint32_t> spared_packets;  // first block to first sector
  std::vector<uint32_t> virtual_blocks;
  uint64_t table_entry = 0;  // the sector of the allocation table's file entry
  MetadataFile metadata;
  MetadataFile metadata_mirror;
};

// A file entry that was read.
class StoredEntry {
 public:
  StoredEntry(Bytes block, Address address, uint64_t medium_address);
  StoredEntry(StoredEntry&&) = default;  // the view stays valid, which a copy's would not
  StoredEntry& operator=(StoredEntry&&) = default;

  const FileEntryView& view() const { return *view_; }
  ByteView bytes() const { return bytes_; }
  bool is_valid() const { return view_.has_value(); }
  Address address() const { return address_; }
  uint64_t medium_address() const { return medium_address_; }

 private:
  Bytes bytes_;
  std::optional<FileEntryView> view_;
  Address address_;
  uint64_t medium_address_;
};

// Which of the two copies of a metadata partition to read. Other partitions have only one.
enum class Copy { Main, Mirror };

class AddressSpace {
 public:
  explicit AddressSpace(const Sectors& sectors) : sectors_(sectors) {}

  const Sectors& sectors() const { return sectors_; }
  std::vector<PartitionMap>& maps() { return maps_; }
  const std::vector<PartitionMap>& maps() const { return maps_; }

  std::optional<uint64_t> FindSector(Address address, Copy copy = Copy::Main) const;

  // These two fall back on the mirror. A descriptor is empty when neither copy is intact.
  Bytes ReadDescriptor(Address address, TagId id) const;
  std::optional<StoredEntry> ReadEntry(Address address) const;

  // The descriptors that make up the file's size; the last is cut to it. Not for embedded data.
  bool ListAllocations(const StoredEntry& entry, std::vector<Allocation>* allocations) const;
  // Neighbouring pieces are joined.
  bool AppendExtents(const Allocation& allocation, Copy copy,
                     std::vector<fsdriver::Extent>* extents) const;
  bool ListExtents(const StoredEntry& entry, Copy copy,
                   std::vector<fsdriver::Extent>* extents) const;
  // The whole content of a file that the volume keeps for itself, such as a folder.
  std::optional<Bytes> ReadContent(const StoredEntry& entry, Copy copy = Copy::Main) const;
  std::optional<Bytes> ReadExtents(const std::vector<fsdriver::Extent>& extents) const;

 private:
  struct Run {
    uint64_t sector = 0;
    uint64_t count = 0;  // how many blocks, at least one, follow in one piece
  };

  std::optional<Run> Translate(Address address, Copy copy) const;
  std::optional<Run> TranslateMetadata(const PartitionMap& map, uint32_t block, Copy copy) const;
  static std::optional<Run> TranslateRecorded(const PartitionMap& map, uint64_t block);
  std::optional<StoredEntry> ReadOneEntry(Address address) const;

  Sectors sectors_;
  std::vector<PartitionMap> maps_;
};

}  // namespace vorx::udf
