/*
 * Makes a closed DVD video recording extendable again, by growing its UDF volume in place or by
 * rebuilding the file system around the recorded data. UnfinalizeVideoRecordingDisc locks the
 * drive, RunReopen has the drive grow its format, and Reopening then opens the disc and chooses
 * the way. A rebuild copies the tree and every file's extents from the old volume, writes new
 * structures in front of the data, points the new file entries back to the old extents and
 * corrects the space bitmap. The extent records link these steps and must be complete before the
 * old structures are overwritten.
 */
#include "burn/video_manager/video_recording_reopen.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "burn/call/file_system_container.h"
#include "compilation/data/track_image.h"
#include "contracts/file_system/entry_children.h"
#include "contracts/file_system/extension_collector.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/devices/recorder_info.h"
#include "core/locking/lock_helpers.h"
#include "fsaccess/blockaccess/block_access_stack.h"
#include "fsaccess/blockaccess/drive/session_step.h"
#include "fsaccess/discservices/video_recording_close.h"
#include "fsaccess/drivers/driver_loader.h"
#include "support/errors/error_list.h"
#include "vorx/iso.h"
#include "vorx/media.h"
#include "vorx/volume_extensions.h"

namespace vorx {
namespace {

using FileSystemContent::IDirectoryContainer;
using FileSystemContent::IDirectoryEntryContainer;

constexpr uint32_t kBlockSize = 2048;
// The file in which some recorders keep the bitmap of a volume that they grow; the new volume has
// a bitmap of its own.
constexpr std::u16string_view kGrowBitmapFile = u".Sys-Reserved-RW-Bitmap.GROW";
constexpr char16_t kSeparator = u'\\';
// 256 blocks of 2048 bytes make pieces of 512 KB.
constexpr uint64_t kPieceBlocks = 256;
// Less room than this behind the partition is not worth taking in.
constexpr int64_t kLeastGrowth = 256;

// The image of the new file system: UDF as a DVD-RW's video recorder writes it, or as HD DVD-VR.
constexpr uint32_t kImageMedium = VORX_MEDIA_DVD_M_RW;
constexpr uint32_t kHdImageMedium = VORX_MEDIA_HD_DVD_R;
constexpr uint32_t kImageFileSystems = VORX_ISO_UDF | VORX_ISO_CONTENT_DVD_MINUS_VR;
constexpr uint32_t kHdImageFileSystems = VORX_ISO_UDF | VORX_ISO_CONTENT_BLU_RAY_VIDEO;
// Neither at once nor closing: the image is written in place, by blocks.
constexpr uint32_t kImageGeneratorFlags = 900;

namespace percent {
constexpr uint32_t kStarted = 0;
constexpr uint32_t kFormatted = 1;
constexpr uint32_t kAccessMade = 2;
constexpr uint32_t kFileSystemRead = 5;
constexpr uint32_t kWritten = 90;  // shared out over the pieces, from kFileSystemRead on
constexpr uint32_t kMostWritten = 95;
constexpr uint32_t kNewFileSystemRead = 97;
constexpr uint32_t kBitmapSet = 99;
}  // namespace percent

namespace line {
// Numbers passed to AddVideoRecordingError along with the message, one for each place of failure;
// all failures inside Reopening share kFailed.
constexpr int32_t kNoDriver = 672;
constexpr int32_t kNotLocked = 683;
constexpr int32_t kNoDiscInfo = 692;
constexpr int32_t kFailed = 905;
}  // namespace line

// Where a file's data lay on the old volume, by its path ("\" separated, from "\").
struct FileExtentsRecord {
  std::u16string path;
  std::vector<VorxUDFDataExtent> extents;
};

// Carries the extents from the old file system to the new one. CopyVolumeTreeToContainer fills it,
// Rebuild moves the blocks to the new partition start, and FixFs and MarkFilesUsed read the
// result.
class FileExtentsRecords {
 public:
  // A path that is there already is not added again.
  void Add(std::u16string path, const IVorxFSExtUDFFileDataExtents& source) {
    if (Find(path)) return;
    FileExtentsRecord record{std::move(path), {}};
    for (uint32_t index = 0; index < source.GetExtentCount(); ++index) {
      VorxUDFDataExtent extent{};
      if (source.GetExtent(index, &extent) == FSResult::Ok) record.extents.push_back(extent);
    }
    records_.push_back(std::move(record));
  }
  // Case-sensitive.
  const FileExtentsRecord* Find(std::u16string_view path) const {
    const auto found = std::ranges::find(records_, path, &FileExtentsRecord::path);
    return found == records_.end() ? nullptr : &*found;
  }
  std::vector<FileExtentsRecord>& all() { return records_; }
  const std::vector<FileExtentsRecord>& all() const { return records_; }

