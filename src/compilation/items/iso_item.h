// A file or directory of a data compilation.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "compilation/items/iso_item_owner.h"
#include "compilation/items/item_flags.h"
#include "compilation/names/name_buffers.h"
#include "compilation/names/naming_rules.h"
#include "contracts/compilation/file_item.h"
#include "foundation/containers/small_blocks.h"
#include "foundation/text/compact_text.h"
#include "platform/file_system.h"
#include "vorx/helpers.h"
#include "vorx/iso_track.h"

namespace vorx {

class ChildIndex;
class ICodingPFileFactoryInterface;

// Values that an item keeps for its users and does not interpret.
struct ItemAnnotations {
  uint32_t item_value = 0;
  uint32_t word_a = 0;
  uint32_t word_b = 0;
  uint32_t word_c = 0;
  uint32_t word_d = 0;
  uint16_t short_a = 0;
  uint16_t short_b = 0;
  std::array<int32_t, 2> pair = {-1, -1};
  std::u16string text_a;
  std::u16string text_b;

  bool operator==(const ItemAnnotations&) const = default;
};

// Holds the names, times and attributes of the item and knows where its data comes from: a source
// path, a content handle of the caller, or an earlier session. It owns its children; CIsoItemsTree
// links them. Texts that an item answers end in a terminator and stay valid until one of them is
// set.
class CBaseIsoItemInfo : public CExtensionCollector<CISO9660Item, IVorxFileSystemExtension> {
 public:
  // What ForEachDescendant() applies.
  class UnaryOperation {
   public:
    virtual ~UnaryOperation() = default;
    // False stops the walk.
    virtual bool Apply(CBaseIsoItemInfo& parent, CBaseIsoItemInfo& item) = 0;
    // Whether to go down into the item just visited.
    virtual bool CanContinue() { return true; }
  };

  enum class Comparison { Equal = 0, Different = 1 };

  // Directories nested deeper than this are not imported.
  static constexpr int kMaxImportDepth = 1000;

  // An empty file without a source. The owner may be null.
  explicit CBaseIsoItemInfo(IsoItemOwner* owner);
  // Takes name, size, times and attributes from one look at the file.
  CBaseIsoItemInfo(IsoItemOwner* owner, const CPortableFile& file);
  // Copies one item of another tree, without its children.
  CBaseIsoItemInfo(IsoItemOwner* owner, CFileSystemItem& source);
  // Stands for an entry of a file system on a disc, whose data stays where it is.
  CBaseIsoItemInfo(IsoItemOwner* owner, IVorxFileSystemEntry& entry);
  ~CBaseIsoItemInfo() override;
  CBaseIsoItemInfo(const CBaseIsoItemInfo&) = delete;
  CBaseIsoItemInfo& operator=(const CBaseIsoItemInfo&) = delete;

  // A tree holds one item per file and frees them together, so they share large blocks.
  static void* operator new(size_t bytes) {
    return small_blocks::Allocate(bytes, alignof(CBaseIsoItemInfo));
  }
  static void operator delete(void* item, size_t bytes) noexcept {
    small_blocks::Free(item, bytes, alignof(CBaseIsoItemInfo));
  }

  IsoItemOwner* GetOwner() const { return owner_; }
  void SetOwner(IsoItemOwner* owner) { owner_ = owner; }
  // All but the owner, the links, the content handles, the extensions and the file factory.
  void CopyPropertiesFrom(const CBaseIsoItemInfo& other);
  // Also deletes this item's UDF data extents.
  void CopyPropertiesAndDropExtents(const CBaseIsoItemInfo& other);

  // ---- Names

  // The name as it is held; empty when it has not been made.
  std::u16string_view GetHeldName(NameKind kind) const;
  // Makes the name first when there is none.
  std::u16string_view GetOrMakeName(NameKind kind);
  void SetNameOfKind(NameKind kind, std::u16string_view name);

  std::u16string_view GetOwnName() const { return own_name_.view(); }
  std::u16string_view GetName() const override { return GetOwnName(); }
  void SetName(std::u16string_view name) { SetNameOfKind(NameKind::Own, name); }
  void SetIsoName(std::u16string_view name) { SetNameOfKind(NameKind::IsoLevel1, name); }
  void SetIsoLevel2Name(std::u16string_view name) { SetNameOfKind(NameKind::IsoLevel2, name); }
  void SetJolietName(std::u16string_view name) { SetNameOfKind(NameKind::Long, name); }
  // The name of the owner's ISO level, made on demand.
  std::u16string_view GetOrMakeIsoName();
  // Null for a long name that is empty.
  const CFileSystemNameBuffer* GetFileSystemName(FileSystemNameKind kind) override;
  void ReleaseFileSystemName(FileSystemNameKind kind) override;
  std::u16string_view GetHeldLongName() override { return GetOrMakeName(NameKind::Long); }

