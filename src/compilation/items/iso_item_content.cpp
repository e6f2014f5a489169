// Where an item's data comes from, and what it remembers of its place in a UDF file system.
#include <algorithm>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "compilation/items/callback_pfile.h"
#include "compilation/items/iso_item.h"
#include "compilation/items/item_extras.h"
#include "contracts/file_system/entry_snapshots.h"
#include "core/api/vorx_api.h"
#include "core/devices/recorder_info.h"
#include "foundation/containers/small_blocks.h"
#include "foundation/files/buffered_file.h"
#include "foundation/files/portable_file.h"
#include "fsaccess/files/track_pfile.h"
#include "support/text/text.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

// Empty when the content is not a file. A path is never answered in part: that would name another.
// The answer is read up to its terminator, so the handle is given zeros; they are kept for each
// thread and made zeros again where the handle wrote, which costs less than a new buffer each time.
std::u16string GetPathOf(CVorxIsoHandle& handle) {
  // Two rounds: most paths fit the small buffer, and only one that may have been cut costs a
  // second call with room for the longest path.
  constexpr int32_t kUsualCapacity = 1041;
  constexpr int32_t kLongestPath = 32767;
  thread_local std::vector<char16_t> zeros;

  for (int32_t capacity : {kUsualCapacity, kLongestPath + 2}) {
    // The buffer only grows, and assign() zeros all of it, so a thread that has once met a long
    // path keeps the large buffer for its later calls.
    if (zeros.size() < static_cast<size_t>(capacity)) zeros.assign(capacity, u'\0');
    const std::span<char16_t> buffer(zeros.data(), static_cast<size_t>(capacity));
    const int32_t length = handle.GetFileName(buffer.data(), capacity);
    const std::u16string path(UpToTerminator({buffer.data(), buffer.size()}));
    // Clearing covers the longer of the text found and the length reported, plus one place for the
    // terminator, but never more than the buffer. It runs before the exits below, so the next call
    // finds zeros whatever the outcome. The path has already been copied out by then.
    const size_t written = std::max(path.size(), static_cast<size_t>(std::max(length, 0)));
    std::fill_n(buffer.begin(), std::min(written + 1, buffer.size()), u'\0');
    if (length <= 0) break;
    // A length that fills the buffer up to its terminator may belong to a cut path. The first
    // round therefore accepts up to 1039 characters and the second up to 32767; anything longer
    // ends as an empty answer.
    if (length < capacity - 1) return path;
  }
  return {};
}

// Null when the handle offers no callback; otherwise the returned file takes over the callback.
std::unique_ptr<PFile> OpenDataCallback(CVorxIsoHandle& handle) {
  VorxPtr<CVorxIsoDataCallback> callback(handle.CreateDataCallback());
  return callback ? std::make_unique<CIsoCallbackPFile>(std::move(callback)) : nullptr;
}

// The extents that a UDF generator records for each file stay with the item, and so share its large
// blocks.
class RecordedExtents final : public CCloneVorxFSExtUDFFileDataExtents {
 public:
  static void* operator new(size_t bytes) {
    return small_blocks::Allocate(bytes, alignof(RecordedExtents));
  }
  static void operator delete(void* extents, size_t bytes) noexcept {
    small_blocks::Free(extents, bytes, alignof(RecordedExtents));
  }
};

// A short read counts as a failure, so a buffer is never compared with bytes left over from the
// piece before.
bool ReadExactly(PFile& file, std::vector<uint8_t>& buffer) {
  const auto size = static_cast<uint32_t>(buffer.size());
  uint32_t read = 0;
  return file.Read(buffer.data(), size, &read) == kFileOk && read == size;
}

}  // namespace

std::u16string_view CBaseIsoItemInfo::GetSourcePath() const { return extras().source_path; }

std::u16string_view CBaseIsoItemInfo::GetSourceName() const { return extras().source_name; }

void CBaseIsoItemInfo::SetSourcePath(std::u16string_view path) {
  EditExtras().source_path = path;
  // The cached length was measured on the content of the old path.
  extras_->coded_size.reset();
}

void CBaseIsoItemInfo::SetSourceName(std::u16string_view name) { EditExtras().source_name = name; }

std::u16string CBaseIsoItemInfo::GetContentPath() const {
  // A handle that names no file gives an empty path even when a source path is held, which sends
  // CreateContentFile() on to the handle's callback.
  return content_handle_ ? GetPathOf(*content_handle_) : extras().source_path;
}

void CBaseIsoItemInfo::ClearSourceArchiveBit() const {
  const CPortableFile source(GetSourcePath(), OpenMode::Read);
  uint32_t attributes = 0;
  if (source.GetAttributes(&attributes) && (attributes & kFileAttributeArchive)) {
    source.SetAttributes(attributes & ~kFileAttributeArchive);
  }
}

void CBaseIsoItemInfo::SetSize(uint64_t size) {
  size_ = size;
  // Without extras there is no cached length to drop, so none are allocated for it.
  if (extras_) extras_->coded_size.reset();
}

uint64_t CBaseIsoItemInfo::GetDataLength() {
  if (IsDirectory()) return 0;
  if (!extras().factory) return size_;
  // With a size of 5000 and a factory that delivers 3000 bytes, the first call opens the content
  // and answers 3000; later calls take that from the cache until the path, size or factory is set.
  // A failed attempt is not cached, so the next call tries again.
  if (!extras_->coded_size) {
    // Content that cannot tell keeps the known size, so that a failure to read it is noticed.
    const std::unique_ptr<PFile> content = OpenContentFile();
    const int64_t length = content ? content->GetLength() : -1;
    if (length < 0) return size_;
    extras_->coded_size = length;
  }
  return *extras_->coded_size;
}

