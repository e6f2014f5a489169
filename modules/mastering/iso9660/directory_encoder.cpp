#include "modules/mastering/iso9660/directory_encoder.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "formats/iso9660/rock_ridge.h"
#include "foundation/files/mem_pfile.h"
#include "modules/mastering/iso9660/item_facts.h"

namespace vorx::iso9660 {
namespace {

using mastering::Extent;
using mastering::SourceNode;

constexpr uint32_t kLinksOfEmptyFolder = 2;

struct EncodedDirectory {
  std::vector<uint8_t> records;       // whole sectors
  std::vector<uint8_t> continuation;  // for the blocks directly behind them
};

constexpr size_t kLongestPath = 255;  // ECMA-119 6.8.2.1

// One for each record of the file: at least one, and none larger than a record can describe.
std::vector<Extent> SectionsOf(const SourceNode& file) {
  std::vector<Extent> sections;
  for (Extent extent : file.Extents()) {
    if (!sections.empty() && sections.back().size % kSectorSize != 0) {
      file.Refuse("lies in pieces that ISO 9660 cannot describe.");
    }
    for (; extent.size > UINT32_MAX; extent.size -= kLargestExtent) {
      sections.push_back({extent.block, kLargestExtent});
      extent.block += kLargestExtent / kSectorSize;
    }
    sections.push_back(extent);
  }
  if (sections.empty()) sections.push_back({file.start_block, 0});
  return sections;
}

// Calls `add` with each section and whether it is the last. Nearly every file is one run of
// blocks that one record describes.
template <typename Add>
void ForEachSection(const SourceNode& file, Add add) {
  if (file.fragments().empty() && file.size <= UINT32_MAX) {
    return add(Extent{file.start_block, file.size}, true);
  }
  const std::vector<Extent> sections = SectionsOf(file);
  for (const Extent& section : sections) add(section, &section == &sections.back());
}

void AddFolderLinks(const Directory& directory, RockRidge& values) {
  values.attributes->links = kLinksOfEmptyFolder + directory.subfolder_count;
}

RockRidge ValuesOf(const Directory& directory) {
  RockRidge values = GetRockRidgeValues(*directory.node);
  AddFolderLinks(directory, values);
  return values;
}

// Measuring finds the sizes that writing will have, without the bytes of the records.
class Encoder {
 public:
  enum class Mode { Measure, Write };

  Encoder(const Directory& directory, const HierarchyOptions& options, Mode mode)
      : directory_(directory),
        options_(options),
        writes_(mode == Mode::Write),
        times_(writes_ ? ShortTimeWriter::Fields::Written : ShortTimeWriter::Fields::Blank),
        continuation_(directory.block + directory.size / kSectorSize) {}

  // `entries` is a Listing or NamedEntries.
  template <typename Entries>
  EncodedDirectory Encode(const Entries& entries) {
    // With room for the continuation areas, which follow the records in the image.
    if (writes_) records_.reserve(size_t{directory_.size} + directory_.continuation_size);
    AddSelf();
    AddParent();
    for (size_t i = 0; i < entries.size(); ++i) AddEntry(entries.At(i, identifier_));
    FinishSector();
    return {std::move(records_), continuation_.TakeBytes()};
  }

  size_t size() const { return size_; }

 private:
  void AddSelf() {
    std::string entries;
    if (options_.rock_ridge) {
      AppendRockRidgeEntries(entries, ValuesOf(directory_), times_);
      if (directory_.parent == &directory_) {
        entries = MakeProtocolEntry(options_.is_xa ? kXaFieldSize : 0) + entries;
        entries += MakeExtensionEntry();
      }
    }
    Add(DescribeDirectory(directory_), kSelfIdentifier, *directory_.node, entries);
  }

  void AddParent() {
    std::string entries;
    if (options_.rock_ridge) {
      const Directory& true_parent = *directory_.true_parent;
      RockRidge values = ValuesOf(true_parent);
      if (&true_parent != directory_.parent) values.parent_link = true_parent.block;
      AppendRockRidgeEntries(entries, values, times_);
    }
    Add(DescribeDirectory(*directory_.parent), kParentIdentifier, *directory_.node, entries);
  }

  void AddEntry(const ListedEntry& entry) {
    const SourceNode& node = *entry.node;
    if (!options_.allow_long_paths &&
        directory_.path_length + entry.identifier.size() > kLongestPath) {
      node.Refuse("has a longer path than the 255 characters of ISO 9660.");
    }
    std::string& entries = rock_ridge_entries_;
    entries.clear();
    unmade_size_.reset();
    if (options_.rock_ridge) AppendRockRidgeEntriesOf(entry);
    DirectoryRecord record;
    if (entry.directory && entry.role != Entry::Role::ChildLink) {
      record = DescribeDirectory(*entry.directory);
    } else if (writes_) {
      record.time = GetRecordedTime(node);
    }
    if (writes_ && node.IsHidden()) record.flags |= DirectoryRecord::kHidden;
    if (entry.directory) return Add(record, entry.identifier, node, entries);

    ForEachSection(node, [&](const Extent& section, bool is_last) {
      DirectoryRecord part = record;
      part.block = section.block;
      part.size = static_cast<uint32_t>(section.size);
      if (!is_last) part.flags |= DirectoryRecord::kMoreExtents;
      Add(part, entry.identifier, node, entries);
    });
  }

