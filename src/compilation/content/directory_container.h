#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>

#include "compilation/items/iso_item.h"
#include "vorx/file_system_content.h"

namespace vorx {

class CDirectoryEntryAdapter;
class CFSCDirIsoListEntry;

// One directory of a compilation's first tree behind the directory interfaces. It belongs to the
// converter, entry or adapter that holds it, so Destroy() does nothing.
//
// A name stands for the child that has it or else, except when adding, for the first item of that
// name further down. No exception leaves an operation.
class CCompilationDirectoryContainer final
    : public FileSystemContent::IDirectoryContainer,
      public FileSystemContent::IDirectory2,
      public FileSystemContent::IDirectoryContainerSearch,
      public FileSystemContent::IDirectoryContainerTime,
      public FileSystemContent::IDirectoryContainerFastAddAndRemove {
 public:
  using Container = FileSystemContent::IDirectoryContainer;
  using Entry = FileSystemContent::IDirectoryEntry2;
  using FileEntry = FileSystemContent::IDirectoryEntryContainer2;
  using Producer = FileSystemContent::IFileProducer;

  // Without a folder, or while the folder has no owner, the directory is empty and stays so.
  explicit CCompilationDirectoryContainer(CBaseIsoItemInfo* folder = nullptr);
  ~CCompilationDirectoryContainer();

  void SetFolder(CBaseIsoItemInfo* folder) { folder_ = folder; }
  FileSystemContent::IDirectory2* AsDirectory() { return this; }
  void DeleteAdapter(const CDirectoryEntryAdapter* adapter);

  void* GetInterface(const char* name) override;
  void* GetInterfaceByNumber(int32_t number) override;
  void* Destroy(uint32_t) override { return nullptr; }

  uint64_t GetEntryCount() override;
  // These show only what has been added through these interfaces.
  Entry* GetEntry(uint32_t index) override;
  FileEntry* GetFileEntry(uint32_t index) override;
  FileEntry* FindFileEntry(const char16_t* name) override;
  Container* FindDirectory(const char16_t* name) override;
  Container* SearchDirectory(const char16_t* name, int32_t mode, int32_t reserved) override;
  // These see every item.
  Entry* FindEntry(const char16_t* name) override;
  bool ContainsEntry(const char16_t* name) override;
  bool RemoveEntry(const char16_t* name) override;

  Container* AddDirectory(const char16_t* name, int32_t value_b) override;
  FileEntry* AddExistingFile(const char16_t* name, const char16_t* source_path, int32_t value_a,
                             int32_t value_b) override;
  FileEntry* AddProducedFile(const char16_t* name, Producer* producer, uint64_t size,
                             int32_t value_a, int32_t value_b) override;

  bool SetDirectoryCreationTime(const char16_t* name, int64_t time) override;
  bool SetDirectoryAccessTime(const char16_t* name, int64_t time) override;
  bool SetDirectoryModificationTime(const char16_t* name, int64_t time) override;

  Container* AddDirectoryPath(const char16_t* path, int32_t value_b) override;
  FileEntry* AddFilePath(const char16_t* path, Producer* producer, uint64_t size, int32_t value_a,
                         int32_t value_b) override;
  bool RemovePath(const char16_t* path) override;

 private:
  IsoItemOwner* GetOwner() const;
  CBaseIsoItemInfo* GetChild(uint32_t index) const;
  CBaseIsoItemInfo* FindChild(const char16_t* name) const;
  CBaseIsoItemInfo* Find(const char16_t* name) const;
  CBaseIsoItemInfo* FindParentOfPath(std::u16string_view path) const;
  bool CanAdd(const char16_t* name) const;
  template <typename NewEntry>
  NewEntry* Append(CBaseIsoItemInfo* parent, std::unique_ptr<NewEntry> entry);
  bool SetDirectoryTime(const char16_t* name, void (CBaseIsoItemInfo::*setter)(CPortableTime),
                        int64_t time);

  CBaseIsoItemInfo* folder_;
  std::unordered_map<const CDirectoryEntryAdapter*, std::unique_ptr<CDirectoryEntryAdapter>>
      adapters_;
};

}  // namespace vorx
