// A caller's entry as an item that a compilation can copy.
#pragma once

#include <memory>
#include <string>

#include "compilation/tracks/caller_versions.h"
#include "contracts/compilation/file_item.h"
#include "vorx/helpers.h"
#include "vorx/iso_track.h"

namespace vorx {

// Made for one walk: a child lives only until the next one is asked for. It calls only the
// operations that entries of the caller's version have.
class CIsoEntryBridge : public CFileItem {
 public:
  // The entry must outlive the bridge.
  explicit CIsoEntryBridge(CVorxIsoEntry& entry, TrackAbilities abilities = TrackAbilities());

  std::u16string_view GetName() const override { return name_; }
  const CFileSystemNameBuffer* GetFileSystemName(FileSystemNameKind kind) override;
  CFileItem* AsFile() override { return size_ == VORX_ISO_FOLDER_SIZE ? nullptr : this; }

  // The children are known only by walking them.
  uint64_t GetChildCount() override { return 0; }
  CFileSystemItem* GetFirstChild() override;
  // The second tree of a track.
  CFileSystemItem* GetFirstChildAlternate() override;
  CFileSystemItem* GetNextChild(CFileSystemItem*) override;

  CPortableTime GetRecordTime() override;
  uint32_t GetStartBlock() const override { return entry_.GetImportedStartBlock(); }
  void SetStartBlock(uint32_t) override {}
  uint16_t GetAttributeBits() const override { return 0; }
  int32_t GetFileOrderValue() const override { return file_order_; }
  int32_t GetListOrderValue() const override { return list_order_; }
  uint32_t GetFsValueA() const override;
  uint32_t GetFsValueB() const override;

  int32_t GetExtensionCount() override;
  IVorxFileSystemExtension* GetExtension(int32_t index) override;
  IVorxFileSystemExtension* FindExtension(VorxFSExtensionsType type) override;

  CFileItem* GetNextListed() override { return nullptr; }
  EntryKind GetEntryKind() const override;
  uint64_t GetDataLength() override { return size_; }
  // The content is read through the handle, by the item that copies this one.
  std::unique_ptr<PFile> OpenContentFile() override { return nullptr; }
  CVorxIsoHandle* CloneContentHandle() override { return entry_.CreateHandle(); }

 private:
  CFileSystemItem* StartWalk(CVorxIsoIterator* iterator);
  CFileSystemItem* BridgeCurrentChild();
  const IVorxFSExtMAC* FindMacExtension() const;

  CVorxIsoEntry& entry_;
  const TrackAbilities abilities_;
  std::u16string name_;
  uint64_t size_;
  CImportInfo* extensions_ = nullptr;
  int32_t file_order_ = 0;
  int32_t list_order_ = 0;
  std::unique_ptr<CFileSystemNameBuffer> name_buffers_[2];  // by FileSystemNameKind
  VorxPtr<CVorxIsoIterator> iterator_;
  std::unique_ptr<CIsoEntryBridge> child_;  // over an entry of iterator_
};

}  // namespace vorx