std::unique_ptr<PFile> CBaseIsoItemInfo::CreateContentFile() {
  const std::u16string path = GetContentPath();
  if (!path.empty()) return std::make_unique<CWinPFile>(path, FileMode::Read);
  return content_handle_ ? OpenDataCallback(*content_handle_) : nullptr;
}

std::unique_ptr<PFile> CBaseIsoItemInfo::OpenContentFile() {
  std::unique_ptr<PFile> content = CreateContentFile();
  // The factory takes over the plain content and is not asked when there is none.
  if (!content || !extras().factory) return content;
  return extras_->factory->CreatePFile(std::move(content), *this);
}

std::u16string CBaseIsoItemInfo::GetPlainContentPath() {
  // With a factory, the bytes in the file differ from what the item delivers, so no path is
  // offered for reading directly.
  return extras().factory ? std::u16string() : GetContentPath();
}

bool CBaseIsoItemInfo::HasSecondContent() const {
  return extras().second_content_handle != nullptr;
}

// Second content comes only from its own handle and does not pass through the file factory.
std::unique_ptr<PFile> CBaseIsoItemInfo::OpenSecondContentFile() {
  if (!HasSecondContent()) return nullptr;
  const std::u16string path = GetPathOf(*extras_->second_content_handle);
  if (!path.empty()) return std::make_unique<CPortableFile>(path, OpenMode::Read);
  return OpenDataCallback(*extras_->second_content_handle);
}

CVorxIsoHandle* CBaseIsoItemInfo::CloneContentHandle() {
  return content_handle_ ? content_handle_->Clone() : nullptr;
}

CVorxIsoHandle* CBaseIsoItemInfo::CloneSecondContentHandle() {
  return HasSecondContent() ? extras_->second_content_handle->Clone() : nullptr;
}

void CBaseIsoItemInfo::SetPFileFactory(ICodingPFileFactoryInterface* factory) {
  Extras& extras = EditExtras();
  // The reference is taken before reset() releases the old one, so setting the same factory again
  // cannot destroy it in between.
  if (factory) factory->AddRef();
  extras.factory.reset(factory);
  extras.coded_size.reset();
}

bool CBaseIsoItemInfo::ReleasePFileFactory() {
  if (!extras().factory) return false;
  // This also drops the cached length, so GetDataLength() answers the plain size again.
  SetPFileFactory(nullptr);
  return true;
}

CBaseIsoItemInfo::Comparison CBaseIsoItemInfo::CompareWithWrittenData() {
  constexpr uint32_t kBlockSize = 2048;
  CRecorderInfo* recorder = GetVorxAPI().GetActiveBurnRecorder();
  // The start block must be set by now. For 5000 bytes at block 100 the range is given as 100 and
  // 102, since the data ends partway into block 102.
  CTrackPFile written(recorder ? recorder->GetDriver() : nullptr, start_block_,
                      start_block_ + size_ / kBlockSize, kBlockSize);
  return CompareWithWrittenData(written);
}

CBaseIsoItemInfo::Comparison CBaseIsoItemInfo::CompareWithWrittenData(PFile& written) {
  constexpr uint64_t kPieceSize = 32 * 1024;

  const std::unique_ptr<PFile> content = OpenContentFile();
  if (!content) throw std::runtime_error("The item has no content to compare");
  const int64_t length = content->GetLength();
  // A known length that differs settles the matter without reading from the disc; a negative one
  // leaves it to the pieces.
  if (length >= 0 && static_cast<uint64_t>(length) != size_) return Comparison::Different;

  std::vector<uint8_t> expected;
  std::vector<uint8_t> found;
  // For 70000 bytes the pieces are 32768, 32768 and 4464. Whatever `written` holds beyond the
  // item's size is not looked at, and an empty item reads nothing.
  for (uint64_t left = size_; left > 0; left -= expected.size()) {
    expected.resize(static_cast<size_t>(std::min(left, kPieceSize)));
    found.resize(expected.size());
    if (!ReadExactly(*content, expected) || !ReadExactly(written, found) || expected != found) {
      return Comparison::Different;
    }
  }
  return content->GetError() == kFileOk ? Comparison::Equal : Comparison::Different;
}

IVorxFSExtUDFFileDataExtents* CBaseIsoItemInfo::EnsureDataExtentsExtension() {
  // An extension that is already there, imported or added, is used as it is. The flag is set only
  // when one is added here, and it is what lets DropDataExtentsExtension() remove it.
  if (!FindExtension(VorxFSExtensionsType::UDFFileDataExtents)) {
    AddExtension(MakeVorxPtr<RecordedExtents>());
    has_added_extents_ = true;
  }
  return FindExtensionOf<IVorxFSExtUDFFileDataExtents>(*this);
}

bool CBaseIsoItemInfo::AttachUDFFileEntry(const IVorxFSExtUDFFileEntry* entry) {
  // An entry already present wins: the argument is then ignored, and the answer is true even when
  // it is null.
  if (FindExtension(VorxFSExtensionsType::UDFFileEntry)) return true;
  if (!entry) return false;
  AddExtension(MakeVorxPtr<ExtUDFFileEntryClone>(*entry));
  has_added_file_entry_ = true;
  return true;
}

void CBaseIsoItemInfo::DropDataExtentsExtension() {
  // The flag is set only where no extension of this type was found, so the one looked up below is
  // the one added. A second call does nothing.
  if (!has_added_extents_) return;
  has_added_extents_ = false;
  RemoveExtension(FindExtension(VorxFSExtensionsType::UDFFileDataExtents));
}

void CBaseIsoItemInfo::DropUDFFileEntry() {
  if (!has_added_file_entry_) return;
  has_added_file_entry_ = false;
  RemoveExtension(FindExtension(VorxFSExtensionsType::UDFFileEntry));
}

}  // namespace vorx
