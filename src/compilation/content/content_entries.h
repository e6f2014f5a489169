// The items that are added to a compilation through the content interfaces. The tree owns them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "compilation/content/directory_container.h"
#include "compilation/content/entry_view.h"
#include "compilation/items/iso_item.h"

namespace vorx {

class CFSCFileIsoListEntry;
class CFSCDirIsoListEntry;

class CFSCIsoListEntry : public CBaseIsoItemInfo {
 public:
  // Null for null and for any other item.
  static CFSCIsoListEntry* From(CBaseIsoItemInfo* item);

  bool IsKindOf(ItemKind kind) const override {
    return kind == ItemKind::ContentEntry || CBaseIsoItemInfo::IsKindOf(kind);
  }

  ContentEntryView& GetView() { return view_; }
  // One of the two is null.
  virtual CFSCFileIsoListEntry* AsFileEntry() { return nullptr; }
  virtual CFSCDirIsoListEntry* AsDirectoryEntry() { return nullptr; }

 protected:
  CFSCIsoListEntry(IsoItemOwner* owner, std::u16string_view name, int32_t list_order);

 private:
  ContentEntryView view_{*this};
};

class CFSCDirIsoListEntry final : public CFSCIsoListEntry {
 public:
  CFSCDirIsoListEntry(IsoItemOwner* owner, std::u16string_view name, int32_t list_order = 0);
  ~CFSCDirIsoListEntry() override;

  CFSCDirIsoListEntry* AsDirectoryEntry() override { return this; }
  CCompilationDirectoryContainer& GetContainer() { return container_; }
  // Enters the directory among its owner's content paths for as long as it lives.
  void RegisterPath(std::u16string_view path);

 private:
  CCompilationDirectoryContainer container_{this};
  IsoItemOwner::PathMap* path_map_ = nullptr;
  std::u16string path_;
};

struct ContentFileInfo {
  std::u16string_view name;
  uint64_t size = 0;
  int32_t file_order = 0;
  int32_t list_order = 0;
};

class CFSCFileIsoListEntry : public CFSCIsoListEntry {
 public:
  using EntryError = FileSystemContent::IDirectoryEntry::ENTRY_ERROR;

  CFSCFileIsoListEntry* AsFileEntry() override { return this; }
  std::optional<uint32_t> GetFixedBlock() const override { return fixed_block_; }
  void SetFixedStartBlock(uint32_t block);
  std::optional<uint64_t> GetFileValueA() const override { return file_value_a_; }
  // All ones stands for none.
  void SetFileValueA(uint64_t value);

  virtual FileSystemContent::IFileProducer* GetProducer() const { return nullptr; }
  virtual EntryError CreateFileContent(FileSystemContent::IFileContent** content) = 0;
  // Asks the source for the size again. After a failure the size is as it was.
  virtual EntryError MeasureSize() = 0;

 protected:
  CFSCFileIsoListEntry(IsoItemOwner* owner, const ContentFileInfo& file);

 private:
  std::optional<uint32_t> fixed_block_;
  std::optional<uint64_t> file_value_a_;
};

// A file on disk. It is not looked at before MeasureSize().
class CFSCExistingFileIsoListEntry final : public CFSCFileIsoListEntry {
 public:
  CFSCExistingFileIsoListEntry(IsoItemOwner* owner, const ContentFileInfo& file,
                               std::u16string_view source_path);

  EntryError CreateFileContent(FileSystemContent::IFileContent** content) override;
  EntryError MeasureSize() override;
};

// A file whose bytes a producer writes each time they are needed.
class CFSCProducedFileIsoListEntry final : public CFSCFileIsoListEntry {
 public:
  // Owns the producer. With none, only an empty file can be read.
  CFSCProducedFileIsoListEntry(IsoItemOwner* owner, const ContentFileInfo& file,
                               FileSystemContent::IFileProducer* producer)
      : CFSCFileIsoListEntry(owner, file), producer_(producer) {}
  ~CFSCProducedFileIsoListEntry() override;

  FileSystemContent::IFileProducer* GetProducer() const override { return producer_; }
  EntryError CreateFileContent(FileSystemContent::IFileContent** content) override;
  EntryError MeasureSize() override;
  std::u16string GetPlainContentPath() override { return {}; }

 protected:
  std::unique_ptr<PFile> CreateContentFile() override;

 private:
  FileSystemContent::IFileProducer* const producer_;
};

}  // namespace vorx