 private:
  std::vector<FileExtentsRecord> records_;  // in the order the files were met
};

// Holes and embedded data occupy no blocks of their own, so their `first_block` must be neither
// compared, shifted nor marked in the bitmap.
bool HasBlocks(const VorxUDFDataExtent& extent) {
  return (extent.flags & (VorxUDFDataExtent::kHole | VorxUDFDataExtent::kEmbedded)) == 0;
}

bool IsEmbedded(const VorxUDFDataExtent& extent) {
  return (extent.flags & VorxUDFDataExtent::kEmbedded) != 0;
}

// The files of the new tree have no data of their own: they lie where they are.
class CFileProducerDummy final : public VorxImplements<FileSystemContent::IFileProducer> {
 public:
  // Reports success without writing anything to the stream.
  int32_t Produce(FileSystemContent::IDataInputStream2*) override { return 0; }
  void Release() override { delete this; }
};

// Walks the old tree recursively, adds its folders and files to the container and records each
// file's extents. The root is passed with an empty path, so a file "b" in folder "a" is recorded
// as "\a\b". FixFs builds its paths in the same way, and both must stay alike because the lookup
// compares exactly.
bool CopyVolumeTreeToContainer(IVorxFileSystemEntry& directory, const std::u16string& path,
                               IDirectoryContainer& folder, FileExtentsRecords& records) {
  EntryChildren children(directory);
  for (; IVorxFileSystemEntry* child = children.Get(); children.Next()) {
    const std::u16string name = child->GetName() ? child->GetName() : u"";
    const std::u16string child_path = path + kSeparator + name;
    if (child->IsDirectory()) {
      folder.AddDirectory(name.c_str(), -1);
      IDirectoryContainer* copy = folder.FindDirectory(name.c_str());
      if (!copy || !CopyVolumeTreeToContainer(*child, child_path, *copy, records)) return false;
      continue;
    }
    // Left out of the container and the records alike; FixFs passes over the same name, since it
    // would otherwise fail for want of a record.
    if (name == kGrowBitmapFile) continue;
    const uint64_t size = child->GetSize();
    IDirectoryEntryContainer* file =
        folder.AddProducedFile(name.c_str(), new CFileProducerDummy, size, -1, -1);
    if (!file) return false;
    file->SetStartBlock(static_cast<uint32_t>(child->GetLocation()));
    file->SetFileFlags(true, IDirectoryEntryContainer::kLinked);
    file->SetSize(size);
    // A file without this extension gets no record, and FixFs later answers false when it meets
    // such a file.
    if (const auto* extents = FindExtensionOf<IVorxFSExtUDFFileDataExtents>(*child)) {
      records.Add(child_path, *extents);
    }
  }
  // The loop also ends when the enumeration fails. Without this check a partly read folder would
  // pass for a complete one, and its remaining files would be missing from the new file system.
  return children.GetResult() == FSResult::Ok;
}

// The image of the new file system reads from its container, so the container goes last.
struct NewFileSystem {
  std::unique_ptr<CAPIFileSystemContainer> container;
  VorxPtr<IVorxFileSystemFileHandle> image;
  uint64_t size = 0;  // bytes
};

// Builds the container and its image and fills `records` on the way. Nothing is written to the
// disc yet, so a failure here leaves the old file system as it is.
std::optional<NewFileSystem> PrepareFs(CRecorderInfo& device, IVorxFileSystemVolume& volume,
                                       FileExtentsRecords& records) {
  NewFileSystem made{.container = std::make_unique<CAPIFileSystemContainer>()};
  made.container->SetVolumeName(volume.GetName() ? volume.GetName() : u"");
  const VorxPtr<IVorxFileSystemEntry> root(volume.GetRootEntry());
  IDirectoryContainer* folder = made.container->GetRootContainer();
  if (!root || !folder || !CopyVolumeTreeToContainer(*root, u"", *folder, records)) {
    return std::nullopt;
  }
  // Data inside an old file entry would be lost with it.
  for (const FileExtentsRecord& record : records.all()) {
    // Such data has no blocks that a new entry could point to, so a single embedded extent makes
    // the rebuild stop before it writes.
    if (std::ranges::any_of(record.extents, IsEmbedded)) return std::nullopt;
  }
  // Read once so that the medium type and the file system flags belong to the same kind of
  // recording.
  const bool hd = IsHdDvdVideoRecording();
  const TRACK_BUILD_OPTIONS options{
      .mediumType = hd ? kHdImageMedium : kImageMedium,
      .device = ToHandle(&device),
      .generatorFlags = kImageGeneratorFlags,
      .container = static_cast<FileSystemContent::IFileSystemDescContainer*>(made.container.get()),
      .containerFlags = hd ? kHdImageFileSystems : kImageFileSystems};
  made.image = OpenTrackImage(nullptr, options, made.size);
  if (!made.image) return std::nullopt;
  return made;
}

// Up to the first block of file data, which the new structures must not reach; the whole image
// when no file has any.
uint64_t CountBlocksToWrite(const NewFileSystem& image, const FileExtentsRecords& records,
                            uint64_t partition_start) {
  std::optional<uint64_t> lowest;
  for (const FileExtentsRecord& record : records.all()) {
    for (const VorxUDFDataExtent& extent : record.extents) {
      if (HasBlocks(extent)) lowest = std::min(extent.first_block, lowest.value_or(UINT64_MAX));
    }
  }
  const uint64_t blocks = image.size / kBlockSize;
  return lowest ? std::min(blocks, *lowest + partition_start) : blocks;
}

enum class WriteCode : int32_t { Ok = 0, ReadFailed = 3, ShortWrite = 9 };

// Copies the image to the disc from block 0 on, piece by piece. With 0 blocks the loop is not
// entered, which also keeps the progress calculation from dividing by zero.
WriteCode WriteImage(IVorxFileSystemFileHandle& image, IVorxFileSystemBlockAccess& access,
                     uint64_t blocks, VideoRecordingProgress& progress) {
  std::vector<uint8_t> buffer(kPieceBlocks * kBlockSize);
  for (uint64_t written = 0; written < blocks;) {
    const uint64_t piece = std::min(kPieceBlocks, blocks - written);
    const int64_t read = image.Read(buffer.data(), piece * kBlockSize);
    // Blocks are written whole, so a read that ends inside a block counts as an error, as does an
    // early end of the image.
    if (read <= 0 || read % kBlockSize != 0) return WriteCode::ReadFailed;
    const uint64_t count = static_cast<uint64_t>(read) / kBlockSize;
    uint64_t done = 0;
    const FSResult result = access.WriteDirect(buffer.data(), written, count, &done);
    // Passes the access's own code through. The caller just compares it with Ok, so a value
    // without a name in WriteCode does no harm.
    if (result != FSResult::Ok) return static_cast<WriteCode>(result);
    // Besides a short write this catches a short read, whose blocks have been written by now but
    // leave the piece incomplete.
    if (done != count || count != piece) return WriteCode::ShortWrite;
    written += count;
    // After 512 of 1000 blocks this gives 5 + 512 * 90 / 1000 = 51; after the last block it gives
    // 95, the limit.
    progress.Report(std::min<uint32_t>(
        percent::kFileSystemRead + static_cast<uint32_t>(written * percent::kWritten / blocks),
        percent::kMostWritten));
  }
  // The last pieces may only be staged.
  return access.Flush() == FSResult::Ok ? WriteCode::Ok : WriteCode::ShortWrite;
}

// Answers the first UDF volume in the driver's order, or null when there is none.
VorxPtr<IVorxFileSystemVolume> FindUdfVolume(IVorxMediumDriver& driver) {
  for (int32_t index = 0; index < driver.GetVolumeCount(); ++index) {
    VorxPtr<IVorxFileSystemVolume> volume(driver.GetVolume(index));
    if (volume && volume->GetType() == VorxFSVolumeType::UDF) return volume;
  }
  return nullptr;
}

// Gives every file of the new file system the extents recorded for its path. The walk matches
// CopyVolumeTreeToContainer, and a file without a record or without the extension ends it with
// false, because its entry could not be pointed to its data.
bool FixFs(IVorxFileSystemEntry& directory, const std::u16string& path,
           const FileExtentsRecords& records) {
  EntryChildren children(directory);
  for (; IVorxFileSystemEntry* child = children.Get(); children.Next()) {
    const std::u16string name = child->GetName() ? child->GetName() : u"";
    if (name == kGrowBitmapFile) continue;
    const std::u16string child_path = path + kSeparator + name;
    if (child->IsDirectory()) {
      if (!FixFs(*child, child_path, records)) return false;
      continue;
    }
    const FileExtentsRecord* record = records.Find(child_path);
    auto* extents = FindExtensionOf<IVorxFSExtUDFFileDataExtents>(*child);
    if (!record || !extents) return false;
    // The count is taken once before the loop, as each removal shortens the list; index 0 is then
    // the next extent to go.
    for (uint32_t count = extents->GetExtentCount(); count > 0; --count) {
      if (extents->RemoveExtent(0) != FSResult::Ok) return false;
    }
    // Added in the recorded order, which is the order of the data within the file.
    for (const VorxUDFDataExtent& extent : record->extents) {
      if (extents->AddExtent(&extent) != FSResult::Ok) return false;
    }
  }
  return children.GetResult() == FSResult::Ok;
}

// Marks the blocks of every recorded extent used; an extent that leaves the bitmap is skipped.
void MarkFilesUsed(std::vector<uint8_t>& bitmap, const FileExtentsRecords& records) {
  const uint64_t bits = uint64_t{bitmap.size()} * 8;
  for (const FileExtentsRecord& record : records.all()) {
    for (const VorxUDFDataExtent& extent : record.extents) {
      // Rounds up, so an extent of 2049 bytes marks 2 blocks. Comparing with `bits - first_block`
      // avoids an overflowing sum, and the test before it makes sure that the subtraction cannot
      // wrap. With an empty bitmap `bits` is 0 and each extent is skipped.
      const uint64_t count = (extent.length + kBlockSize - 1) / kBlockSize;
      if (!HasBlocks(extent) || extent.first_block >= bits || count > bits - extent.first_block)
        continue;
      for (uint64_t block = extent.first_block; block < extent.first_block + count; ++block) {
        // A cleared bit means used. Block 10 is bit 2 of byte 1, so that byte is masked with ~4.
        bitmap[static_cast<size_t>(block / 8)] &= static_cast<uint8_t>(~(1u << block % 8));
      }
    }
  }
}

// One attempt at reopening. The steps answer a message on failure and nothing on success, and Run
// turns this into one error entry and a bool.
class Reopening {
 public:
  Reopening(CRecorderInfo& device, VideoRecordingProgress& progress)
      : device_(device), progress_(progress) {}

