// The nodes of a file tree, as generators and importers see them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "contracts/compilation/item.h"
#include "contracts/file_system/extension_collector.h"
#include "foundation/files/pfile.h"
#include "foundation/time/portable_time.h"
#include "vorx/entry_extensions.h"

struct CVorxIsoHandle;

namespace vorx {

class CBaseIsoItemInfo;
class CFileItem;

// One name as a file system stores it.
class CFileSystemNameBuffer {
 public:
  virtual ~CFileSystemNameBuffer() = default;

  virtual const void* GetBuffer() const = 0;
  virtual uint32_t GetLength() const = 0;  // bytes
  // 16-bit characters. The items of a compilation give them most significant byte first.
  virtual bool IsUnicode() const = 0;

  std::string_view Bytes() const { return {static_cast<const char*>(GetBuffer()), GetLength()}; }
};

enum class FileSystemNameKind : int32_t {
  Iso9660 = 0,  // without the version (";1")
  Joliet = 1,   // the long name, for ISO 9660:1999, UDF and FAT too
};

enum class EntryKind : int32_t {
  New = 0,       // its data is written wherever the generator puts it
  Fixed = 1,     // its data is written at GetStartBlock()
  Imported = 2,  // its data is on the disc already, at GetStartBlock()
  Placed = 3,    // as Imported, but somebody else writes it with this session
  Linked = 4,    // it has no data of its own on the disc
};

class CFileSystemItem : public CItem {
 public:
  static constexpr uint16_t kAssociatedAttribute = 0x0001;
  static constexpr uint16_t kHiddenAttribute = 0x4000;

  // The item when it is a file, null for a folder.
  virtual CFileItem* AsFile() = 0;
  virtual CBaseIsoItemInfo* GetIsoItemInfo() { return nullptr; }

  // Children belong to their folder; null ends the list.
  virtual uint64_t GetChildCount() = 0;
  virtual CFileSystemItem* GetFirstChild() = 0;
  virtual CFileSystemItem* GetFirstChildAlternate() { return nullptr; }
  virtual CFileSystemItem* GetNextChild(CFileSystemItem* child) = 0;

  // The item's, until ReleaseFileSystemName() or the next call for the same kind.
  virtual const CFileSystemNameBuffer* GetFileSystemName(FileSystemNameKind kind) = 0;
  virtual void ReleaseFileSystemName(FileSystemNameKind) {}
  // The long name that GetFileSystemName() gives, as the item holds it, which spares a copy.
  // Empty where the item holds it otherwise, or it is empty; GetFileSystemName() then knows it.
  virtual std::u16string_view GetHeldLongName() { return {}; }
  virtual std::u16string_view GetSourcePath() const { return {}; }

  // The time of its directory record. An item that gives no other has it for all of them.
  virtual CPortableTime GetRecordTime() = 0;
  virtual CPortableTime GetCreationTime() { return GetRecordTime(); }
  virtual CPortableTime GetAccessTime() { return GetCreationTime(); }
  virtual CPortableTime GetModificationTime() { return GetCreationTime(); }
  virtual CPortableTime GetAddedTime() { return GetCreationTime(); }
  // The same, after the compilation's date policy.
  virtual CPortableTime GetCreationTimeForWriting() { return GetCreationTime(); }
  virtual CPortableTime GetAccessTimeForWriting() { return GetAccessTime(); }
  virtual CPortableTime GetModificationTimeForWriting() { return GetModificationTime(); }

  // The first block of its data, from the start of the disc. The generator sets it.
  virtual uint32_t GetStartBlock() const = 0;
  virtual void SetStartBlock(uint32_t block) = 0;
  virtual void SetEntryKind(EntryKind) {}
  virtual uint16_t GetAttributeBits() const = 0;
  virtual int32_t GetFileOrderValue() const { return 0; }  // orders the files' data; 0 for no wish
  virtual int32_t GetListOrderValue() const { return 0; }  // orders a folder's children

  // Carried from item to item for the file systems that know them.
  virtual uint32_t GetMacValue() const { return 0; }
  virtual uint32_t GetFsValueA() const { return 0; }
  virtual uint32_t GetFsValueB() const { return 0; }

  virtual int32_t GetExtensionCount() { return 0; }
  virtual IVorxFileSystemExtension* GetExtension(int32_t) { return nullptr; }
  virtual IVorxFileSystemExtension* FindExtension(VorxFSExtensionsType) { return nullptr; }
  // The item's extents, added empty when it has none; null when it cannot keep them.
  virtual IVorxFSExtUDFFileDataExtents* EnsureDataExtentsExtension() { return nullptr; }
  virtual void DropDataExtentsExtension() {}
  // Keeps a copy, unless the item has one. True when it has one afterwards.
  virtual bool AttachUDFFileEntry(const IVorxFSExtUDFFileEntry*) { return false; }
  virtual void DropUDFFileEntry() {}
  // The burn that wrote the item has ended: what it held for that burn may go.
  virtual void NotifyEndOfBurn() {}
};

// Where the second layer of a disc may begin inside a file.
struct LayerBreakPlace {
  uint32_t block = 0;
  // The file and others of its folder are patched for the break from now on: their sizes may
  // have changed, and the break holds only for a layout that takes the new sizes.
  bool patched = false;
};

class CFileItem : public CFileSystemItem {
 public:
  // The next file in the order of the data on the disc.
  virtual CFileItem* GetNextListed() = 0;
  virtual EntryKind GetEntryKind() const = 0;
  virtual uint64_t GetDataLength() = 0;  // bytes
  // A start block that the file insists on.
  virtual std::optional<uint32_t> GetFixedBlock() const { return std::nullopt; }
  virtual std::optional<uint64_t> GetFileValueA() const { return std::nullopt; }
  virtual uint8_t GetByteValue() const { return 0; }
  // What the content view set for the generator. A file that is EntryKind::Placed names there
  // the number of the CD track that holds its data.
  virtual uint32_t GetItemValue() const { return 0; }

  // The first block within [lowest, highest], at the start of an ECC block and inside this file,
  // where a DVD may change layers; none where the file has none.
  virtual std::optional<LayerBreakPlace> PlaceLayerBreak(uint32_t /*lowest*/,
                                                         uint32_t /*highest*/) {
    return std::nullopt;
  }
  // Drops what patches the content; false when nothing did.
  virtual bool ReleasePFileFactory() { return false; }

  // The data; null, or a file that reports an error, when it cannot be had.
  virtual std::unique_ptr<PFile> OpenContentFile() = 0;
  // The file that OpenContentFile() reads as it is, which another thread may then read in its
  // place; empty when the data come from anywhere else.
  virtual std::u16string GetPlainContentPath() { return {}; }
  // The resource fork.
  virtual bool HasSecondContent() const { return false; }
  virtual std::unique_ptr<PFile> OpenSecondContentFile() { return nullptr; }
  // Where the application said that the data and the resource fork come from. The caller owns
  // these.
  virtual CVorxIsoHandle* CloneContentHandle() { return nullptr; }
  virtual CVorxIsoHandle* CloneSecondContentHandle() { return nullptr; }

  // Whether its source is slow enough to be worth copying to the cache before the burn.
  bool WantsCaching() const { return caching_override_.value_or(WantsCachingByDefault()); }
  void SetCachingOverride(std::optional<bool> wanted) { caching_override_ = wanted; }

 protected:
  virtual bool WantsCachingByDefault() const { return false; }

 private:
  std::optional<bool> caching_override_;
};

class CISO9660Item : public CFileItem {
 public:
  bool IsKindOf(ItemKind kind) const override { return kind == ItemKind::IsoItem; }
};

}  // namespace vorx
