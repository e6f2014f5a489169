/*
 * Turns the directory records of one hierarchy into nodes and the sections of a file into byte
 * extents. The constructor looks for the Rock Ridge protocol entry in the root's first record, and
 * what it finds decides whether MakeNode parses Rock Ridge fields. Read then walks a directory
 * through VisitRecords, joins the sections of large files and undoes the relocation of deep
 * directories. Block numbers become byte addresses through AddressOf, as the volume's blocks may
 * be smaller than a sector.
 */
#include "modules/iso9660/reader/directory_reader.h"

#include <algorithm>
#include <utility>

namespace vorx::iso9660 {
namespace {

constexpr uint32_t kReadSize = 32 * kSectorSize;
// Bounds the chain of areas, so that one that leads back to itself still ends.
constexpr int kMostContinuationAreas = 32;

bool IsDot(const DirectoryRecord& record) {
  return record.identifier == kSelfIdentifier || record.identifier == kParentIdentifier;
}

IsoNode::Section SectionOf(const DirectoryRecord& record) {
  // The data lies behind the extended attribute record. The sum is made in 64 bits so that it
  // cannot wrap.
  return {uint64_t{record.block} + record.attribute_blocks, record.size, record.file_unit_size,
          record.interleave_gap};
}

// "NAME.;1" is the file NAME. ISO 9660:1999 has neither versions nor obligatory dots.
std::u16string NameOf(std::string_view identifier, HierarchyKind kind) {
  std::u16string name =
      kind == HierarchyKind::Joliet ? FromBigEndianText(identifier) : FromEightBitText(identifier);
  if (kind == HierarchyKind::Enhanced) return name;
  const size_t separator = name.find_last_not_of(u"0123456789");
  // Only a semicolon followed by nothing but digits is a version: "A.TXT;12" becomes "A.TXT",
  // while "A;" and ";1" stay whole.
  if (separator != name.npos && separator > 0 && separator + 1 < name.size() &&
      name[separator] == u';') {
    name.resize(separator);
  }
  if (kind == HierarchyKind::Primary && name.size() > 1 && name.back() == u'.') name.pop_back();
  return name;
}

void TakeTimes(IsoNode& node) {
  if (!node.rock_ridge) return;
  const auto& times = node.rock_ridge->times;
  // The record's own time stays where Rock Ridge has none; the other two times have no such
  // fallback.
  if (times[RockRidge::kModified]) node.modified = times[RockRidge::kModified];
  node.created = times[RockRidge::kCreated];
  node.accessed = times[RockRidge::kAccessed];
}

bool IsRelocated(const IsoNode& node) { return node.rock_ridge && node.rock_ridge->relocated; }

bool IsNamedLikeRelocationFolder(const IsoNode& node) {
  return node.is_folder && node.rock_ridge &&
         (node.rock_ridge->name == "rr_moved" || node.rock_ridge->name == ".rr_moved");
}

// In the root's first record the protocol entry comes first, or directly behind an XA field.
ByteView RootEntries(const DirectoryRecord& self) {
  return self.system_use.Sub(StartsWithXaField(self.system_use) ? kXaFieldSize : 0);
}

}  // namespace

DirectoryReader::DirectoryReader(const fsdriver::Medium& medium, VolumeDescriptor descriptor)
    : medium_(medium), descriptor_(std::move(descriptor)) {
  // Rock Ridge is sought in the primary hierarchy only. If the root cannot be read, the skip stays
  // empty and has_rock_ridge() is false, so the volume is read as plain ISO 9660.
  if (descriptor_.kind != HierarchyKind::Primary) return;
  VisitFirstRecord(SectionOf(descriptor_.root).block, [&](const DirectoryRecord& self) {
    system_use_skip_ = ParseProtocolEntry(RootEntries(self));
    return true;
  });
}

std::unique_ptr<IsoNode> DirectoryReader::MakeRoot() const {
  DirectoryRecord record = descriptor_.root;
  record.flags |= DirectoryRecord::kDirectory;
  std::unique_ptr<IsoNode> root = MakeNode(record);
  if (has_rock_ridge()) {
    // The descriptor holds only a copy of the root's record; the Rock Ridge fields are taken from
    // the directory's own first record.
    VisitFirstRecord(root->folder_id, [&](const DirectoryRecord& self) {
      root->rock_ridge = ReadRockRidge(RootEntries(self));
      return true;
    });
    TakeTimes(*root);
  }
  return root;
}

// False for a directory that is damaged, empty of even its own record, or ends in the middle of a
// file's sections. The children may then be filled in part.
bool DirectoryReader::Read(const IsoNode& folder,
                           std::vector<std::unique_ptr<IsoNode>>& children) const {
  std::optional<std::string> unfinished;  // the identifier of a file that has more sections
  bool is_first = true;
  const bool was_read = VisitRecords(folder.sections.front(), [&](const DirectoryRecord& record) {
    // A directory begins with its own record (ECMA-119 6.8.2.2), which a blank sector lacks.
    if (std::exchange(is_first, false) && record.identifier != kSelfIdentifier) return false;
    if (IsDot(record) || (record.flags & DirectoryRecord::kAssociated)) return true;
    if (!unfinished) {
      children.push_back(MakeNode(record));
    } else if (*unfinished == record.identifier) {
      // A file too large for one record has several in a row with the same identifier, all but the
      // last flagged kMoreExtents. Records of 3 GiB and 2 GiB become one child of 5 GiB with two
      // sections.
      children.back()->sections.push_back(SectionOf(record));
      children.back()->size += record.size;
    } else {
      return false;
    }
    unfinished.reset();
    if ((record.flags & DirectoryRecord::kMoreExtents) && !children.back()->is_folder) {
      unfinished = record.identifier;
    }
    return true;
  });
  if (!was_read || unfinished || is_first) return false;

  const bool is_root = folder.folder_id == SectionOf(descriptor_.root).block;
  // Relocated directories are dropped here and show up where their child links stand. The folder
  // that collects them goes too, but only from the root and only if it holds nothing else.
  std::erase_if(children, [&](const auto& child) {
    return IsRelocated(*child) ||
           (is_root && IsNamedLikeRelocationFolder(*child) && HoldsOnlyRelocated(*child));
  });
  // One link that cannot be followed fails the whole folder.
  return std::ranges::all_of(children, [&](const auto& child) { return FollowChildLink(*child); });
}

bool DirectoryReader::GetExtents(const IsoNode& file,
                                 std::vector<fsdriver::Extent>& extents) const {
  for (const IsoNode::Section& section : file.sections) {
    uint64_t address = AddressOf(section.block);
    if (section.file_unit_size == 0) {
      extents.push_back({address, section.size});
      continue;
    }
    // Each unit becomes an extent of its own, so a damaged size could ask for a huge list; no file
    // is larger than its medium.
    if (file.size > medium_.size()) return false;
    const uint64_t unit = AddressOf(section.file_unit_size);
    // With 2048-byte blocks, a unit of 1, a gap of 1 and 5000 bytes, the extents are 2048 bytes at
    // the start, 2048 at +4096 and 904 at +8192.
    for (uint64_t done = 0; done < section.size; done += unit) {
      extents.push_back({address, std::min(unit, section.size - done)});
      address += unit + AddressOf(section.interleave_gap);
    }
  }
  return true;
}

bool DirectoryReader::VisitFirstRecord(uint64_t block, const RecordVisitor& visit) const {
  // A record's length is a single byte, so this holds the longest one.
  uint8_t bytes[UINT8_MAX];
  if (!medium_.Read(AddressOf(block), bytes)) return false;
  const auto record = DirectoryRecord::Parse(bytes);
  return record && visit(*record);
}

// Calls the visitor for each record in order, and stops with false when a read, a record or the
// visitor fails. Callers therefore cannot tell a refusal from damage.
bool DirectoryReader::VisitRecords(const IsoNode::Section& directory,
                                   const RecordVisitor& visit) const {
  std::vector<uint8_t> bytes;
  uint64_t address = AddressOf(directory.block);
  for (const uint64_t end = address + directory.size; address < end; address += bytes.size()) {
    // A record never crosses a sector's end (ECMA-119 6.8.1.1), so neither does it cross a piece's.
    const auto lead = static_cast<uint32_t>(address % kSectorSize);
    // The first piece is cut short so that later ones start on a sector. With 512-byte blocks a
    // directory may begin 512 bytes into a sector; its first piece is then at most 65536 - 512 =
    // 65024 bytes.
    bytes.resize(static_cast<size_t>(std::min<uint64_t>(end - address, kReadSize - lead)));
    if (!medium_.Read(address, bytes)) return false;
    for (size_t at = 0; at < bytes.size();) {
      if (bytes[at] == 0) {
        // A zero length means that the rest of the sector is padding. With no lead, 2000 moves on
        // by 48 to 2048.
        at += kSectorSize - (lead + at) % kSectorSize;
        continue;
      }
      const auto record = DirectoryRecord::Parse(ByteView(bytes).Sub(at));
      if (!record || !visit(*record)) return false;
      at += bytes[at];
    }
  }
  return true;
}

std::unique_ptr<IsoNode> DirectoryReader::MakeNode(const DirectoryRecord& record) const {
  auto node = std::make_unique<IsoNode>();
  node->name = node->recorded_name = NameOf(record.identifier, descriptor_.kind);
  node->is_folder = record.flags & DirectoryRecord::kDirectory;
  // A folder's own size is kept only in its section, from which VisitRecords takes the directory's
  // end.
  node->size = node->is_folder ? 0 : record.size;
  node->sections = {SectionOf(record)};
  node->folder_id = node->sections.front().block;
  // Counted in the medium's blocks, which may differ in size from the volume's.
  node->location = AddressOf(node->sections.front().block) / medium_.block_size();
  node->modified = record.time;
  node->flags = record.flags;
  node->volume_number = record.volume_number;
  if (has_rock_ridge()) {
    const size_t xa_size = StartsWithXaField(record.system_use) ? kXaFieldSize : 0;
    // The larger skip is taken, not the sum, so that a recorded skip that already covers the XA
    // field does not count it twice.
    const size_t skip = std::max<size_t>(*system_use_skip_, xa_size);
    node->rock_ridge = ReadRockRidge(record.system_use.Sub(skip));
    TakeTimes(*node);
  }
  return node;
}

// Null when a continuation area is damaged: half a name would be worse than the identifier.
std::unique_ptr<RockRidge> DirectoryReader::ReadRockRidge(ByteView entries) const {
  RockRidgeParser parser;
  std::vector<uint8_t> bytes;
  std::optional<ContinuationArea> area = parser.Parse(entries);
  for (int count = 0; area; ++count) {
    if (count == kMostContinuationAreas || area->size > kSectorSize) return nullptr;
    bytes.resize(area->size);
    if (!medium_.Read(AddressOf(area->block) + area->offset, bytes)) return nullptr;
    area = parser.Parse(bytes);
  }
  return std::make_unique<RockRidge>(std::move(parser.values()));
}

bool DirectoryReader::FollowChildLink(IsoNode& node) const {
  if (!node.rock_ridge || !node.rock_ridge->child_link) return true;
  // The link's record is a placeholder for a directory moved elsewhere. The node keeps its name
  // and Rock Ridge values but takes the place of the real directory, read from that directory's
  // first record.
  return VisitFirstRecord(*node.rock_ridge->child_link, [&](const DirectoryRecord& self) {
    node.is_folder = true;
    node.flags |= DirectoryRecord::kDirectory;
    node.size = 0;
    node.sections = {SectionOf(self)};
    node.folder_id = node.sections.front().block;
    node.location = AddressOf(node.folder_id) / medium_.block_size();
    return true;
  });
}

// False for an empty folder and for one that cannot be read, so either stays visible. The first
// record that is not relocated ends the walk.
bool DirectoryReader::HoldsOnlyRelocated(const IsoNode& folder) const {
  bool found = false;
  const bool only = VisitRecords(folder.sections.front(), [&](const DirectoryRecord& record) {
    if (IsDot(record)) return true;
    found = IsRelocated(*MakeNode(record));
    return found;
  });
  return only && found;
}

}  // namespace vorx::iso9660