  // The own names from the root down, joined with '\'.
  std::u16string GetFullPath() const;
  // The same with a '\' in front, in the long or else the level-1 names where these are held.
  std::u16string WritePath(FileSystemNameKind kind) const;

  // ---- Place in the tree

  CBaseIsoItemInfo* GetParent() const { return parent_; }
  CBaseIsoItemInfo* GetFirstChildItem() const {
    return rarities_ ? rarities_->first_child : nullptr;
  }
  CBaseIsoItemInfo* GetLastChild() const { return rarities_ ? rarities_->last_child : nullptr; }
  CBaseIsoItemInfo* GetNextSibling() const { return next_sibling_; }
  uint32_t CountChildren() const { return rarities_ ? rarities_->child_count : 0; }
  // Null past the end. Constant time on average.
  CBaseIsoItemInfo* GetChildAt(size_t index) const;
  CBaseIsoItemInfo* GetNextListed() override { return next_listed_; }
  void SetNextListed(CBaseIsoItemInfo* item) { next_listed_ = item; }

  CFileItem* AsFile() override { return IsDirectory() ? nullptr : this; }
  CBaseIsoItemInfo* GetIsoItemInfo() override { return this; }
  uint64_t GetChildCount() override { return CountChildren(); }
  CFileSystemItem* GetFirstChild() override { return GetFirstChildItem(); }
  CFileSystemItem* GetFirstChildAlternate() override { return GetFirstChildItem(); }
  CFileSystemItem* GetNextChild(CFileSystemItem* child) override;

  // Applies the operation to everything below this item in pre-order (for loops, see item_walk.h).
  // False when the operation stopped the walk.
  bool ForEachDescendant(UnaryOperation& operation);
  // Negative when this item is to come before the other, its sibling.
  int CompareTo(const CBaseIsoItemInfo& other, SortKind kind) const;

  // These copy an item with all below it, or only what is below a directory, into this directory.
  // Directories are copied before files, and each copy becomes the first child. On failure they
  // answer false, with an error entry when the source is at fault; what was copied so far stays.
  bool AddItemFrom(CFileSystemItem& source);
  bool AddItemsFrom(CFileSystemItem& directory, bool alternate_tree = false);
  bool AddEntryFromFileSystem(IVorxFileSystemEntry& entry);
  bool AddEntriesFromFileSystemDirectory(IVorxFileSystemEntry& directory);

  // ---- Times, sizes, attributes

  CPortableTime GetCreationTime() override { return GetTime(ItemTime::Creation); }
  CPortableTime GetAccessTime() override { return GetTime(ItemTime::Access); }
  CPortableTime GetModificationTime() override { return modification_time(); }
  CPortableTime GetAddedTime() override { return GetTime(ItemTime::Added); }
  CPortableTime GetRecordTime() override { return ForWriting(modification_time()); }
  CPortableTime GetCreationTimeForWriting() override { return ForWriting(GetCreationTime()); }
  CPortableTime GetAccessTimeForWriting() override { return ForWriting(GetAccessTime()); }
  CPortableTime GetModificationTimeForWriting() override { return ForWriting(modification_time()); }
  void SetCreationTime(CPortableTime time) { SetTime(ItemTime::Creation, time); }
  void SetAccessTime(CPortableTime time) { SetTime(ItemTime::Access, time); }
  void SetModificationTime(CPortableTime time);
  void SetAddedTime(CPortableTime time) { SetTime(ItemTime::Added, time); }

  // For a directory these three are what CIsoItemsTree::ComputeCounts() found below it.
  uint64_t GetSize() const { return size_; }
  uint64_t GetDirectoryCount() const { return rarities_ ? rarities_->directory_count : 0; }
  uint64_t GetFileCount() const { return rarities_ ? rarities_->file_count : 0; }
  void SetSize(uint64_t size);
  // 0 for a directory; with a file factory, the size of what that delivers.
  uint64_t GetDataLength() override;