  bool Run() {
    const std::optional<std::u16string> failure = Reopen();
    if (failure) AddVideoRecordingError(*failure, line::kFailed);
    // The driver reads through the access and so must go first; both are released whether or not
    // the attempt succeeded.
    driver_.reset();
    access_.reset();
    return !failure;
  }

 private:
  using Failure = std::optional<std::u16string>;

  // Opens the disc and looks for its UDF volume, then grows it in place if it is the driver's sole
  // volume and has a space bitmap. In other cases the file system is rebuilt.
  Failure Reopen() {
    access_ = CreateDeviceBlockAccess(&device_, BlockAccessMode::Write);
    if (!access_) return u"Can't create block access object!";
    progress_.Report(percent::kAccessMade);
    driver_ = CreateDriverWrapFromDll(HeldAccess(*access_), 0, kUdfImportModule);
    if (!driver_) return u"Can't create file system driver on orginal disk!";
    progress_.Report(percent::kFileSystemRead);
    VorxPtr<IVorxFileSystemVolume> volume = FindUdfVolume(*driver_);
    if (!volume) return u"Can't find UDF volume on orginal disk!";
    const auto* udf = FindExtensionOf<IVorxFSVolumeExtUDF>(*volume);
    if (!udf) return u"Can't get IVorxFSVolumeExtUDF extension!";
    // Stays 0 if the call does not set it.
    uint64_t partition_start = 0;
    udf->GetPartitionStart(&partition_start);
    const uint32_t bitmap_size = udf->GetSpaceBitmapSize(0);
    const VorxFSBlockTrackInfo* track =
        access_->GetTrackCount() < 1 ? nullptr : access_->GetTrackInfo(0);
    if (!track) return u"Physical disc layout does not show at least one partition!";
    if (driver_->GetVolumeCount() == 1 && bitmap_size != 0) {
      return GrowInPlace(*volume, *track, partition_start, bitmap_size);
    }
    return Rebuild(std::move(volume), partition_start);
  }

