/*
 * Presents a VIDEO_TS folder to the reallocation engine and puts the engine's patched copies into
 * the compilation. The description lists title sets by number, and its file items look their name
 * up in the folder afresh on each call, so they hold no item pointer that a replacement could
 * leave dangling. Buffers belong to the service until a file item takes one over for a patched
 * entry. The folder and the service must outlive the description.
 */
#include "dvdvideo/patch/patch_description.h"

#include <algorithm>
#include <cstdlib>

#include "compilation/items/iso_items_tree.h"
#include "dvdvideo/check/reallocation_error.h"
#include "dvdvideo/files/video_ts_names.h"
#include "dvdvideo/patch/patched_item.h"
#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {

using dvd_patch::kNameTooLong;
using dvd_patch::kNoMemory;
using dvd_patch::kNoSuchFile;
using dvd_patch::kNoTempName;

CBaseIsoItemInfo* VideoTsFolder::Find(std::u16string_view name) const {
  return name.empty() ? nullptr : CIsoItemsTree::FindChild(name, NameKind::Own, &folder_);
}

// ---- Service

CDVDPatchService::~CDVDPatchService() {
  for (uint8_t* buffer : buffers_) std::free(buffer);
}

// The engine runs in memory mode here, and never asks.
int32_t CDVDPatchService::GetTempFileName(char16_t*, uint32_t, uint64_t) { return kNoTempName; }

// Asks for at least one byte, since malloc(0) may answer null, which would read as a lack of
// memory. The set records the buffer, so that whatever is not freed or taken over goes with the
// service.
int32_t CDVDPatchService::AllocBuffer(uint8_t** buffer, uint32_t size) {
  *buffer = static_cast<uint8_t*>(std::malloc(std::max<uint32_t>(size, 1)));
  if (*buffer == nullptr) return kNoMemory;
  buffers_.insert(*buffer);
  return 0;
}

int32_t CDVDPatchService::FreeBuffer(uint8_t* buffer) {
  // An address that is not in the set, such as one already taken over, is left alone, so it is not
  // freed twice.
  if (buffers_.erase(buffer) != 0) std::free(buffer);
  return 0;
}

bool CDVDPatchService::TakeOverBuffer(uint8_t* buffer) { return buffers_.erase(buffer) != 0; }

// ---- File items

int32_t CDVDPatchFileItem::GetFileName(char16_t* buffer, uint32_t capacity) {
  CBaseIsoItemInfo* item = folder_ ? folder_->Find(name_) : nullptr;
  const std::u16string path = item && !item->IsDirectory() ? item->GetContentPath() : u"";
  if (path.empty()) return kNoSuchFile;
  const auto length = static_cast<int32_t>(path.size() + 1);
  // The length counts the NUL: a path of 20 characters answers 21. With capacity 0 the buffer is
  // not touched, so it may be null.
  if (capacity == 0) return length;
  if (static_cast<uint32_t>(length) > capacity) return kNameTooLong;
  std::copy(path.c_str(), path.c_str() + length, buffer);
  return length;
}

void CDVDPatchFileItem::NotifyModified(bool) {
  if (service_) service_->CountPatchedFile();
}

void CDVDPatchFileItem::SetPatchedBuffer(uint8_t* buffer) {
  CBaseIsoItemInfo* item = folder_ ? folder_->Find(name_) : nullptr;
  CIsoItemsTree* tree = item && item->GetOwner() ? item->GetOwner()->GetFirstTree() : nullptr;
  // TakeOverBuffer() must come last: when an earlier test fails, the service still owns the buffer
  // and frees it in its destructor. Once it succeeds, the bytes are freed through the MallocBuffer
  // below.
  if (!service_ || !tree || !tree->Contains(item) || !item->GetParent() ||
      !service_->TakeOverBuffer(buffer)) {
    if (service_) service_->NoteFailedReplacement();
    return;
  }
  auto patched = std::make_unique<CPatchedIsoListEntry>(*item, MallocBuffer(buffer));
  // The old item goes when `replaced` does; nothing refers to it after this.
  const std::unique_ptr<CBaseIsoItemInfo> replaced =
      tree->ReplaceItem(*item, std::move(patched), /*move_children=*/false);
  if (!replaced) {
    service_->NoteFailedReplacement();
    return;
  }
  AddTextError(FormatStringW(u"Content of %s has been modified\n", name_),
               CDVDReallocationError::kSource, __LINE__, ErrorIcon::Hand);
}

// ---- Video manager and title sets

CDVDPatchInfoVMG::CDVDPatchInfoVMG(const VideoTsFolder& folder, CDVDPatchService& service)
    : folder_(folder),
      ifo_(std::u16string(kVideoManagerIfo), &folder, &service),
      vob_(std::u16string(kVideoManagerVob), &folder, &service),
      bup_(std::u16string(kVideoManagerBup), &folder, &service) {}

bool CDVDPatchInfoVMG::HasVOB() { return folder_.Contains(kVideoManagerVob); }

CDVDPatchInfoVTS::CDVDPatchInfoVTS(const VideoTsFolder* folder, uint32_t number,
                                   CDVDPatchService* service)
    : folder_(folder),
      number_(number),
      ifo_(folder ? TitleSetIfoName(number) : u"", folder, service),
      menu_vob_(folder ? TitleSetVobName(number, 0) : u"", folder, service),
      bup_(folder ? TitleSetBupName(number) : u"", folder, service) {
  if (!folder) return;
  // Stops at the first number missing, so that index k - 1 is VOB k throughout.
  for (uint32_t k = 1; k <= kMaxTitleVobs && folder->Contains(TitleSetVobName(number, k)); ++k) {
    title_vobs_.emplace_back(TitleSetVobName(number, k), folder, service);
  }
}

bool CDVDPatchInfoVTS::HasMenuVOB() {
  return folder_ && folder_->Contains(TitleSetVobName(number_, 0));
}

namespace {

bool IsTitleSetUsed(const VideoTsFolder& folder, uint32_t n) {
  for (uint32_t k = 0; k <= kMaxTitleVobs; ++k) {
    if (folder.Contains(TitleSetVobName(n, k))) return true;
  }
  return folder.Contains(TitleSetIfoName(n)) || folder.Contains(TitleSetBupName(n));
}

}  // namespace

CDVDPatchDescription::CDVDPatchDescription(const VideoTsFolder& folder, CDVDPatchService& service)
    : vmg_(folder, service) {
  for (uint32_t n = 1; n <= kMaxTitleSets; ++n) {
    if (!IsTitleSetUsed(folder, n)) continue;
    if (!folder.Contains(TitleSetIfoName(n))) {
      ERRAdd(CDVDReallocationError(__LINE__, dvd_patch::kMissingFile, TitleSetIfoName(n)));
    }
    // Fills gaps so that the index stays the number less one: with files for title sets 1 and 4,
    // indices 1 and 2 become placeholders and title set 4 lands at index 3.
    while (title_sets_.size() + 1 < n) {
      title_sets_.push_back(std::make_unique<CDVDPatchInfoVTS>(nullptr, 0, nullptr));
    }
    title_sets_.push_back(std::make_unique<CDVDPatchInfoVTS>(&folder, n, &service));
  }
}

}  // namespace vorx
