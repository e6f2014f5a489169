/*
 * Estimates the space a compilation needs by walking its item tree, without building any
 * structure. One group of functions sums the file contents, split by whether a file is already on
 * the disc; the other predicts the blocks of directories, path tables, descriptors and file
 * entries. EstimateMetadataBlocks picks the ISO 9660 and UDF estimates that the file system
 * setting calls for and adds them.
 */
#include "compilation/data/size_estimates.h"

#include <algorithm>

#include "compilation/items/item_walk.h"
#include "compilation/names/name_assigner.h"
#include "formats/udf/descriptor_tag.h"

namespace vorx {
namespace {

using Item = CBaseIsoItemInfo;

// `least_blocks` decides what an empty file takes: 0 bytes with 0, 2,048 with 1. A file of 2,049
// bytes takes two blocks, 4,096 bytes, either way.
void AddFile(ItemSizes& sizes, const Item& file, uint64_t least_blocks) {
  sizes.bytes += file.GetSize();
  sizes.allocated += std::max(BlocksFor(file.GetSize()), least_blocks) * kDataBlockSize;
  ++sizes.files;
}

// A new file has a start block too, once a generator has laid it out.
bool IsOnDisc(const Item& file) {
  return file.GetStartBlock() != 0 && file.GetEntryKind() != EntryKind::New;
}

// ---- ISO 9660 and Joliet

constexpr uint64_t kRecordBytes = 34;  // without the name
constexpr uint64_t kXaRecordBytes = 48;
constexpr uint64_t kPathTableEntryBytes = 8;
constexpr uint64_t kLevel1FileNameLimit = 12;
constexpr uint64_t kLevel2FileNameLimit = 32;
constexpr uint64_t kPathTableCopies = 2;
constexpr uint64_t kMarginPercent = 5;
constexpr uint64_t kIsoHeadBlocks = 18;  // system area, primary descriptor and terminator
constexpr uint64_t kPaddingBlocks = 150;

// The directories and path tables of one hierarchy. `name_bytes` answers for an item.
template <typename NameBytes>
uint64_t HierarchyBlocks(Item& root, uint64_t record_bytes, NameBytes name_bytes) {
  // A root that holds just an empty folder "DOCS", with 34-byte records, gives 68 + 38 = 106 bytes
  // for the root and 68 for the folder, one block each. The path table has 8 + 4 = 12 bytes, one
  // block in two copies, so the result is 4. The root adds no path table entry, as only children
  // are counted.
  uint64_t directory_blocks = 0;
  uint64_t path_table_bytes = 0;
  for (const Item& directory : Subtree(root)) {
    if (!directory.IsDirectory()) continue;
    uint64_t bytes = 2 * record_bytes;  // "." and ".."
    for (const Item& child : Children(directory)) {
      bytes += record_bytes + name_bytes(child);
      if (child.IsDirectory()) path_table_bytes += kPathTableEntryBytes + name_bytes(child);
    }
    directory_blocks += BlocksFor(bytes);
  }
  return directory_blocks + kPathTableCopies * BlocksFor(path_table_bytes);
}

// Names are measured from the items' own names, cut to the limits, so no ISO or Joliet name has to
// be made first. A file name of 20 characters counts as 12 bytes at level 1, 20 at level 2 and 40
// in Joliet, if `long_limit` allows that many.
uint64_t EstimateIsoJolietMetadataBlocks(Item& root, const IsoSettings& iso, uint64_t long_limit) {
  const auto length = [&](const Item& item) {
    return std::min<uint64_t>(item.GetOwnName().size(), long_limit);
  };
  const bool level1 = iso.level == NameKind::IsoLevel1;
  const uint64_t file_limit = level1 ? kLevel1FileNameLimit : kLevel2FileNameLimit;
  const uint64_t directory_limit = level1 ? kIsoLevel1StemLimit : kIsoLevel2NameLimit;
  const uint64_t record_bytes = iso.mode2 ? kXaRecordBytes : kRecordBytes;

  uint64_t blocks = HierarchyBlocks(root, record_bytes, [&](const Item& item) {
    return std::min(length(item), item.IsDirectory() ? directory_limit : file_limit);
  });
  // Joliet has directories and path tables of its own, so the whole hierarchy is counted a second
  // time with two bytes per character.
  if (iso.joliet) {
    blocks += HierarchyBlocks(root, record_bytes,
                              [&](const Item& item) { return length(item) * sizeof(char16_t); });
  }
  const uint64_t joliet_descriptors = iso.joliet ? 1 : 0;
  // 100 blocks with Joliet become 105 + 18 + 1 + 150 = 274. The division rounds down, so fewer
  // than 20 blocks get nothing from the percentage; the fixed padding still covers them.
  return blocks * (100 + kMarginPercent) / 100 + kIsoHeadBlocks + joliet_descriptors +
         kPaddingBlocks;
}

// ---- UDF

constexpr uint64_t kUdfVolumeBlocks = 273 + 272;  // before and after the partition
constexpr uint64_t kParentIdentifierBytes = 38;
constexpr uint64_t kIdentifierBytes = 40;  // without the name
constexpr uint64_t kIdentifierPaddingBytes = 32;
constexpr uint16_t kFileEntryTag = 261;  // ECMA-167 4/7.2.1
constexpr uint16_t kExtendedFileEntryTag = 266;

// Whether the file's entry of an earlier session can serve again.
bool HasReusableFileEntry(Item& file, UdfPartitionType partition, UdfRevision revision) {
  if (partition != UdfPartitionType::Physical && partition != UdfPartitionType::Sparable) {
    return false;
  }
  const auto* entry = FindExtensionOf<IVorxFSExtUDFFileEntry>(file);
  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  if (revision >= UdfRevision::V250 || !entry || !entry->GetEntryBytes(&bytes, &size)) return false;
  const uint16_t tag = ReadUdfTag({bytes, size}).identifier;
  // The plain entry serves at any revision that gets this far, the extended one only above 1.50.
  // Revisions from 2.50 on were turned away before.
  return tag == kFileEntryTag || (tag == kExtendedFileEntryTag && revision > UdfRevision::V150);
}

uint64_t IdentifierBlocks(const Item& directory) {
  uint64_t bytes = kParentIdentifierBytes;
  for (const Item& child : Children(directory)) {
    const uint64_t limit = GetUdfNameLimit(child.GetOwnName());
    const uint64_t character_bytes = limit == kUdfWideNameLimit ? 2 : 1;
    // The tag check after this works on the running total. At 2,040 bytes only 8 are left in the
    // block, too few for a tag, so 32 are added and the next identifier is counted from 2,072. A
    // total that ends exactly on a block needs no padding.
    bytes +=
        kIdentifierBytes + std::min<uint64_t>(child.GetOwnName().size(), limit) * character_bytes;
    // A tag must not cross a block's end.
    if (kDataBlockSize - bytes % kDataBlockSize < kUdfTagSize) bytes += kIdentifierPaddingBytes;
  }
  return BlocksFor(bytes);
}

uint64_t EstimateUdfMetadataBlocks(Item& root, UdfPartitionType partition, UdfRevision revision) {
  // The mirror doubles the block of each new file. Without it, a root with ten new files with
  // short names takes 545 + 2 + 10 = 557 blocks: the volume structures, the root's entry and
  // identifiers, and one entry per file.
  const bool has_mirror = revision >= UdfRevision::V250 && partition != UdfPartitionType::Virtual;
  const uint64_t copies = has_mirror ? 2 : 1;
  uint64_t blocks = kUdfVolumeBlocks;
  for (Item& item : Subtree(root)) {
    if (item.IsDirectory()) {
      blocks += 1 + copies * IdentifierBlocks(item);
    } else if (!HasReusableFileEntry(item, partition, revision)) {
      blocks += copies;
    }
  }
  return blocks;
}

}  // namespace

ItemSizes SumItemSizes(const Item& directory) {
  ItemSizes sizes{.directories = 1};
  for (const Item& item : Descendants(directory)) {
    if (item.IsDirectory()) {
      ++sizes.directories;
    } else {
      AddFile(sizes, item, /*least_blocks=*/0);
    }
  }
  return sizes;
}

// Splits the files with SumKeptItemSizes by the same test, so each file falls into exactly one of
// the two. Directories are counted in both, which matters when the results are added.
ItemSizes SumNewItemSizes(const Item& directory) {
  ItemSizes sizes{.directories = 1};
  for (const Item& item : Descendants(directory)) {
    if (item.IsDirectory()) {
      ++sizes.directories;
    } else if (!IsOnDisc(item)) {
      AddFile(sizes, item, /*least_blocks=*/1);
    }
  }
  return sizes;
}

ItemSizes SumKeptItemSizes(const Item& directory) {
  ItemSizes sizes{.directories = 1};
  for (const Item& item : Descendants(directory)) {
    if (item.IsDirectory()) {
      ++sizes.directories;
    } else if (IsOnDisc(item)) {
      AddFile(sizes, item, /*least_blocks=*/1);
    }
  }
  return sizes;
}

ItemSizes SizeOfItem(const Item& item) {
  ItemSizes sizes;
  if (item.IsDirectory()) {
    sizes = SumItemSizes(item);
    // Takes out the directory itself, which the sum had counted: a folder with two subfolders
    // gives 2. Empty files inside it take no block here, unlike an empty file that is passed in
    // directly.
    --sizes.directories;
  } else {
    AddFile(sizes, item, /*least_blocks=*/1);
  }
  return sizes;
}

uint64_t EstimateMetadataBlocks(CUDFCompilationImpl& compilation) {
  Item& root = *compilation.GetRootItem();
  const FileSystemKind kind = compilation.settings().file_system;
  uint64_t blocks = 0;
  // A Bridge compilation passes both tests and gets the sum of the two estimates.
  if (kind != FileSystemKind::Udf) {
    blocks += EstimateIsoJolietMetadataBlocks(root, compilation.GetIsoSettings(),
                                              compilation.GetMaxNameLength(NameKind::Long));
  }
  if (kind != FileSystemKind::Iso9660) {
    blocks += EstimateUdfMetadataBlocks(root, compilation.GetUDFPartitionType(),
                                        compilation.GetUDFRevision());
  }
  return blocks;
}

}  // namespace vorx