  // The volume's bitmap tells how far its partition reaches.
  Failure GrowInPlace(IVorxFileSystemVolume& volume, const VorxFSBlockTrackInfo& track,
                      uint64_t partition_start, uint32_t bitmap_size) {
    // Each bit of the bitmap stands for one block. With a track of 2000000 blocks, a partition
    // start of 272 and a bitmap of 200000 bytes, the partition ends at 1600272 and 399728 blocks
    // are left. The calculation is signed because a partition that reaches beyond the track gives
    // a negative number, which must count as no room.
    const int64_t left = static_cast<int64_t>(track.block_count) -
                         static_cast<int64_t>(partition_start + uint64_t{bitmap_size} * 8);
    // Too little room is a success: the volume stays as it is.
    if (left < kLeastGrowth) return std::nullopt;
    // The recording mode has to be chosen before UnfinalizeMedium runs.
    if (auto* mode = FindExtensionOf<IVorxFSVolumeExtHdDvdRecording>(volume)) {
      mode->SelectHDDVDVR(IsHdDvdVideoRecording() ? 1 : 0);
    }
    auto* unfinalize = FindExtensionOf<IVorxFSVolumeExtUnfinalize>(volume);
    // A volume that does not offer this extension is left unchanged and also counts as a success.
    if (!unfinalize || unfinalize->UnfinalizeMedium() == FSResult::Ok) return std::nullopt;
    return u"Unfinalizing the medium failed!";
  }

