#include "fsaccess/commands/file_system_commands.h"

#include <algorithm>
#include <new>
#include <vector>

#include "contracts/file_system/entry_children.h"
#include "contracts/file_system/extension_collector.h"
#include "foundation/paths/path_syntax.h"
#include "fsaccess/drivers/entry_walk.h"
#include "support/text/text.h"
#include "vorx/helpers.h"
#include "vorx/volume_extensions.h"

namespace vorx {
namespace {

using Entry = IVorxFileSystemEntry;

constexpr size_t kReadPieceSize = 65536;

bool IsEntryName(std::u16string_view name) {
  return !name.empty() && name != u"." && name != u".." &&
         std::ranges::none_of(name, IsPathSeparator);
}

VorxPtr<Entry> CloneCurrent(const CVorxFileSystemDirList& list) {
  return VorxPtr<Entry>(list.GetCurrent()->Clone());
}

VorxPtr<IVorxFileSystemFileHandle> OpenForReading(Entry& file) {
  IVorxFileSystemFileHandle* handle = nullptr;
  const bool opened = file.OpenFile(&handle) == FSResult::Ok;
  return VorxPtr<IVorxFileSystemFileHandle>(opened ? handle : nullptr);
}

// The size comes from the medium, so memory is taken only for bytes that have arrived.
std::optional<std::string> ReadAll(IVorxFileSystemFileHandle& handle, uint64_t size) try {
  std::string content;
  std::vector<char> piece(kReadPieceSize);
  if (size > content.max_size()) return std::nullopt;
  while (const int64_t count = handle.Read(piece.data(), piece.size())) {
    const uint64_t allowed = std::min<uint64_t>(piece.size(), size - content.size());
    if (count < 0 || static_cast<uint64_t>(count) > allowed) return std::nullopt;
    content.append(piece.data(), static_cast<size_t>(count));
  }
  if (content.size() != size) return std::nullopt;
  return content;
} catch (const std::bad_alloc&) {
  return std::nullopt;
}

FSResult WriteAt(Entry& file, int64_t offset, std::string_view data) {
  auto* const write = FindExtensionOf<IVorxFSExtWrite>(file);
  if (write == nullptr) return FSResult::NotAvailable;
  IVorxFSFileWriter* opened = nullptr;
  const FSResult result = write->OpenForWriting(&opened);
  const VorxPtr<IVorxFSFileWriter> writer(opened);
  if (result != FSResult::Ok) return result;
  if (!writer || writer->Seek(offset, FSSeekOrigin::Start) != offset) return FSResult::NotAvailable;
  if (writer->Write(data.data(), data.size()) != std::ssize(data)) return FSResult::WriteFailed;
  return writer->Flush();
}

FSResult Delete(Entry& entry) {
  auto* const write = FindExtensionOf<IVorxFSExtWrite>(entry);
  return write != nullptr ? write->Delete() : FSResult::NotAvailable;
}

FSResult DeleteTree(Entry& entry) {
  if (entry.IsDirectory()) {
    // A listing need not survive a change of its folder.
    std::vector<VorxPtr<Entry>> children;
    for (EntryChildren listing(entry); listing.Get(); listing.Next()) {
      children.emplace_back(listing.Get()->Clone());
    }
    for (const VorxPtr<Entry>& child : children) {
      if (const FSResult result = DeleteTree(*child); result != FSResult::Ok) return result;
    }
  }
  return Delete(entry);
}

}  // namespace

CVorxFileSystemCmds::CVorxFileSystemCmds(IVorxFileSystemVolume* volume,
                                         IVorxFileSystemBlockAccess* access)
    : access_(access), volume_(volume) {
  if (volume_ != nullptr) current_.Push(VorxPtr<Entry>(volume_->GetRootEntry()));
}

CVorxFileSystemCmds::CVorxFileSystemCmds(VorxPtr<IVorxFileSystemVolume> volume,
                                         IVorxFileSystemBlockAccess* access)
    : CVorxFileSystemCmds(volume.get(), access) {
  owned_volume_ = std::move(volume);
}

const char16_t* CVorxFileSystemCmds::GetVolumeName() const {
  const char16_t* const name = volume_ != nullptr ? volume_->GetName() : nullptr;
  return TextOrEmpty(name).empty() ? nullptr : name;
}

std::optional<VorxFSVolumeType> CVorxFileSystemCmds::GetFileSystemType() const {
  return volume_ != nullptr ? std::optional(volume_->GetType()) : std::nullopt;
}

uint64_t CVorxFileSystemCmds::GetCapacity() const {
  if (access_ == nullptr || access_->GetTrackCount() == 0) return 0;
  const VorxFSBlockTrackInfo* const track = access_->GetTrackInfo(0);
  return track != nullptr ? track->block_count * track->block_size : 0;
}

VorxPtr<Entry> CVorxFileSystemCmds::FindEntry(std::u16string_view path) const {
  const auto found = Resolve(path);
  return found ? CloneCurrent(*found) : nullptr;
}

FSResult CVorxFileSystemCmds::ChangeDirectory(std::u16string_view path) {
  auto found = Resolve(path);
  if (!found || !found->GetCurrent()->IsDirectory()) return FSResult::OutOfRange;
  current_ = std::move(*found);
  return FSResult::Ok;
}

std::optional<std::string> CVorxFileSystemCmds::ReadWholeFile(std::u16string_view path) const {
  const VorxPtr<Entry> file = FindFile(path);
  const auto handle = file ? OpenForReading(*file) : nullptr;
  return handle ? ReadAll(*handle, file->GetSize()) : std::nullopt;
}

FSResult CVorxFileSystemCmds::ReadBytes(std::u16string_view path, int64_t offset,
                                        std::span<uint8_t> buffer) const {
  const VorxPtr<Entry> file = FindFile(path);
  if (!file || offset < 0 || buffer.empty()) return FSResult::OutOfRange;
  const auto handle = OpenForReading(*file);
  if (!handle || handle->Seek(offset, FSSeekOrigin::Start) != offset) return FSResult::NotAvailable;
  const bool whole = handle->Read(buffer.data(), buffer.size()) == std::ssize(buffer);
  return whole ? FSResult::Ok : FSResult::ReadFailed;
}

int64_t CVorxFileSystemCmds::FindText(std::string_view text, std::u16string_view path,
                                      uint64_t start) const {
  const std::optional<std::string> content = text.empty() ? std::nullopt : ReadWholeFile(path);
  if (!content || start > content->size()) return -1;
  const size_t found = content->find(text, static_cast<size_t>(start));
  return found == std::string::npos ? -1 : static_cast<int64_t>(found);
}

FSResult CVorxFileSystemCmds::WriteText(std::u16string_view path, int64_t offset,
                                        std::string_view text) {
  const VorxPtr<Entry> file = FindFile(path);
  if (!file || offset < 0 || text.empty()) return FSResult::OutOfRange;
  return WriteAt(*file, offset, text);
}

FSResult CVorxFileSystemCmds::RunEntryObject(std::u16string_view path) {
  const VorxPtr<Entry> file = FindFile(path);
  if (!file) return FSResult::OutOfRange;
  auto* const write = FindExtensionOf<IVorxFSExtWrite>(*file);
  IVorxFSFileResizer* acquired = nullptr;
  if (write != nullptr) write->AcquireObject(&acquired);
  const VorxPtr<IVorxFSFileResizer> resizer(acquired);
  return resizer ? resizer->Truncate() : FSResult::NotAvailable;
}

FSResult CVorxFileSystemCmds::MakeDirectory(const std::u16string& name) {
  if (!IsEntryName(name) || FindEntry(name)) return FSResult::OutOfRange;
  IVorxFSExtWrite* const directory = GetCurrentWriteExtension();
  const VorxPtr<IVorxFSEntryTemplate> attributes = CreateTemplate();
  if (directory == nullptr || !attributes) return FSResult::NotAvailable;
  Entry* created = nullptr;
  const FSResult result = directory->CreateDirectoryEntry(name.c_str(), attributes.get(), &created);
  const VorxPtr<Entry> unneeded(created);
  return result;
}

FSResult CVorxFileSystemCmds::WriteNewFile(const std::u16string& name, std::string_view data,
                                           bool replace) {
  IVorxFSExtWrite* const directory = GetCurrentWriteExtension();
  const VorxPtr<IVorxFSEntryTemplate> attributes = CreateTemplate();
  if (name.empty() || directory == nullptr || !attributes) return FSResult::WriteFailed;
  if (replace) {
    const auto old = FindChildByName(*current_.GetCurrent(), name, NameCase::Ignored);
    if (old) Delete(*old);
  }
  Entry* created = nullptr;
  const FSResult result = directory->CreateFileEntry(name.c_str(), attributes.get(), &created);
  const VorxPtr<Entry> file(created);
  if (result != FSResult::Ok) return result;
  return file ? WriteAt(*file, 0, data) : FSResult::WriteFailed;
}

FSResult CVorxFileSystemCmds::CopyFile(std::u16string_view source_path, const std::u16string& name,
                                       bool replace) {
  if (source_path.empty() || name.empty()) return FSResult::NotSupported;
  const std::optional<std::string> content = ReadWholeFile(source_path);
  return content ? WriteNewFile(name, *content, replace) : FSResult::ReadFailed;
}

FSResult CVorxFileSystemCmds::Rename(std::u16string_view path, const std::u16string& new_name) {
  if (!IsEntryName(new_name) || FindEntry(new_name)) return FSResult::OutOfRange;
  const VorxPtr<Entry> entry = FindEntryOffCurrentPath(path);
  auto* const write = entry ? FindExtensionOf<IVorxFSExtWrite>(*entry) : nullptr;
  return write != nullptr ? write->Rename(new_name.c_str()) : FSResult::OutOfRange;
}

FSResult CVorxFileSystemCmds::MoveEntry(std::u16string_view source_path,
                                        std::u16string_view directory_path,
                                        const std::u16string& new_name, bool replace) {
  const auto source = Resolve(source_path);
  const auto directory = Resolve(directory_path);
  if (!source || !directory || !directory->GetCurrent()->IsDirectory() || !IsEntryName(new_name) ||
      source->LiesOnPathOf(current_) || source->LiesOnPathOf(*directory)) {
    return FSResult::OutOfRange;
  }
  auto* const move = FindExtensionOf<IVorxFSExtMove>(*source->GetCurrent());
  auto* const target = FindExtensionOf<IVorxFSExtWrite>(*directory->GetCurrent());
  if (move == nullptr || target == nullptr) return FSResult::NotAvailable;

  // The entry in the way may be the source itself.
  CVorxFileSystemDirList old = *directory;
  if (replace && old.Follow(new_name) && !old.LiesOnPathOf(*source) &&
      !old.LiesOnPathOf(current_)) {
    Delete(*old.GetCurrent());
  }
  return move->MoveTo(target, new_name.c_str());
}

FSResult CVorxFileSystemCmds::DeleteFile(std::u16string_view path) {
  const VorxPtr<Entry> file = FindFile(path);
  return file ? Delete(*file) : FSResult::OutOfRange;
}

FSResult CVorxFileSystemCmds::RemoveDirectory(std::u16string_view path) {
  const VorxPtr<Entry> directory = FindEntryOffCurrentPath(path);
  if (!directory || !directory->IsDirectory() || EntryChildren(*directory).Get() != nullptr) {
    return FSResult::OutOfRange;
  }
  return Delete(*directory);
}

FSResult CVorxFileSystemCmds::RemoveDirectoryTree(std::u16string_view path) {
  const VorxPtr<Entry> directory = FindEntryOffCurrentPath(path);
  return directory && directory->IsDirectory() ? DeleteTree(*directory) : FSResult::OutOfRange;
}

std::optional<CVorxFileSystemDirList> CVorxFileSystemCmds::Resolve(std::u16string_view path) const {
  CVorxFileSystemDirList list = current_;
  if (!list.Follow(path)) return std::nullopt;
  return list;
}

VorxPtr<Entry> CVorxFileSystemCmds::FindFile(std::u16string_view path) const {
  VorxPtr<Entry> entry = FindEntry(path);
  return entry && !entry->IsDirectory() ? std::move(entry) : nullptr;
}

VorxPtr<Entry> CVorxFileSystemCmds::FindEntryOffCurrentPath(std::u16string_view path) const {
  const auto found = Resolve(path);
  return found && !found->LiesOnPathOf(current_) ? CloneCurrent(*found) : nullptr;
}

IVorxFSExtWrite* CVorxFileSystemCmds::GetCurrentWriteExtension() const {
  Entry* const directory = current_.GetCurrent();
  return directory != nullptr ? FindExtensionOf<IVorxFSExtWrite>(*directory) : nullptr;
}

VorxPtr<IVorxFSEntryTemplate> CVorxFileSystemCmds::CreateTemplate() const {
  if (volume_ == nullptr) return nullptr;
  const VorxPtr<IVorxFSVolumeExtEntryTemplates> templates(
      FindExtensionOf<IVorxFSVolumeExtEntryTemplates>(*volume_));
  return VorxPtr<IVorxFSEntryTemplate>(templates ? templates->CreateTemplate(0) : nullptr);
}

}  // namespace vorx
