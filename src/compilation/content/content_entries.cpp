#include "compilation/content/content_entries.h"

#include "compilation/content/producer_pfile.h"
#include "foundation/paths/dir_entry.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

using FileSystemContent::IDirectoryEntry;

class CountingStream final : public FileSystemContent::IDataInputStream2 {
 public:
  void* GetInterfaceByNumber(int32_t number) override { return number == 0 ? this : nullptr; }
  void* Destroy(uint32_t) override { return nullptr; }
  bool WantsData() override { return false; }
  bool Write2(const void*, uint32_t size) override {
    count_ += size;
    return true;
  }

  uint64_t count() const { return count_; }

 private:
  uint64_t count_ = 0;
};

}  // namespace

CFSCIsoListEntry* CFSCIsoListEntry::From(CBaseIsoItemInfo* item) {
  const bool is_entry =
      item && item->TestFlags(ItemFlagsA::ContentEntry) && item->IsKindOf(ItemKind::ContentEntry);
  return is_entry ? static_cast<CFSCIsoListEntry*>(item) : nullptr;
}

CFSCIsoListEntry::CFSCIsoListEntry(IsoItemOwner* owner, std::u16string_view name,
                                   int32_t list_order)
    : CBaseIsoItemInfo(owner) {
  using enum ItemFlagsA;
  SetName(name);
  SetListOrderValue(list_order);
  SetAttributes(kFileAttributeReadOnly | kFileAttributeNormal);
  SetCreationTime(GetAddedTime());
  SetModificationTime(GetAddedTime());
  SetFlags(ContentEntry | KeepsCheckState | Generated | Structural, true);
}

CFSCDirIsoListEntry::CFSCDirIsoListEntry(IsoItemOwner* owner, std::u16string_view name,
                                         int32_t list_order)
    : CFSCIsoListEntry(owner, name, list_order) {
  AddAttributes(kFileAttributeDirectory);
}

CFSCDirIsoListEntry::~CFSCDirIsoListEntry() {
  if (path_map_) path_map_->erase(path_);
}

void CFSCDirIsoListEntry::RegisterPath(std::u16string_view path) {
  path_ = path;
  IsoItemOwner::PathMap& paths = GetOwner()->GetContentPaths();
  if (paths.emplace(path_, this).second) path_map_ = &paths;
}

CFSCFileIsoListEntry::CFSCFileIsoListEntry(IsoItemOwner* owner, const ContentFileInfo& file)
    : CFSCIsoListEntry(owner, file.name, file.list_order) {
  SetSize(file.size);
  SetFileOrderValue(file.file_order);
}

void CFSCFileIsoListEntry::SetFixedStartBlock(uint32_t block) {
  fixed_block_ = block;
  SetStartBlock(block);
}

void CFSCFileIsoListEntry::SetFileValueA(uint64_t value) {
  file_value_a_ = value == UINT64_MAX ? std::nullopt : std::optional(value);
}

CFSCExistingFileIsoListEntry::CFSCExistingFileIsoListEntry(IsoItemOwner* owner,
                                                           const ContentFileInfo& file,
                                                           std::u16string_view source_path)
    : CFSCFileIsoListEntry(owner, file) {
  SetSourcePath(source_path);
}

IDirectoryEntry::ENTRY_ERROR CFSCExistingFileIsoListEntry::CreateFileContent(
    FileSystemContent::IFileContent**) {
  return IDirectoryEntry::ENTRY_HAS_NO_CONTENT;
}

IDirectoryEntry::ENTRY_ERROR CFSCExistingFileIsoListEntry::MeasureSize() {
  FileInfoRecord source;
  QueryFileInfo(GetSourcePath(), &source);
  if (!source.is_regular) {
    AddVisibleError(u"The source file cannot be found: " + std::u16string(GetSourcePath()));
    return IDirectoryEntry::ENTRY_FAILED;
  }
  SetSize(source.size);
  return IDirectoryEntry::ENTRY_OK;
}

CFSCProducedFileIsoListEntry::~CFSCProducedFileIsoListEntry() {
  if (producer_) producer_->Release();
}

IDirectoryEntry::ENTRY_ERROR CFSCProducedFileIsoListEntry::CreateFileContent(
    FileSystemContent::IFileContent** content) {
  if (content) *content = new CFileContentPipe(producer_);
  return IDirectoryEntry::ENTRY_OK;
}

IDirectoryEntry::ENTRY_ERROR CFSCProducedFileIsoListEntry::MeasureSize() {
  if (!producer_) return IDirectoryEntry::ENTRY_FAILED;
  CountingStream stream;
  const auto result = EntryError{producer_->Produce(&stream)};
  if (result == IDirectoryEntry::ENTRY_OK) SetSize(stream.count());
  return result;
}

std::unique_ptr<PFile> CFSCProducedFileIsoListEntry::CreateContentFile() {
  if (!producer_ && GetSize() == 0) return nullptr;
  return std::make_unique<CFileProducerPFile>(producer_, std::u16string(GetOwnName()), GetSize());
}

}  // namespace vorx
