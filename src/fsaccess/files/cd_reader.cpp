#include "fsaccess/files/cd_reader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

#include "contracts/drive/drive_driver.h"
#include "contracts/file_system/entry_children.h"
#include "fsaccess/files/entry_pfile.h"
#include "platform/text_case.h"
#include "support/errors/error_list.h"
#include "support/text/text.h"
#include "vorx/helpers.h"

namespace vorx {

// Few drives have such a mode, so a refusal is no error.
class CVorxFileSystemCDReader::ReaderMode {
 public:
  explicit ReaderMode(CDRDriver* drive) : drive_(drive) {
    if (!drive_) return;
    const ScopedErrorRollback rollback;
    int32_t mode = 0;
    if (drive_->QueryProperty(DriveProperty::ReaderMode, &mode) == DriveError::Ok) saved_ = mode;
    drive_->EnterReaderMode();
  }

  ~ReaderMode() {
    if (!saved_) return;
    const ScopedErrorRollback rollback;
    drive_->RestoreReaderMode(*saved_);
  }

 private:
  CDRDriver* const drive_;
  std::optional<int32_t> saved_;
};

// The children of one folder, as far as they can be read.
class CVorxFileSystemCDReader::Listing {
 public:
  explicit Listing(IVorxFileSystemEntry& folder) : folder_(&folder) {
    for (EntryChildren children(folder); children.Get(); children.Next()) {
      VorxPtr<IVorxFileSystemEntry> child(children.Get()->Clone());
      if (child) children_.emplace(TextOrEmpty(children.Get()->GetName()), std::move(child));
    }
  }

  Listing(Listing&&) = default;
  Listing& operator=(Listing&&) = default;

  bool IsOf(const IVorxFileSystemEntry& folder) const { return folder_ == &folder; }

  IVorxFileSystemEntry* Find(std::u16string_view name) const {
    const auto [first, end] = children_.equal_range(name);
    if (first == end) return nullptr;
    const auto exact = std::find_if(first, end, [&](auto& child) { return child.first == name; });
    return (exact != end ? exact : first)->second.get();
  }

 private:
  const IVorxFileSystemEntry* folder_;  // only compared
  std::multimap<std::u16string, VorxPtr<IVorxFileSystemEntry>, LessNoCase> children_;
};

CVorxFileSystemCDReader::CVorxFileSystemCDReader(IVorxMediumDriver& medium, CDRDriver* drive)
    : reader_mode_(std::make_unique<ReaderMode>(drive)), medium_(&medium) {
  ListVolumes();
}

CVorxFileSystemCDReader::CVorxFileSystemCDReader(VorxPtr<IVorxMediumDriver> medium,
                                                 CDRDriver* drive)
    : reader_mode_(std::make_unique<ReaderMode>(drive)),
      owned_medium_(std::move(medium)),
      medium_(owned_medium_.get()) {
  if (medium_) ListVolumes();
}

CVorxFileSystemCDReader::~CVorxFileSystemCDReader() = default;

void CVorxFileSystemCDReader::ListVolumes() {
  for (int32_t i = 0, count = medium_->GetVolumeCount(); i < count; ++i) {
    const VorxPtr<IVorxFileSystemVolume> volume(medium_->GetVolume(i));
    volume_ids_.push_back(volume ? static_cast<int32_t>(volume->GetType()) : kNoVolume);
  }
}

int32_t CVorxFileSystemCDReader::GetVolumeId(int32_t volume) const {
  return volume >= 0 && volume < GetVolumeCount() ? volume_ids_[volume] : kNoVolume;
}

bool CVorxFileSystemCDReader::SelectVolume(int32_t index) {
  if (GetVolumeId(index) == kNoVolume) return false;
  if (index == current_volume_) return true;

  const VorxPtr<IVorxFileSystemVolume> volume(medium_->GetVolume(index));
  const VorxPtr<IVorxFileSystemEntry> root(volume ? volume->GetRootEntry() : nullptr);
  if (!root) return false;
  current_volume_ = kNoVolume;
  listings_.clear();
  listings_.emplace_back(*root);
  current_volume_ = index;
  return true;
}

VorxPtr<IVorxFileSystemEntry> CVorxFileSystemCDReader::FindEntry(int32_t volume,
                                                                 std::u16string_view path) {
  if (!SelectVolume(volume)) return nullptr;
  for (size_t depth = 0;; ++depth) {
    path = TrimLeft(path, u"\\");
    const size_t separator = path.find(u'\\');
    IVorxFileSystemEntry* const entry = listings_[depth].Find(path.substr(0, separator));
    const bool wants_file = separator == path.npos;
    if (!entry || wants_file == (entry->IsDirectory() != 0)) return nullptr;
    if (wants_file) return VorxPtr<IVorxFileSystemEntry>(entry->Clone());

    if (depth + 1 == listings_.size() || !listings_[depth + 1].IsOf(*entry)) {
      listings_.erase(listings_.begin() + depth + 1, listings_.end());
      listings_.emplace_back(*entry);
    }
    path.remove_prefix(separator);
  }
}

std::unique_ptr<PFile> CVorxFileSystemCDReader::OpenVolumeFile(int32_t volume,
                                                               std::u16string_view path) {
  const VorxPtr<IVorxFileSystemEntry> entry = FindEntry(volume, path);
  return entry ? std::make_unique<CVorxFileSystemEntryPFile>(entry.get()) : nullptr;
}

}  // namespace vorx
