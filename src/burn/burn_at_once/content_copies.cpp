/*
 * Builds a separate container from the caller's, walking the folder tree recursively and stopping
 * at the first entry that cannot be copied. The mode in the request decides what a copied file
 * carries: its source path, a proxy for its producer, or just a size and a start block. Files
 * directly inside VIDEO_TS get extra treatment: oversized VOBs can be split, and for file system
 * writing the names go to upper case and empty files drop out. A failure travels upward as false
 * after an error entry, and the half-built copy is released on the way out.
 */
#include "burn/burn_at_once/content_copies.h"

#include "burn/burn_at_once/video_file_names.h"
#include "burn/call/file_system_container.h"
#include "platform/format.h"
#include "platform/text_case.h"
#include "support/errors/text_error.h"

namespace vorx::burn_at_once {
namespace {

using namespace FileSystemContent;

constexpr std::u16string_view kSource = u"BurnAtOnceRecorder";
constexpr uint32_t kEstimateStartBlock = 1000;
constexpr char kVolumeInterface[] = "IFileSystemDescContainerVolume";

// Hands the caller's producer on, and leaves it the caller's: releasing the copy ends only this.
class ProducerProxy final : public IFileProducer {
 public:
  // The producer may be null; Produce() then answers a nonzero code, which ProducerPipe takes as a
  // failed source. The object must come from new, since Destroy() and Release() both delete it.
  explicit ProducerProxy(IFileProducer* producer) : producer_(producer) {}

  void* Destroy(uint32_t) override {
    delete this;
    return nullptr;
  }
  int32_t Produce(IDataInputStream2* stream) override {
    constexpr int32_t kNoProducer = 4;
    return producer_ ? producer_->Produce(stream) : kNoProducer;
  }
  void Release() override { delete this; }

 private:
  IFileProducer* const producer_;
};

// When either container lacks the volume interface, the copy takes the one plain name instead and
// leaves a notice among the error texts. That does not make the copy fail.
void CopyVolumeNames(IFileSystemDescContainer& source, IFileSystemDescContainer& copy) {
  auto* from = static_cast<IFileSystemDescContainerVolume*>(source.GetInterface(kVolumeInterface));
  auto* to = static_cast<IFileSystemDescContainerVolume*>(copy.GetInterface(kVolumeInterface));
  if (from && to) {
    to->SetIsoVolumeName(from->GetIsoVolumeName());
    to->SetJolietVolumeName(from->GetJolietVolumeName());
    to->SetUDFVolumeName(from->GetUDFVolumeName());
    return;
  }
  AddTextError(u"Please use IFileSystemDescContainerVolume interface to specify the volume labels!",
               kSource, __LINE__);
  if (const char16_t* name = source.GetVolumeName()) copy.SetVolumeName(name);
}

class TreeCopy {
 public:
  explicit TreeCopy(const CopyRequest& request) : request_(request) {}

  // `in_video_ts` speaks of `from` itself. CopyFolder() works it out afresh from the folder's
  // name, so a subfolder of VIDEO_TS does not inherit the special treatment.
  bool Copy(IDirectory& from, IDirectoryContainer& to, bool in_video_ts) {
    for (uint32_t index = 0; index < from.GetEntryCount(); ++index) {
      IDirectoryEntry2* entry = from.GetEntry(index);
      if (!entry || !entry->GetName()) return Refuse(u"internal error");
      const bool copied =
          entry->GetDirectory() ? CopyFolder(*entry, to) : CopyFile(*entry, to, in_video_ts);
      if (!copied) return false;
    }
    return true;
  }

 private:
  bool CopyFolder(IDirectoryEntry2& folder, IDirectoryContainer& to) {
    const std::u16string_view name = folder.GetName();
    const bool is_video_ts = EqualsNoCase(name, u"VIDEO_TS");
    IDirectoryContainer* made = to.AddDirectory(
        is_video_ts ? u"VIDEO_TS" : std::u16string(name).c_str(), folder.GetValueB());
    return made ? Copy(*folder.GetDirectory(), *made, is_video_ts)
                : Refuse(FormatStringW(u"Failed to copy folder %s", name));
  }

