/*
 * Spreads the files of a FAT volume over as many discs as they need and presents one disc at a
 * time as a file tree. Importing opens the volume, walks its folders, assigns each file to discs
 * in the order of the walk, and names the children once the tree is complete. The items share one
 * distributor, whose current disc decides which children they show and which part of a file they
 * deliver. Selecting a copy therefore changes the whole tree at once, and a new boot image is made
 * for it.
 */
#include "imagecopy/backup/file_backup_compilation.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include "contracts/file_system/time_records.h"
#include "contracts/module_names.h"
#include "formats/iso9660/el_torito.h"
#include "foundation/files/portable_file.h"
#include "foundation/files/temp_files.h"
#include "foundation/paths/file_system.h"
#include "fsaccess/drivers/driver_loader.h"
#include "imagecopy/backup/backup_volume.h"
#include "platform/code_page.h"
#include "platform/unicode.h"
#include "support/errors/text_error.h"
#include "support/media_info.h"
#include "support/text/text.h"

namespace vorx {
namespace {

constexpr uint64_t kDiscBlockSize = 2048;
// What every disc keeps free for its ISO 9660 file system and the FAT volume's own structures:
// 30 MiB. The files' data is on the disc once, in the FAT volume.
constexpr uint64_t kFileSystemBlocks = 15360;
constexpr uint64_t kFileSystemBytes = kFileSystemBlocks * kDiscBlockSize;
constexpr uint64_t kDefaultDiscBlocks = 332288;  // a medium of unknown capacity
// Deeper folders than any path of a FAT volume reaches mean a damaged volume.
constexpr size_t kDeepestFolder = 128;
// The names of one folder's children depend on each other alone, so folders are named on a few
// threads at once, when there are enough of them to be worth it.
constexpr size_t kNamingThreads = 4;
constexpr size_t kFoldersPerNamingThread = 64;

constexpr char kBootCatalogText[] = "Vorx EFI ElTorito";
constexpr uint8_t kEfiPlatform = 0xEF;
constexpr uint8_t kNoEmulation = 0;
constexpr uint16_t kBootSectorCount = 1;  // the generator makes it cover the whole image

// Returns false so that a caller can report and leave in one statement. MakeItem reports here too
// but returns null, so its callers add no message of their own.
bool Fail(std::u16string_view why, IVorxFileSystemEntry* entry = nullptr) {
  std::u16string text = u"The files cannot be backed up: " + std::u16string(why);
  if (entry) text += u" (" + std::u16string(TextOrEmpty(entry->GetName())) + u")";
  AddVisibleError(text);
  return false;
}

// A file of the source volume from some point on. Reads of the volume's files may stop short of
// what was asked; this reads on until the count is reached or the file ends.
class SourceFileReader final : public PFile {
 public:
  // Positions are those of the whole source file, not of the part on one disc. The reader does not
  // know where that part ends, so whoever reads must stop after the item's GetDataLength bytes.
  SourceFileReader(VorxPtr<IVorxFileSystemFileHandle> handle, std::u16string name)
      : handle_(std::move(handle)), name_(std::move(name)) {}