  // Takes over the volume so that it can release it before the write. After that, `records` and
  // the image's container hold what is still known of the old tree.
  Failure Rebuild(VorxPtr<IVorxFileSystemVolume> volume, uint64_t old_partition_start) {
    FileExtentsRecords records;
    const std::optional<NewFileSystem> image = PrepareFs(device_, *volume, records);
    if (!image) return u"VorxDVDMRWVR_PrepareFs faild!";
    // The old volume and then its driver go before their structures on the disc are overwritten.
    // The access stays, as the write and the new driver both use it.
    volume.reset();
    driver_.reset();

    const uint64_t blocks = CountBlocksToWrite(*image, records, old_partition_start);
    if (WriteImage(*image->image, *access_, blocks, progress_) != WriteCode::Ok)
      return u"Error drunig write-process!";

    // A new driver is needed to read the structures just written.
    driver_ = CreateDriverWrapFromDll(HeldAccess(*access_), 0, kUdfImportModule);
    if (!driver_) return u"Can't create FileSystem drive for ne filesystem!";
    progress_.Report(percent::kNewFileSystemRead);
    const VorxPtr<IVorxFileSystemVolume> rebuilt = FindUdfVolume(*driver_);
    if (!rebuilt) return u"Can't find UDF volume on new disk!";
    auto* udf = FindExtensionOf<IVorxFSVolumeExtUDF>(*rebuilt);
    if (!udf) return u"Can't get IVorxFSVolumeExtUDF extension on new disk!";

    uint64_t new_partition_start = 0;
    udf->GetPartitionStart(&new_partition_start);
    // Extents count from the partition start, so a moved start needs other numbers for the same
    // place on the disc. With the old start at 272 and the new one at 288 the shift is -16: block
    // 300 becomes 284, and 272 + 300 equals 288 + 284. The signed type allows a move in either
    // direction.
    const auto shift = static_cast<int32_t>(static_cast<uint32_t>(old_partition_start) -
                                            static_cast<uint32_t>(new_partition_start));
    for (FileExtentsRecord& record : records.all()) {
      for (VorxUDFDataExtent& extent : record.extents) {
        if (HasBlocks(extent)) extent.first_block += shift;
      }
    }

    const VorxPtr<IVorxFileSystemEntry> root(rebuilt->GetRootEntry());
    // Has to follow the shift above, since the new entries take the block numbers as they stand in
    // the records.
    if (!root || !FixFs(*root, u"", records)) return u"VorxDVDRWVR_FixFS faild!";
    auto* grow = FindExtensionOf<IVorxFSGrowFileSystem>(*rebuilt);
    if (!grow) return u"Can't get IVorxFSGrowFileSystem!";
    grow->GrowFileSystem();

    // The size is asked for after the file system has grown, so the buffer fits the bitmap as it
    // is then.
    std::vector<uint8_t> bitmap(udf->GetSpaceBitmapSize(0));
    if (!bitmap.empty())
      udf->GetSpaceBitmap(0, bitmap.data(), static_cast<uint32_t>(bitmap.size()));
    // The recorded files' blocks must be marked before the bitmap is set; blocks left free in it
    // could be given to new recordings and the old data overwritten.
    MarkFilesUsed(bitmap, records);
    auto* setter = FindExtensionOf<IVorxFSVolumeExtSpaceBitmap>(*rebuilt);
    const auto bits = static_cast<uint32_t>(bitmap.size() * 8);
    if (!setter || bitmap.empty() ||
        setter->SetFreedSpaceBitmap(0, bits, bitmap.data()) != FSResult::Ok) {
      return u"Error in SetFreedSpaceBitmap function!";
    }
    progress_.Report(percent::kBitmapSet);
    return std::nullopt;
  }