  // Into rock_ridge_entries_, or only their size into unmade_size_ when measuring entries that fit
  // the record. Both the entries and the values' texts serve every entry of the directory.
  void AppendRockRidgeEntriesOf(const ListedEntry& entry) {
    RockRidge& values = rock_ridge_values_;
    const bool has_own_name = !entry.rock_ridge_name;
    FillRockRidgeValues(*entry.node, has_own_name, values);
    if (!has_own_name) values.name.assign(*entry.rock_ridge_name);
    if (entry.directory) AddFolderLinks(*entry.directory, values);
    values.relocated = entry.role == Entry::Role::Relocated;
    if (entry.role == Entry::Role::ChildLink) values.child_link = entry.directory->block;
    if (!writes_) {
      const size_t size = RockRidgeEntriesSize(values);
      if (size <= RoomBeside(entry.identifier.size())) {
        unmade_size_ = size;
        return;
      }
    }
    AppendRockRidgeEntries(rock_ridge_entries_, values, times_);
  }

  // For system use entries in a record of the directory.
  size_t RoomBeside(size_t identifier_size) const {
    const size_t xa_field = options_.is_xa ? kXaFieldSize : 0;
    return kLargestRecord - DirectoryRecord::SizeUpToSystemUse(identifier_size) - xa_field;
  }

  void Add(DirectoryRecord record, std::string_view identifier, const SourceNode& node,
           std::string_view rock_ridge_entries) {
    if (unmade_size_) {
      const size_t xa_field = options_.is_xa ? kXaFieldSize : 0;
      Reserve(DirectoryRecord::RecordedSize(identifier.size(), xa_field + *unmade_size_));
      return;
    }
    // One buffer serves every record of the directory.
    std::string& system_use = system_use_;
    system_use.clear();
    if (options_.is_xa) system_use = writes_ ? GetXaField(node) : std::string(kXaFieldSize, '\0');
    const size_t used = DirectoryRecord::SizeUpToSystemUse(identifier.size()) + system_use.size();
    const size_t room = kLargestRecord - used;
    if (rock_ridge_entries.size() <= room) {
      system_use += rock_ridge_entries;
    } else {
      system_use += continuation_.Fit(rock_ridge_entries, room);
    }
    record.identifier = identifier;
    record.system_use = BytesOf(system_use);

    const size_t start = Reserve(record.RecordedSize());
    if (!writes_) return;
    records_.resize(size_);
    record.Write(&records_[start], times_);
  }

  // Answers where a record of `size` bytes begins: no record crosses a sector's end.
  size_t Reserve(size_t size) {
    if (size_ % kSectorSize + size > kSectorSize) FinishSector();
    const size_t start = size_;
    size_ += size;
    return start;
  }

  void FinishSector() {
    size_ = static_cast<size_t>(mastering::BlocksFor(size_)) * kSectorSize;
    if (writes_) records_.resize(size_);
  }

  const Directory& directory_;
  const HierarchyOptions& options_;
  const bool writes_;
  ShortTimeWriter times_;
  size_t size_ = 0;
  std::vector<uint8_t> records_;
  std::string system_use_;
  std::string rock_ridge_entries_;
  std::optional<size_t> unmade_size_;  // of the present entry's, in place of rock_ridge_entries_
  RockRidge rock_ridge_values_;
  std::string identifier_;  // of the present entry, when the listing keeps it narrowed
  ContinuationWriter continuation_;
};

class DirectoryContent final : public mastering::Content {
 public:
  DirectoryContent(const Directory& directory, std::shared_ptr<const Hierarchy> hierarchy)
      : directory_(directory), hierarchy_(std::move(hierarchy)) {}

  std::shared_ptr<PFile> Open() const override {
    const Listing& entries = hierarchy_->ListEntries(directory_);
    // The items lie in memory much as their nodes do, and the records follow the names: asked in
    // the nodes' order first, which memory serves much faster, the items are at hand for the
    // records.
    for (const SourceNode* node : entries.NodesInTreeOrder()) BringToCache(*node);
    auto [bytes, continuation] =
        Encoder(directory_, hierarchy_->options(), Encoder::Mode::Write).Encode(entries);
    if (bytes.size() != directory_.size || continuation.size() != directory_.continuation_size) {
      directory_.node->Refuse("has changed since the disc was laid out.");
    }
    bytes.insert(bytes.end(), continuation.begin(), continuation.end());
    return std::make_shared<CMemPFile>(std::move(bytes));
  }

  std::u16string Describe() const override { return directory_.node->Describe(); }

 private:
  const Directory& directory_;
  std::shared_ptr<const Hierarchy> hierarchy_;
};

}  // namespace

MeasuredDirectory MeasureDirectory(const Directory& directory, const HierarchyOptions& options,
                                   const std::vector<Entry>& entries) {
  Encoder encoder(directory, options, Encoder::Mode::Measure);
  const EncodedDirectory encoded = encoder.Encode(NamedEntries(entries));
  return {encoder.size(), encoded.continuation.size()};
}

void PutDirectory(mastering::ImagePlan& plan, const Directory& directory,
                  std::shared_ptr<const Hierarchy> hierarchy) {
  plan.PutContent(directory.block, uint64_t{directory.size} + directory.continuation_size,
                  plan.Keep(std::make_unique<DirectoryContent>(directory, std::move(hierarchy))));
}

DirectoryRecord DescribeDirectory(const Directory& directory) {
  DirectoryRecord record;
  record.block = directory.block;
  record.size = directory.size;
  record.time = GetRecordedTime(*directory.node);
  record.flags = DirectoryRecord::kDirectory;
  return record;
}

}  // namespace vorx::iso9660