  // Reaching the end of the file is a success with a smaller count, so the caller has to look at
  // *read. After a failure *read still holds what arrived before it.
  FileError Read(void* buffer, uint32_t count, uint32_t* read) override {
    if (!read || (!buffer && count > 0)) return kFileFailed;
    *read = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (*read < count) {
      const int64_t received = handle_->Read(bytes + *read, count - *read);
      // A count larger than what was asked for is a failure as well; accepting it would push *read
      // past count and make the next subtraction wrap.
      if (received < 0 || received > count - *read) return kFileFailed;
      if (received == 0) break;
      *read += static_cast<uint32_t>(received);
    }
    return kFileOk;
  }
  FileError GetError() override { return kFileOk; }
  FileError GetPosition(uint64_t* position) override {
    // The position comes from a seek by zero bytes. A null argument becomes -1 and so takes the
    // same way out as a failed seek.
    const int64_t current = position ? handle_->Seek(0, FSSeekOrigin::Current) : -1;
    if (current < 0) return kFileFailed;
    *position = static_cast<uint64_t>(current);
    return kFileOk;
  }
  FileError Seek(SeekOrigin origin, int64_t offset) override {
    const FSSeekOrigin from = origin == SeekOrigin::End       ? FSSeekOrigin::End
                              : origin == SeekOrigin::Current ? FSSeekOrigin::Current
                                                              : FSSeekOrigin::Start;
    // None leaves the position alone, though the choice above has mapped it to Start; without this
    // return it would move the handle.
    if (origin == SeekOrigin::None) return kFileOk;
    return handle_->Seek(offset, from) >= 0 ? kFileOk : kFileFailed;
  }
  // The handle stays open until the reader is destroyed.
  FileError Close() override { return kFileOk; }
  const char16_t* GetFileName() override { return name_.c_str(); }
  FileError GetSize(uint64_t*) override { return kFileFailed; }
  std::unique_ptr<PFile> Clone() override { return nullptr; }
  FileError Write(const void*, uint32_t, uint32_t*) override { return kFileFailed; }
  FileError SetEnd() override { return kFileFailed; }
  FileError Delete() override { return kFileFailed; }