  CRecorderInfo& device_;
  VideoRecordingProgress& progress_;
  // Shared by the old driver, the write of the image and the new driver.
  VorxPtr<IVorxFileSystemBlockAccess> access_;
  VorxPtr<IVorxMediumDriver> driver_;  // goes before the access it reads
};

// Has the drive grow the format before Reopening opens the disc, as the track size read there
// decides how much room the volume can take in. The disc information serves as a check that the
// disc can be read at all.
bool RunReopen(CRecorderInfo& device, CDRDriver& driver, VideoRecordingProgress& progress) {
  const std::unique_ptr<CTrackInfo> disc = device.GetDiscInfo();
  if (!disc) {
    AddVideoRecordingError(u"[VorxDVDMRWVRUnFinalizeDisc Error] VorxGetCDInfo call faild!",
                           line::kNoDiscInfo);
    return false;
  }
  progress.Report(percent::kStarted);
  driver.RunFormatCommand(kDvdRwQuickGrow);
  progress.Report(percent::kFormatted);
  return Reopening(device, progress).Run();
}

}  // namespace

bool UnfinalizeVideoRecordingDisc(CRecorderInfo* device, VORX_VR_PROGRESS_CALLBACK callback,
                                  intptr_t user) {
  if (!device) return false;
  CDRDriver* driver = device->GetDriver();
  if (!driver) {
    AddVideoRecordingError(u"[VorxDVDMRWVRUnFinalizeDisc Error] pRecorder->GetDrive() call faild!",
                           line::kNoDriver);
    return false;
  }
  // Keeps the drive and the medium locked until the function returns, through the format command
  // and all writes.
  DrvLockHelper lock(driver, {.lock_medium = true});
  if (!lock.ok()) {
    AddVideoRecordingError(u"[VorxDVDMRWVRUnFinalizeDisc Error] Could not lock the drive!",
                           line::kNotLocked);
    GetVorxAPI().SetLastDriveError(lock.result());
    return false;
  }
  VideoRecordingProgress progress(callback, user);
  const bool reopened = RunReopen(*device, *driver, progress);
  // The final value is reported after a failure too, so a caller must go by the return value.
  progress.Report(VideoRecordingProgress::kPercent);
  // Errors noted on the way to a success are dropped; after a failure they stay in the list for
  // the caller.
  if (reopened) ERRClearErrors();
  return reopened;
}

}  // namespace vorx
