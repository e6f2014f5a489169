#pragma once

#include <optional>
#include <vector>

#include "fsaccess/drivers/borrowed_extensions.h"
#include "fsaccess/drivers/file_descriptions.h"
#include "vorx/helpers.h"

namespace vorx {

// An entry of the preferred volume, with the name, size, times and extensions of whichever volume
// describes them best. Its data and its children are the preferred volume's.
class CCombinedFileEntry final : public VorxImplements<IVorxFileSystemEntry> {
 public:
  // `files` must outlive the entry.
  CCombinedFileEntry(VorxPtr<IVorxFileSystemEntry> main, const FileDescriptions& files);

  IVorxFileSystemEntry* Clone() override;
  const VORX_WCHAR* GetName() override { return BestBy(&VolumeProperties::file_names).GetName(); }
  uint64_t GetSize() override { return BestBy(&VolumeProperties::file_sizes).GetSize(); }
  uint64_t GetLocation() override { return main_->GetLocation(); }
  VORX_BOOL IsDirectory() override { return main_->IsDirectory(); }
  FSResult OpenFile(IVorxFileSystemFileHandle** handle) override { return main_->OpenFile(handle); }

  int32_t GetExtensionCount() override { return extensions().GetCount(); }
  IVorxFileSystemExtension* GetExtension(int32_t index) override { return extensions().Get(index); }
  IVorxFileSystemExtension* FindExtension(VorxFSExtensionsType type) override {
    return extensions().Find(type);
  }

  FSResult GetFirstChild(IVorxFileSystemEntry** child) override;
  // Both answer OutOfRange for a child that this object did not hand out.
  FSResult GetNextChild(IVorxFileSystemEntry** child) override;
  FSResult EndChildren(IVorxFileSystemEntry** child) override;

  FSResult GetModificationTime(VorxFSTime* time) override {
    return GetTime(&IVorxFileSystemEntry::GetModificationTime, time);
  }
  FSResult GetAccessTime(VorxFSTime* time) override {
    return GetTime(&IVorxFileSystemEntry::GetAccessTime, time);
  }
  FSResult GetCreationTime(VorxFSTime* time) override {
    return GetTime(&IVorxFileSystemEntry::GetCreationTime, time);
  }

 private:
  using Extensions = BorrowedExtensions<IVorxFileSystemEntry, IVorxFileSystemExtension>;
  using TimeQuery = FSResult (IVorxFileSystemEntry::*)(VorxFSTime*);

  IVorxFileSystemEntry& BestBy(uint32_t VolumeProperties::*property) const;
  FSResult GetTime(TimeQuery query, VorxFSTime* time) const;
  const Extensions& extensions();

  IVorxFileSystemEntry* HandOut(IVorxFileSystemEntry* main_child);
  // Destroys a child that was handed out and answers the entry that it stood for; else null.
  IVorxFileSystemEntry* TakeBack(IVorxFileSystemEntry** child);

  VorxPtr<IVorxFileSystemEntry> main_;
  const FileDescriptions& files_;
  const std::vector<FileDescription> sources_;
  std::optional<Extensions> extensions_;  // drivers make theirs on demand
  std::vector<IVorxFileSystemEntry*> handed_out_;
};

}  // namespace vorx