 private:
  VorxPtr<IVorxFileSystemFileHandle> handle_;
  std::u16string name_;
};

// Each folder's children are named by one thread; what a thread throws is thrown here once all
// have ended.
void NameChildren(std::span<CFileBackupItem* const> folders) {
  // The shared counter hands out each index once, so no two threads name the children of the same
  // folder.
  std::atomic<size_t> next = 0;
  std::mutex failure_mutex;
  std::exception_ptr failure;
  const auto work = [&] {
    try {
      for (size_t i; (i = next.fetch_add(1)) < folders.size();) folders[i]->NameChildren();
    } catch (...) {
      const std::scoped_lock lock(failure_mutex);
      if (!failure) failure = std::current_exception();
      // Moving the counter to the end makes the other threads stop after the folder they are at.
      // Only the first exception is kept.
      next = folders.size();
    }
  };
  std::vector<std::thread> helpers;
  // The calling thread is one of these: 200 folders give 200 / 64 = 3 threads, so two helpers.
  // Below 128 folders there is no helper, and from 256 on there are three.
  const size_t threads = std::min(kNamingThreads, folders.size() / kFoldersPerNamingThread);
  try {
    while (helpers.size() + 1 < threads) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads do the same work.
  }
  // The caller takes folders too, so the work gets done even if no helper could start. Exceptions
  // are caught inside work, which lets the joins below be reached; destroying a thread that is not
  // joined would end the program.
  work();
  for (std::thread& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);
}

// The bytes of file data one disc takes. For a medium of unknown capacity that is 332288 - 15360 =
// 316928 blocks, or 619 MiB. A given largest disc includes the reserve as well, so the reserve
// comes off it before the smaller value is taken. Both subtractions stop at 0, which ImportVolume
// refuses.
uint64_t DiscBytes(DISC_MEDIA_TYPE medium, std::optional<uint64_t> largest_disc) {
  const std::optional<CapacityMarkers> markers = GetYellowAndRedMarkerPos(medium);
  const uint64_t blocks = markers && markers->yellow ? markers->yellow : kDefaultDiscBlocks;
  uint64_t bytes = blocks > kFileSystemBlocks ? (blocks - kFileSystemBlocks) * kDiscBlockSize : 0;
  if (largest_disc) {
    bytes =
        std::min(bytes, *largest_disc > kFileSystemBytes ? *largest_disc - kFileSystemBytes : 0);
  }
  return bytes;
}

}  // namespace

// ---- Items

CFileBackupItem::CFileBackupItem(VorxPtr<IVorxFileSystemEntry> entry,
                                 const CSequentialFileDistributor& discs,
                                 std::unique_ptr<FileDistribution> distribution)
    : entry_(std::move(entry)),
      discs_(discs),
      distribution_(std::move(distribution)),
      is_folder_(entry_->IsDirectory()),
      time_(GetEntryTime(*entry_)) {}

void CFileBackupItem::SetName(std::string name) {
  // The wide form is made first because the next line moves the name away.
  wide_name_ = ConvertToWide(name);
  names_ = BackupNames(std::move(name), wide_name_);
}

void CFileBackupItem::AddChild(std::unique_ptr<CFileBackupItem> child) {
  children_.push_back(std::move(child));
}

// Children are named in the order they were added, so of two that clash the earlier keeps the
// plain name. This is meant to run once per folder: a second run would find its own names taken
// and number them.
void CFileBackupItem::NameChildren() {
  for (const std::unique_ptr<CFileBackupItem>& child : children_) {
    child->SetName(child_names_.MakeUnique(TextOrEmpty(child->entry().GetName())));
  }
}

bool CFileBackupItem::IsOnCurrentDisc() const {
  // A folder has no distribution and so shows on every disc, even when none of its files is there.
  return !distribution_ || distribution_->ChunkOn(discs_.GetCurrentDisc(), nullptr);
}

// Finds the first child at or after index that is on the current disc. The cursor stays at that
// child, or at the end when there is none.
CFileSystemItem* CFileBackupItem::ShownFrom(size_t index) {
  for (cursor_ = index; cursor_ < children_.size(); ++cursor_) {
    if (children_[cursor_]->IsOnCurrentDisc()) return children_[cursor_].get();
  }
  return nullptr;
}

uint64_t CFileBackupItem::GetChildCount() {
  return std::ranges::count_if(children_,
                               [](const auto& child) { return child->IsOnCurrentDisc(); });
}

CFileSystemItem* CFileBackupItem::GetFirstChild() { return ShownFrom(0); }

CFileSystemItem* CFileBackupItem::GetNextChild(CFileSystemItem* child) {
  // In a plain walk the child is the one the cursor stands at, and no search is needed. The search
  // serves a caller that has started another walk of this folder in between, or that resumes from
  // an older child.
  if (cursor_ >= children_.size() || children_[cursor_].get() != child) {
    const auto found = std::ranges::find(children_, child, &std::unique_ptr<CFileBackupItem>::get);
    // An item that is not a child of this folder ends the walk and leaves the cursor where it was.
    if (found == children_.end()) return nullptr;
    cursor_ = static_cast<size_t>(found - children_.begin());
  }
  return ShownFrom(cursor_ + 1);
}

// The length is that of the part on the current disc, not of the source file. Folders, and files
// without a part on this disc, have 0.
uint64_t CFileBackupItem::GetDataLength() {
  const DistributionChunk* chunk =
      distribution_ ? distribution_->ChunkOn(discs_.GetCurrentDisc(), nullptr) : nullptr;
  return chunk ? chunk->size : 0;
}

std::unique_ptr<PFile> CFileBackupItem::OpenContentFile() {
  uint64_t offset = 0;
  if (!distribution_ || !distribution_->ChunkOn(discs_.GetCurrentDisc(), &offset)) return nullptr;
  IVorxFileSystemFileHandle* handle = nullptr;
  if (entry_->OpenFile(&handle) != FSResult::Ok || !handle) return nullptr;
  // The reader owns the handle before the seek, so a failed seek releases it too.
  auto reader = std::make_unique<SourceFileReader>(VorxPtr<IVorxFileSystemFileHandle>(handle),
                                                   std::u16string(TextOrEmpty(entry_->GetName())));
  if (reader->Seek(SeekOrigin::Start, static_cast<int64_t>(offset)) != kFileOk) return nullptr;
  return reader;
}

// ---- The compilation

CFileByFileBackupCompilation::CFileByFileBackupCompilation() : created_(CPortableTime::Now()) {
  SetMediumType(DISC_MEDIA_TYPE::CD);
}

// The items read the volume through the driver, so they go first.
CFileByFileBackupCompilation::~CFileByFileBackupCompilation() {
  // The boot image was made with a reference to this compilation, so it goes before the tree it
  // can reach. The volume goes before its driver.
  boot_image_.reset();
  source_root_.reset();
  volume_.reset();
  driver_.reset();
  // The path is empty when the import failed before the temporary file was made.
  if (!catalog_path_.empty()) CPortableFile(catalog_path_, OpenMode::ReadWrite).Delete();
}

bool CFileByFileBackupCompilation::ImportVolume(IVorxFileSystemBlockAccess* source, int32_t track,
                                                DISC_MEDIA_TYPE medium,
                                                std::optional<uint64_t> largest_disc) {
  // The medium has to be set first, as the capacity is worked out from its mask, and the capacity
  // has to stand before a file is distributed.
  SetMediumType(medium);
  discs_.SetDiscCapacity(DiscBytes(GetMediumTypeMask(), largest_disc));
  if (discs_.GetDiscCapacity() == 0) return Fail(u"the disc is too small for a backup.");
  if (!source) return Fail(u"the backup names no disk.");
  driver_ = CreateDriverWrapFromDll(HeldAccess(*source), track, kFatImportModule);
  if (!driver_ || driver_->GetVolumeCount() < 1) {
    return Fail(u"the partition holds no FAT volume that can be read.");
  }
  volume_.reset(driver_->GetVolume(0));
  IVorxFileSystemEntry* root = volume_ ? volume_->GetRootEntry() : nullptr;
  if (!root) return Fail(u"the volume's root folder cannot be read.");
  // Releases the root entry when the import ends; the tree keeps a clone of it.
  const VorxPtr<IVorxFileSystemEntry> held(root);
  catalog_path_ = CreateEmptyTempFile(GetTempDirectory(), u"BackupCatalog");
  if (catalog_path_.empty()) return Fail(u"no temporary file can be made for its catalog.");
  // A tree that was only partly built is dropped, so no item of it can be shown.
  if (!BuildTree(*root)) {
    source_root_.reset();
    return false;
  }
  // Folders alone, or empty files, still make a disc.
  disc_count_ = std::max(discs_.GetDiscCount(), 1);
  // This comes last because it makes the boot image of the first disc, which needs the finished
  // tree.
  SelectCopy(0);
  return true;
}

std::unique_ptr<CFileBackupItem> CFileByFileBackupCompilation::MakeItem(
    VorxPtr<IVorxFileSystemEntry> entry) {
  std::unique_ptr<FileDistribution> distribution;
  if (!entry->IsDirectory()) {
    // Files are assigned as they are met, so the order of the calls decides which disc a file goes
    // to.
    distribution = discs_.Distribute(entry->GetSize());
    if (!distribution) {
      Fail(u"a file does not fit onto the discs.", entry.get());
      return nullptr;
    }
  }
  return std::make_unique<CFileBackupItem>(std::move(entry), discs_, std::move(distribution));
}

bool CFileByFileBackupCompilation::BuildTree(IVorxFileSystemEntry& root_entry) {
  VorxPtr<IVorxFileSystemEntry> root(root_entry.Clone());
  if (!root) return Fail(u"an entry of the volume cannot be kept.", &root_entry);
  source_root_ = MakeItem(std::move(root));
  if (!source_root_) return false;
  // The first list is the path from the root to the folder being read, kept as locations. The
  // second gathers every folder for naming.
  std::vector<uint64_t> ancestors;
  std::vector<CFileBackupItem*> folders;
  // After a failure the folder list may point to items that are already destroyed, so it must not
  // be used. After success its pointers hold, since moving an item's owner into the parent does
  // not move the item.
  if (!AddChildren(*source_root_, ancestors, folders)) return false;
  NameChildren(folders);
  return true;
}

// The children of a folder are all read before any of them is opened: the driver's listings
// share their place, and a listing inside another would lose it.
bool CFileByFileBackupCompilation::AddChildren(CFileBackupItem& folder,
                                               std::vector<uint64_t>& ancestors,
                                               std::vector<CFileBackupItem*>& folders) {
  IVorxFileSystemEntry& entry = folder.entry();
  // The number of ancestors is the folder's depth, 0 for the root, so folders at depth 127 are
  // still read and one at 128 is refused.
  if (ancestors.size() >= kDeepestFolder) return Fail(u"its folders nest too deep.", &entry);
  // Checked against the path above this folder, not against the whole tree: a match there would
  // make the recursion go round in a circle.
  if (std::ranges::find(ancestors, entry.GetLocation()) != ancestors.end()) {
    return Fail(u"a folder lies inside itself.", &entry);
  }
  std::vector<VorxPtr<IVorxFileSystemEntry>> listed;
  IVorxFileSystemEntry* child = nullptr;
  FSResult result = entry.GetFirstChild(&child);
  for (; result == FSResult::Ok && child; result = entry.GetNextChild(&child)) {
    VorxPtr<IVorxFileSystemEntry> copy(child->Clone());
    if (!copy) {
      // Leaving the listing early means it has to be ended here.
      entry.EndChildren(&child);
      return Fail(u"an entry of the volume cannot be kept.", &entry);
    }
    listed.push_back(std::move(copy));
  }
  // A child is left over when the listing stopped on an error. A complete listing ends with Ok and
  // no child.
  if (child) entry.EndChildren(&child);
  if (result != FSResult::Ok) return Fail(u"a folder cannot be read.", &entry);

  folders.push_back(&folder);
  ancestors.push_back(entry.GetLocation());
  for (VorxPtr<IVorxFileSystemEntry>& listed_entry : listed) {
    std::unique_ptr<CFileBackupItem> item = MakeItem(std::move(listed_entry));
    if (!item) return false;
    if (item->is_folder() && !AddChildren(*item, ancestors, folders)) return false;
    // The item joins its parent after its own subtree is complete; until then the local pointer
    // owns it, and a failure below frees it.
    folder.AddChild(std::move(item));
  }
  // The failing returns above leave the path as it is, since they end the whole import.
  ancestors.pop_back();
  return true;
}

void CFileByFileBackupCompilation::PrepareBackup(BurnSettings* settings) {
  // The discs of the backup are burned as copies of one job, and SelectCopy takes the copy's
  // number, from 0, as the disc's.
  if (settings) settings->copy_count = disc_count_;
}

void CFileByFileBackupCompilation::SelectCopy(int32_t copy) {
  // The disc is switched before the new boot image is made, as the generator is given this
  // compilation and the tree answers for the current disc. Content files opened earlier keep the
  // place they were opened at.
  discs_.SetCurrentDisc(copy);
  // The boot image is this disc's FAT volume, laid out anew.
  boot_image_ = std::make_unique<CGeneratorPFile>(nullptr, kFatGeneratorModule, 0, *this);
}

std::u16string CFileByFileBackupCompilation::GetGeneratorLibraryName(const CTransferSettings*,
                                                                     CProgress*) {
  return kIsoGeneratorModule;
}

std::optional<CWriteProposal> CFileByFileBackupCompilation::GetWriteProposal() {
  return CWriteProposal{.media = GetMediumTypeMask(),
                        .incremental = IsIncrementalWrite(),
                        .sessions = {{.track_modes = {TRM_DATA_MODE1}}}};
}

// The discs name nothing of themselves: the volume and its root are nameless, as the source's
// root is the disc's.
void CFileByFileBackupCompilation::FillVolumeDescriptor(VolumeDescriptorInfo& info) {
  // Replaces whatever the caller had filled in. The times are those of this object's construction,
  // so all discs of one backup carry the same.
  info = VolumeDescriptorInfo();
  info.creation = created_;
  info.modification = created_;
  info.effective = created_;
}

SupplementaryDescriptorInfo CFileByFileBackupCompilation::GetSupplementaryDescriptorInfo() {
  SupplementaryDescriptorInfo info;
  info.joliet = true;
  return info;
}

std::optional<BootEntry> CFileByFileBackupCompilation::GetBootEntry() {
  // The catalog is the same for every disc; what differs is the image that SelectCopy makes.
  const iso9660::BootCatalog catalog{
      .validation = {.platform = kEfiPlatform, .id_text = kBootCatalogText},
      .initial = {.bootable = true,
                  .media_type = kNoEmulation,
                  .load_segment = backup_volume::kBootLoadSegment,
                  .sector_count = kBootSectorCount}};
  return catalog.Write();
}

}  // namespace vorx