  bool CopyFile(IDirectoryEntry2& file, IDirectoryContainer& to, bool in_video_ts) {
    // Asked before an entry is made, so a file that is left out takes up no continuation names
    // either.
    if (request_.leave_out && request_.leave_out(file)) return true;
    const bool writing = request_.mode == CopyMode::FileSystemWriting;
    if (writing && in_video_ts && file.GetSize() == 0) return true;
    const std::u16string name =
        writing && in_video_ts ? ToUpperAscii(file.GetName()) : std::u16string(file.GetName());
    IDirectoryEntryContainer2* made = AddFile(file, name, to);
    if (!made) return Refuse(FormatStringW(u"Failed to copy file %s", name));
    if (request_.split_large_vobs && in_video_ts && KindOf(name) == VideoFileKind::Vob &&
        made->GetSize() > kVobLimit && !Split(*made, name, to))
      return false;
    Place(*made, file.GetStartBlock());
    return true;
  }

  IDirectoryEntryContainer2* AddFile(IDirectoryEntry2& file, const std::u16string& name,
                                     IDirectoryContainer& to) {
    const int32_t value_a = file.GetValueA(), value_b = file.GetValueB();
    const char16_t* source_path = file.GetSourcePath();
    // For file system writing the source path is passed over, and the size comes from the entry
    // itself.
    if (request_.mode != CopyMode::FileSystemWriting && source_path && *source_path) {
      return to.AddExistingFile(name.c_str(), source_path, value_a, value_b);
    }
    IFileProducer* proxy = nullptr;
    // The proxy is made even when the file has no producer, so the lack of one shows when the file
    // is read, not here.
    if (request_.mode == CopyMode::Producer) {
      proxy = new ProducerProxy(static_cast<IFileProducer*>(
          file.GetInterfaceByNumber(IDirectoryEntry::kProducerInterface)));
    }
    IDirectoryEntryContainer2* made =
        to.AddProducedFile(name.c_str(), proxy, file.GetSize(), value_a, value_b);
    // The proxy belongs to the new entry once that exists; after a failed add it is still ours to
    // end.
    if (!made && proxy) proxy->Release();
    return made;
  }

  // The first part keeps the entry; the others follow under the next VOB names.
  bool Split(IDirectoryEntryContainer2& first, const std::u16string& name,
             IDirectoryContainer& to) {
    // A file of 2.5 limits keeps one limit in the first entry and leaves 1.5: the next name gets a
    // full limit, and the one after it the remaining half.
    uint64_t left = first.GetSize() - kVobLimit;
    std::u16string part = name;
    while (left > 0) {
      part = NextVobName(part);
      if (part.empty()) {
        return Refuse(FormatStringW(u"%s is too large for the VOB names that follow it", name));
      }
      const uint64_t size = std::min(left, kVobLimit);
      IDirectoryEntryContainer2* made = to.FindFileEntry(part.c_str())
                                            ? nullptr
                                            : to.AddProducedFile(part.c_str(), nullptr, size, 0, 0);
      if (!made) {
        return Refuse(FormatStringW(u"%s cannot go on in %s, which is there already", name, part));
      }
      if (request_.continuations) request_.continuations->push_back(part);
      // The part's place is not known yet; in the estimate Place() puts it at the common start
      // block anyway.
      Place(*made, 0);
      left -= size;
    }
    first.SetSize(kVobLimit);
    return true;
  }

  // Start block and flag matter just to the two file system modes; in the others the entry is left
  // as it was added.
  void Place(IDirectoryEntryContainer2& entry, uint32_t start_block) const {
    if (request_.mode == CopyMode::FileSystemEstimate) start_block = kEstimateStartBlock;
    if (request_.mode != CopyMode::FileSystemEstimate &&
        request_.mode != CopyMode::FileSystemWriting)
      return;
    entry.SetStartBlock(start_block);
    entry.SetFileFlags(true, IDirectoryEntryContainer::kLinked);
  }

  bool Refuse(std::u16string_view message) const {
    AddTextError(message, kSource, __LINE__);
    return false;
  }

  const CopyRequest& request_;
};

}  // namespace

ContentCopy MakeContentCopy(IFileSystemDescContainer& source, const CopyRequest& request) {
  ContentCopy copy(new CAPIFileSystemContainer);
  CopyVolumeNames(source, *copy);
  IDirectory* from = source.GetRootDirectory();
  IDirectoryContainer* to = copy->GetRootContainer();
  // The root is not VIDEO_TS. On failure `copy` goes out of scope here and releases what was built
  // so far.
  if (!from || !to || !TreeCopy(request).Copy(*from, *to, /*in_video_ts=*/false)) return nullptr;
  return copy;
}

}  // namespace vorx::burn_at_once
