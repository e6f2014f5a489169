// Items behind the entry interfaces.
#pragma once

#include <string>

#include "compilation/content/directory_container.h"
#include "vorx/file_system_content.h"

namespace vorx {

class CFSCIsoListEntry;

// The interfaces of a content entry. It is a part of the entry, so Release() and Destroy() do
// nothing. A directory ignores what applies only to files.
class ContentEntryView final : public FileSystemContent::IDirectoryEntryContainer2,
                               public FileSystemContent::IDirectoryEntry2,
                               public FileSystemContent::IDirectoryEntryContainerTime {
 public:
  using ENTRY_ERROR = FileSystemContent::IDirectoryEntry::ENTRY_ERROR;

  explicit ContentEntryView(CFSCIsoListEntry& entry) : entry_(entry) {}

  void* GetInterface(const char* name) override;
  void* GetInterfaceByNumber(int32_t number) override;
  void* Destroy(uint32_t) override { return nullptr; }
  void Release() override {}

  const char16_t* GetName() override;
  FileSystemContent::IDirectory* GetDirectory() override;
  ENTRY_ERROR CreateFileContent(FileSystemContent::IFileContent** content) override;
  const char16_t* GetSourcePath() override;
  uint64_t GetSize() override;
  int32_t GetValueA() override;
  int32_t GetValueB() override;
  uint32_t GetItemValue() override;
  uint32_t GetStartBlock() override;

  void SetSize(uint64_t size) override;
  void SetValueA(int32_t value) override;
  void SetValueB(int32_t value) override;
  void SetStartBlock(uint32_t block) override;
  void SetFixedStartBlock(uint32_t block) override;
  void SetByteValue(uint8_t value) override;
  void SetItemValue(uint32_t value) override;
  void SetFileFlags(bool on, uint32_t mask) override;
  FileSystemContent::IFileProducer* GetProducer() override;
  ENTRY_ERROR MeasureSize() override;
  ENTRY_ERROR SetFileValueA(uint64_t value) override;

  void SetCreationTime(int64_t time) override;
  void SetAccessTime(int64_t time) override;
  void SetModificationTime(int64_t time) override;

 private:
  CFSCIsoListEntry& entry_;
};

// Shows any item: its size, its source and what is below it. It belongs to the container that made
// it until Release(), and must not be used after its item has been removed.
class CDirectoryEntryAdapter final : public FileSystemContent::IDirectoryEntry2 {
 public:
  CDirectoryEntryAdapter(CBaseIsoItemInfo& item, CCompilationDirectoryContainer& holder)
      : item_(item), holder_(holder), container_(&item) {}

  void* GetInterface(const char* name) override;
  void* Destroy(uint32_t) override;
  void Release() override { holder_.DeleteAdapter(this); }

  const char16_t* GetName() override { return nullptr; }
  FileSystemContent::IDirectory* GetDirectory() override { return container_.AsDirectory(); }
  ENTRY_ERROR CreateFileContent(FileSystemContent::IFileContent**) override {
    return ENTRY_HAS_NO_CONTENT;
  }
  const char16_t* GetSourcePath() override;
  uint64_t GetSize() override { return item_.GetSize(); }
  int32_t GetValueA() override { return 0; }
  int32_t GetValueB() override { return 0; }
  uint32_t GetItemValue() override { return 0; }
  uint32_t GetStartBlock() override { return 0; }

 private:
  CBaseIsoItemInfo& item_;
  CCompilationDirectoryContainer& holder_;
  CCompilationDirectoryContainer container_;
  std::u16string source_path_;
};

}  // namespace vorx