  uint32_t GetStartBlock() const override { return start_block_; }
  void SetStartBlock(uint32_t block) override { start_block_ = block; }
  EntryKind GetEntryKind() const override;
  void SetEntryKind(EntryKind kind) override;

  // kFileAttribute... bits.
  uint32_t GetAttributes() const { return attributes_; }
  void SetAttributes(uint32_t attributes);
  void AddAttributes(uint32_t attributes) { SetAttributes(attributes_ | attributes); }
  bool IsDirectory() const { return attributes_ & kFileAttributeDirectory; }
  bool IsHidden() const { return attributes_ & kFileAttributeHidden; }
  uint16_t GetAttributeBits() const override;

  // The tests are true when any of the bits is set.
  bool TestFlags(ItemFlagsA mask) const { return HasAny(flags_a_, mask); }
  bool TestFlags(ItemFlagsB mask) const { return HasAny(flags_b_, mask); }
  void SetFlags(ItemFlagsA mask, bool on) { flags_a_ = on ? flags_a_ | mask : flags_a_ & ~mask; }
  void SetFlags(ItemFlagsB mask, bool on) { flags_b_ = on ? flags_b_ | mask : flags_b_ & ~mask; }

  MultisessionState GetMsType() const { return multisession_state_; }
  void SetMsType(MultisessionState state) { multisession_state_ = state; }
  uint8_t GetByteValue() const override { return byte_value_; }
  uint32_t GetItemValue() const override { return GetAnnotations().item_value; }
  void SetByteValue(uint8_t value) { byte_value_ = value; }
  int32_t GetFileOrderValue() const override { return rarities_ ? rarities_->file_order : 0; }
  void SetFileOrderValue(int32_t value);
  int32_t GetListOrderValue() const override { return rarities_ ? rarities_->list_order : 0; }
  void SetListOrderValue(int32_t value);
  uint32_t GetMacValue() const override;
  uint32_t GetFsValueA() const override;
  uint32_t GetFsValueB() const override;
  const ItemAnnotations& GetAnnotations() const;
  ItemAnnotations& EditAnnotations();

  CheckState GetCheckState() const { return check_state_; }
  // A directory hands Checked and Unchecked down, and takes Partial as the request to look at its
  // children. The directories above follow.
  void SetCheckState(CheckState state);
  int32_t GetState() const;
  void SetState(int32_t state);
  // SetState() on every PDF file in or below this item.
  void SetStateOfPdfFiles(int32_t state);

  // ---- Content

  // The path that the item was made from. A content handle overrides it.
  std::u16string_view GetSourcePath() const override;
  std::u16string_view GetSourceName() const;
  void SetSourcePath(std::u16string_view path);
  void SetSourceName(std::u16string_view name);
  bool HasNoSourcePath() const { return GetSourcePath().empty(); }
  // The file that the content is read from, without opening it; empty when there is none.
  std::u16string GetContentPath() const;
  void ClearSourceArchiveBit() const;

  std::unique_ptr<PFile> OpenContentFile() override;
  std::u16string GetPlainContentPath() override;
  bool HasSecondContent() const override;
  std::unique_ptr<PFile> OpenSecondContentFile() override;
  CVorxIsoHandle* CloneContentHandle() override;
  CVorxIsoHandle* CloneSecondContentHandle() override;

  // From now on the content is read through the factory, of which the item holds a reference.
  void SetPFileFactory(ICodingPFileFactoryInterface* factory);
  // False when there was none.
  bool ReleasePFileFactory() override;

  // Compares the content with what `written` holds from its position on. Throws std::runtime_error
  // when there is no content to open.
  Comparison CompareWithWrittenData(PFile& written);
  // Likewise, with the item's blocks on the disc of the burn in progress.
  Comparison CompareWithWrittenData();
  // The first block of this file within [lowest, highest] at which a DVD may change layers without
  // the file being patched.
  std::optional<uint32_t> FindLayerBreakBlock(uint32_t lowest, uint32_t highest);
  // Also inside a title VOB, through the owner's finder, which patches the folder for it.
  std::optional<LayerBreakPlace> PlaceLayerBreak(uint32_t lowest, uint32_t highest) override;

  IVorxFSExtUDFFileDataExtents* EnsureDataExtentsExtension() override;
  bool AttachUDFFileEntry(const IVorxFSExtUDFFileEntry* entry) override;
  // These delete only what the two above have added, never an imported extension.
  void DropDataExtentsExtension() override;
  void DropUDFFileEntry() override;

