#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/iso9660/rock_ridge.h"
#include "formats/iso9660/volume_descriptor.h"
#include "modules/fsdriver/file_system.h"

namespace vorx::iso9660 {

// A file or directory with all of its records put together.
struct IsoNode : fsdriver::Node {
  // What one record describes (ECMA-119 6.5.1).
  struct Section {
    uint64_t block = 0;
    uint32_t size = 0;
    uint8_t file_unit_size = 0;
    uint8_t interleave_gap = 0;
  };

  std::u16string recorded_name;  // the identifier without its version
  std::vector<Section> sections;
  uint8_t flags = 0;
  uint16_t volume_number = 0;
  std::unique_ptr<RockRidge> rock_ridge;
};

// Reads the directories of one hierarchy. Where it has Rock Ridge, relocated directories appear in
// their true place. The nodes are named by their identifiers. The medium outlives the reader.
class DirectoryReader {
 public:
  DirectoryReader(const fsdriver::Medium& medium, VolumeDescriptor descriptor);

  const fsdriver::Medium& medium() const { return medium_; }
  const VolumeDescriptor& descriptor() const { return descriptor_; }
  bool has_rock_ridge() const { return system_use_skip_.has_value(); }

  std::unique_ptr<IsoNode> MakeRoot() const;
  bool Read(const IsoNode& folder, std::vector<std::unique_ptr<IsoNode>>& children) const;
  bool GetExtents(const IsoNode& file, std::vector<fsdriver::Extent>& extents) const;

 private:
  using RecordVisitor = std::function<bool(const DirectoryRecord&)>;

  uint64_t AddressOf(uint64_t block) const { return block * descriptor_.block_size; }
  bool VisitFirstRecord(uint64_t block, const RecordVisitor& visit) const;
  bool VisitRecords(const IsoNode::Section& directory, const RecordVisitor& visit) const;
  std::unique_ptr<IsoNode> MakeNode(const DirectoryRecord& record) const;
  std::unique_ptr<RockRidge> ReadRockRidge(ByteView entries) const;
  bool FollowChildLink(IsoNode& node) const;
  bool HoldsOnlyRelocated(const IsoNode& folder) const;

  const fsdriver::Medium& medium_;
  VolumeDescriptor descriptor_;
  std::optional<uint8_t> system_use_skip_;
};

}  // namespace vorx::iso9660