 protected:
  // The content before the file factory has seen it; null when the item has none. A class that
  // makes it otherwise than from GetContentPath() also answers GetPlainContentPath() itself.
  virtual std::unique_ptr<PFile> CreateContentFile();
  bool WantsCachingByDefault() const override { return TestFlags(ItemFlagsA::Cached); }

 private:
  friend class CIsoItemsTree;
  struct Extras;
  struct NameBuffers {
    std::optional<CIsoFileSystemNameBuffer> iso;
    std::optional<CJolietFileSystemNameBuffer> joliet;
  };
  // The times besides the modification time, which most items share with it.
  enum class ItemTime { Creation, Access, Added, Count };
  using OtherTimes = std::array<CPortableTime, static_cast<size_t>(ItemTime::Count)>;
  // What directories and few files have, in one block. Each value is 0 or empty when there is none.
  struct Rarities {
    CBaseIsoItemInfo* first_child = nullptr;
    CBaseIsoItemInfo* last_child = nullptr;
    std::unique_ptr<ChildIndex> child_index;  // made by the first search
    CompactText level2_name;
    CompactText long_name;
    uint32_t child_count = 0;
    uint32_t directory_count = 0;
    uint32_t file_count = 0;
    int32_t file_order = 0;
    int32_t list_order = 0;
    // While a generator reads a name. A file has rarities for that while only, and makes them in
    // one block.
    NameBuffers name_buffers;

    bool IsUnused() const;
  };

  CompactText& EditName(NameKind kind);
  void SetMacValue(uint32_t value);
  CPortableTime GetTime(ItemTime which) const;
  CPortableTime modification_time() const {
    return CPortableTime(modification_seconds_, modification_nanoseconds_);
  }
  void KeepModificationTime(CPortableTime time) {
    modification_seconds_ = time.GetTime64();
    modification_nanoseconds_ = time.GetNanoseconds();
  }
  void SetTime(ItemTime which, CPortableTime time);
  const Extras& extras() const;
  Extras& EditExtras();
  Rarities& EditRarities() const;
  void CopyRaritiesFrom(const CBaseIsoItemInfo& other);
  ChildIndex* FoundChildIndex() const { return rarities_ ? rarities_->child_index.get() : nullptr; }
  void DropChildIndex() const;
  void SetCounts(uint32_t directory_count, uint32_t file_count);
  CPortableTime ForWriting(CPortableTime own_time) const;
  void SetAllTimes(CPortableTime time);
  template <typename Source>
  void CloneExtensionsOf(Source& source);
  void CopyContentFrom(CFileItem& source);
  CheckState SummarizeChildren() const;

  ChildIndex& GetChildIndex() const;
  void Link(CBaseIsoItemInfo& child, CBaseIsoItemInfo* after);
  void Unlink(CBaseIsoItemInfo& child);
  void DeleteChildren();

  // The members are ordered so that one item takes 160 bytes on 64-bit Linux, the first of them in
  // the room behind the members of the bases.
  uint32_t attributes_ = 0;
  IsoItemOwner* owner_;
  CBaseIsoItemInfo* parent_ = nullptr;
  CBaseIsoItemInfo* previous_sibling_ = nullptr;
  CBaseIsoItemInfo* next_sibling_ = nullptr;
  CBaseIsoItemInfo* next_listed_ = nullptr;

  CompactText own_name_;
  CompactText level1_name_;
  VorxPtr<CVorxIsoHandle> content_handle_;
  std::unique_ptr<Extras> extras_;  // what few items have

  // The modification time in two parts, which saves the padding of a CPortableTime.
  int64_t modification_seconds_ = 0;
  std::unique_ptr<OtherTimes> other_times_;  // null while they are the modification time
  mutable std::unique_ptr<Rarities> rarities_;
  uint64_t size_ = 0;
  uint32_t modification_nanoseconds_ = 0;
  uint32_t start_block_ = 0;
  ItemFlagsB flags_b_ = ItemFlagsB::Flag2000 | ItemFlagsB::Flag4000;
  ItemFlagsA flags_a_ = ItemFlagsA::Initial;
  MultisessionState multisession_state_ = MultisessionState::New;
  CheckState check_state_ = CheckState::Unchecked;
  uint8_t byte_value_ = 0;
  bool long_name_is_own_ : 1 = false;  // as it mostly is, and then it is stored only once
  bool has_added_extents_ : 1 = false;
  bool has_added_file_entry_ : 1 = false;
};

}  // namespace vorx
