/*
 * Builds a small DVD-Video image in memory, writes it over the temporary area at the start of the
 * disc and then closes the session or the disc. The public function locks the drive, picks the
 * steps by flags and medium, and runs the write before the close; a failed write prevents the
 * close. The image holds the video manager's files at fixed sectors and links the files already
 * recorded in VIDEO_TS at their old places, so that its directory describes both. Progress runs
 * through fixed percentages while writing and is estimated from elapsed time while closing.
 */
#include "burn/video_manager/temporary_vmgi_finalize.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "burn/call/file_system_container.h"
#include "compilation/data/track_image.h"
#include "contracts/file_system/entry_children.h"
#include "contracts/file_system/mem_file_producer.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/devices/recorder_info.h"
#include "core/locking/lock_helpers.h"
#include "foundation/time/stopwatch.h"
#include "fsaccess/blockaccess/block_access_stack.h"
#include "fsaccess/blockaccess/blocks.h"
#include "fsaccess/blockaccess/drive/session_step.h"
#include "fsaccess/discservices/temporary_vmgi.h"
#include "fsaccess/drivers/driver_loader.h"
#include "fsaccess/drivers/entry_walk.h"
#include "platform/code_page.h"
#include "support/errors/error_list.h"
#include "support/threads/worker_thread.h"
#include "vorx/iso.h"

namespace vorx {
namespace {

using FileSystemContent::IDirectoryContainer;
using FileSystemContent::IDirectoryEntryContainer;
using FileSystemContent::IDirectoryEntryContainer2;

constexpr std::u16string_view kVideoFolder = u"VIDEO_TS";
constexpr char16_t kManagerName[] = u"VIDEO_TS.IFO";
constexpr char16_t kManagerMenuName[] = u"VIDEO_TS.VOB";
constexpr char16_t kManagerBackupName[] = u"VIDEO_TS.BUP";
// An entry that reports this has no place on the disc that could be linked.
constexpr uint64_t kNoLocation = UINT64_MAX;
// The largest VIDEO_TS.IFO read from a disc: with its backup it must fit the temporary area.
constexpr uint64_t kLargestManager = uint64_t{kTemporaryVmgiArea} / 2 * kDiscBlockSize;

// The image of the temporary video manager: ISO 9660 and UDF as DVD-Video has them.
constexpr uint32_t kImageFileSystems = VORX_ISO_ISO9660 | VORX_ISO_UDF | VORX_ISO_UDF_FOR_DVD_VIDEO;

// What the drive writes to finalize, to estimate the time it takes.
constexpr int64_t kFinalizeKilobytes = 954944;
// Serves both as the assumed speed and as the lower limit for the speed the drive reports.
constexpr int32_t kSlowestSpeed = 1385;  // kB/s
constexpr Milliseconds kUnknownDuration{600000};
constexpr Milliseconds kPollInterval{10};

namespace percent {
constexpr uint32_t kStarted = 0;
// This array and the next two are indexed by the `finalize` flag, so the value for closing the
// session must come first. Closing a session is estimated as shorter than finalizing, so the steps
// before it get a larger share.
constexpr uint32_t kWriterMade[] = {15, 2};  // closing the session only, finalizing
constexpr uint32_t kManagerRead[] = {30, 5};
constexpr uint32_t kManagerWritten[] = {50, 7};
// The estimate stops here while the close thread runs, however long it takes; 100 is left for the
// end of the whole operation.
constexpr uint32_t kClosing = 99;
constexpr uint32_t kDone = 100;
}  // namespace percent

// Produces a file of zeros; the files of the temporary video manager's tree that lie on the disc
// already are never read from it.
class CDummyFileProducer final : public VorxImplements<FileSystemContent::IFileProducer> {
 public:
  explicit CDummyFileProducer(int64_t size) : size_(size) {}

  int32_t Produce(FileSystemContent::IDataInputStream2* stream) override {
    if (!stream) return CMemFileProducer::kWriteFailed;
    const std::vector<uint8_t> zeros(kDiscBlockSize);
    // The count is signed because the last step may take it below zero. With blocks of 2048 bytes,
    // a size of 5000 is written as 2048, 2048 and 904 bytes, and `left` ends at -1144.
    for (int64_t left = size_; left > 0; left -= static_cast<int64_t>(zeros.size())) {
      const auto piece = static_cast<uint32_t>(std::min<int64_t>(left, zeros.size()));
      if (!stream->Write(zeros.data(), piece)) return CMemFileProducer::kWriteFailed;
    }
    return 0;
  }
  // The object deletes itself here, so it has to be created with new and must not be used
  // afterwards.
  void Release() override { delete this; }

 private:
  int64_t size_;
};

// Rounds up to whole sectors: with 2048 bytes each, 2048 bytes give 1 and 2049 give 2. Subtracting
// first avoids the overflow that adding to a very large size could cause, and 0 needs its own case
// because 0 - 1 would wrap around.
uint64_t SectorsOf(uint64_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kDiscBlockSize + 1; }

// Goes on after short reads until `size` bytes are there. An end of file or an error before that
// is a failure, so the caller does not work with a partly filled buffer.
bool ReadAll(IVorxFileSystemFileHandle& handle, uint8_t* buffer, uint64_t size) {
  for (uint64_t done = 0; done < size;) {
    const int64_t read = handle.Read(buffer + done, size - done);
    if (read <= 0) return false;
    done += static_cast<uint64_t>(read);
  }
  return true;
}

VorxPtr<IVorxFileSystemEntry> FindVideoFolder(IVorxFileSystemVolume& volume) {
  const VorxPtr<IVorxFileSystemEntry> root(volume.GetRootEntry());
  return root ? FindChildByName(*root, kVideoFolder, NameCase::Ignored) : nullptr;
}

// The disc's own VIDEO_TS.IFO; none without a volume or a VIDEO_TS, or when it cannot be read.
std::optional<std::vector<uint8_t>> ReadIfo(IVorxFileSystemVolume* volume) {
  const VorxPtr<IVorxFileSystemEntry> folder = volume ? FindVideoFolder(*volume) : nullptr;
  const VorxPtr<IVorxFileSystemEntry> file =
      folder ? FindChildByName(*folder, kManagerName, NameCase::Ignored) : nullptr;
  // The size is checked before the buffer is allocated, so a damaged directory entry cannot ask
  // for an enormous one.
  if (!file || file->GetSize() > kLargestManager) return std::nullopt;
  std::vector<uint8_t> bytes(file->GetSize());
  // An empty file is answered as an empty vector. The caller still finds an IFO size of 0 and
  // places nothing.
  if (bytes.empty()) return bytes;
  IVorxFileSystemFileHandle* opened = nullptr;
  if (file->OpenFile(&opened) != FSResult::Ok || !opened) return std::nullopt;
  const VorxPtr<IVorxFileSystemFileHandle> handle(opened);
  if (!ReadAll(*handle, bytes.data(), bytes.size())) return std::nullopt;
  return bytes;
}

// Where the three files of the video manager begin, back to back up to the end of the area.
struct ManagerPlaces {
  uint64_t ifo = 0;
  uint64_t vob = 0;
  uint64_t backup = 0;
};

// Answers nothing when the files do not fit. With an area of 1000 sectors, an IFO of 10 and a VOB
// of 30, the IFO begins at 1000 - 20 - 30 = 950, the VOB at 960 and the backup at 990, which ends
// exactly at 1000. Without a VOB its place equals that of the backup and is not used.
std::optional<ManagerPlaces> PlaceManager(const VideoManagerFiles& files, bool keeps_middle) {
  const uint64_t ifo = SectorsOf(files.ifo_size);
  const uint64_t vob = files.vob ? SectorsOf(files.vob_size) : 0;
  // When the middle is kept, WriteVmgi leaves those blocks out, so all three files must begin at
  // or after their end; otherwise part of a file would be missing on the disc.
  const uint64_t lowest = keeps_middle ? kKeptBlocksEnd : 0;
  if (2 * ifo + vob > kTemporaryVmgiArea - lowest) return std::nullopt;
  return ManagerPlaces{.ifo = kTemporaryVmgiArea - 2 * ifo - vob,
                       .vob = kTemporaryVmgiArea - ifo - vob,
                       .backup = kTemporaryVmgiArea - ifo};
}

bool AddManagerFile(IDirectoryContainer& folder, const char16_t* name, const void* data,
                    uint64_t size, uint64_t sector) {
  IDirectoryEntryContainer2* file = folder.AddProducedFile(
      name, new CMemFileProducer(data, static_cast<uint32_t>(size)), size, -1, -1);
  if (!file) return false;
  // The sector comes from PlaceManager. The file is flagged kFixed, unlike the recorded files,
  // which are flagged kLinked.
  file->SetStartBlock(static_cast<uint32_t>(sector));
  file->SetFileFlags(true, IDirectoryEntryContainer::kFixed);
  return true;
}

// The title sets and whatever else of VIDEO_TS lies on the disc keep their place.
bool LinkRecordedFiles(IDirectoryContainer& folder, IVorxFileSystemVolume& volume) {
  const VorxPtr<IVorxFileSystemEntry> recorded = FindVideoFolder(volume);
  // A disc without a VIDEO_TS has nothing to link, which is no failure.
  if (!recorded) return true;
  EntryChildren children(*recorded);
  for (; IVorxFileSystemEntry* child = children.Get(); children.Next()) {
    const uint64_t location = child->GetLocation();
    // This test has to come before the range check below: kNoLocation is also larger than
    // UINT32_MAX and would make the whole build fail instead of skipping one entry.
    if (location == kNoLocation || child->IsDirectory() || !child->GetName()) continue;
    const uint64_t size = child->GetSize();
    IDirectoryEntryContainer2* file = folder.AddProducedFile(
        child->GetName(), new CDummyFileProducer(static_cast<int64_t>(size)), size, -1, -1);
    // Start blocks have 32 bits. A location beyond that would be cut off and point to other data,
    // so the build fails.
    if (!file || location > UINT32_MAX) return false;
    file->SetStartBlock(static_cast<uint32_t>(location));
    file->SetFileFlags(true, IDirectoryEntryContainer::kLinked);
  }
  return true;
}

std::unique_ptr<CAPIFileSystemContainer> BuildVmgiContainer(const std::string& name,
                                                            const std::u16string& wide_name,
                                                            const VideoManagerFiles& files,
                                                            const ManagerPlaces& places,
                                                            IVorxFileSystemVolume* volume) {
  auto container = std::make_unique<CAPIFileSystemContainer>();
  container->SetVolumeName(ConvertToWide(name).c_str());
  // Each file system gets the volume name in its own form, narrow for ISO 9660 and wide for UDF
  // and Joliet. If the container does not offer the interface, just the general name set above
  // remains.
  if (auto* names = static_cast<FileSystemContent::IFileSystemDescContainerVolume*>(
          container->GetInterface("IFileSystemDescContainerVolume"))) {
    names->SetIsoVolumeName(name.c_str());
    names->SetUDFVolumeName(wide_name.c_str());
    names->SetJolietVolumeName(wide_name.c_str());
  }
  IDirectoryContainer* root = container->GetRootContainer();
  IDirectoryContainer* folder =
      root ? root->AddDirectory(std::u16string(kVideoFolder).c_str(), -1) : nullptr;
  if (!folder) return nullptr;
  // The chain stops at the first failure, and the container is then dropped as a whole, so an
  // incomplete tree does not reach the disc. The IFO's data goes in twice, as the manager and as
  // its backup, at different sectors.
  const bool added =
      AddManagerFile(*folder, kManagerName, files.ifo, files.ifo_size, places.ifo) &&
      (!files.vob ||
       AddManagerFile(*folder, kManagerMenuName, files.vob, files.vob_size, places.vob)) &&
      AddManagerFile(*folder, kManagerBackupName, files.ifo, files.ifo_size, places.backup) &&
      (!volume || LinkRecordedFiles(*folder, *volume));
  return added ? std::move(container) : nullptr;
}

// Writes the image of the container from block 0 to the end of the temporary area at most. A DVD-RW
// keeps the blocks that its recorder left in the middle.
FinalizeResult WriteVmgi(CAPIFileSystemContainer& container, CRecorderInfo& device,
                         IVorxFileSystemBlockAccess& access, bool keeps_middle) {
  const TRACK_BUILD_OPTIONS options{
      .mediumType = VORX_MEDIA_DVD_M,
      .device = ToHandle(&device),
      .container = static_cast<FileSystemContent::IFileSystemDescContainer*>(&container),
      .containerFlags = kImageFileSystems};
  uint64_t size = 0;
  const VorxPtr<IVorxFileSystemFileHandle> image = OpenTrackImage(nullptr, options, size);
  if (!image) return FinalizeResult::Failed;
  // The image may reach beyond the temporary area. Cutting it off there keeps the loop from
  // writing over what is recorded behind it.
  const uint64_t sectors = std::min<uint64_t>(SectorsOf(size), kTemporaryVmgiArea);
  std::vector<uint8_t> sector(kDiscBlockSize);
  for (uint64_t block = 0; block < sectors; ++block) {
    std::ranges::fill(sector, 0);
    if (!ReadAll(*image, sector.data(), sector.size())) return FinalizeResult::Failed;
    // The kept block is skipped after it has been read: the image is read in sequence, and leaving
    // out the read would put every later sector at the wrong block.
    if (keeps_middle && block >= kKeptBlocksStart && block < kKeptBlocksEnd) continue;
    uint64_t done = 0;
    if (access.WriteDirect(sector.data(), block, 1, &done) != FSResult::Ok || done != 1)
      return FinalizeResult::ShortWrite;
  }
  // The last blocks may only be staged.
  return access.Flush() == FSResult::Ok ? FinalizeResult::Ok : FinalizeResult::ShortWrite;
}

// Takes `files` by value because it may replace them with the disc's own IFO. Missing access to
// the drive, no usable IFO, or files that do not fit all give Failed before anything is written.
FinalizeResult WriteTemporaryVmgi(CRecorderInfo& device, bool keeps_middle, bool finalize,
                                  const std::string& name, const std::u16string& wide_name,
                                  VideoManagerFiles files, const TemporaryVmgiProgress& progress) {
  VorxPtr<IVorxFileSystemBlockAccess> access =
      CreateDeviceBlockAccess(&device, BlockAccessMode::Write);
  progress.Report(percent::kWriterMade[finalize]);
  if (!access) return FinalizeResult::Failed;
  FinalizeResult result = FinalizeResult::Failed;
  {
    // Track indexes start at 0, so a disc without tracks gives -1 and no driver. The driver, the
    // volume and the image live in this inner block because they must go before `access`, through
    // which they read.
    const int32_t last = access->GetTrackCount() - 1;
    const VorxPtr<IVorxMediumDriver> driver =
        last >= 0 ? CreateDriverWrapFromDll(HeldAccess(*access), last, kTmpvImportModule) : nullptr;
    const VorxPtr<IVorxFileSystemVolume> volume(driver ? driver->GetVolume(0) : nullptr);
    // Owns the bytes that `files.ifo` points to when the disc's IFO is used, so it must live until
    // the image is written.
    std::optional<std::vector<uint8_t>> own_ifo;
    if (!files.ifo || files.ifo_size == 0) {
      own_ifo = ReadIfo(volume.get());
      // This assignment resets the VOB too: a caller's VOB is not combined with the IFO read from
      // the disc.
      files = {.ifo = own_ifo ? own_ifo->data() : nullptr,
               .ifo_size = own_ifo ? own_ifo->size() : 0};
    }
    progress.Report(percent::kManagerRead[finalize]);
    // From here on a null pointer alone means that there is no VOB, which is how PlaceManager and
    // BuildVmgiContainer test for it.
    if (files.vob_size == 0) files.vob = nullptr;
    const std::optional<ManagerPlaces> places =
        files.ifo && files.ifo_size > 0 ? PlaceManager(files, keeps_middle) : std::nullopt;
    // The image reads from the container until the handle goes.
    const std::unique_ptr<CAPIFileSystemContainer> container =
        places ? BuildVmgiContainer(name, wide_name, files, *places, volume.get()) : nullptr;
    if (container) result = WriteVmgi(*container, device, *access, keeps_middle);
    progress.Report(percent::kManagerWritten[finalize]);
  }
  return result;
}

// At the slowest speed 954944 / 1385 gives 689 whole seconds, so 689000 ms for finalizing. Closing
// just the session is taken as a quarter of that: 689000 - 172250 - 344500 = 172250 ms. A speed so
// high that the division gives 0 leads to the ten-minute default, which also keeps RunClose from
// dividing by zero.
Milliseconds ExpectedCloseDuration(CDRDriver& driver, bool finalize) {
  int32_t speed = kSlowestSpeed;
  driver.QueryProperty(DriveProperty::ActualWriteSpeed, &speed);
  speed = std::max(speed, kSlowestSpeed);
  int64_t duration = kFinalizeKilobytes / speed * 1000;
  if (!finalize) duration = duration - duration / 4 - duration / 2;
  return duration == 0 ? kUnknownDuration : Milliseconds(duration);
}

// On the close thread: closes the tracks of a DVD-R one by one, then the session or the disc.
DriveError CloseMedium(CDRDriver& driver, DISC_MEDIA_TYPE media, bool finalize) {
  driver.SetTimeout(kBlockAccessTimeout);
  driver.SetPropertyPtr(DriveProperty::Progress, nullptr);
  const std::unique_ptr<CTrackInfo> disc = driver.GetDiscInfo(false);
  // Without disc information one track is assumed.
  const int32_t tracks = disc ? disc->GetTrackCount() : 1;
  driver.SetProperty(DriveProperty::MediumFilter, static_cast<int32_t>(media));
  if (HasAny(media, kReservingMedia)) {
    // CloseSessionPerformStep is given track numbers that start at 1, unlike the track indexes
    // used with the block access.
    for (int32_t track = 1; track <= tracks; ++track) {
      CloseSessionPerformStep(driver, TaskKind::CloseTrack, static_cast<uint32_t>(track));
    }
  }
  const DriveError closed =
      CloseSessionPerformStep(driver, finalize ? TaskKind::CloseDisc : TaskKind::CloseSession);
  // A successful close also clears errors that earlier steps may have left in the error list.
  if (closed == DriveError::Ok) ERRClearErrors();
  return closed;
}

// The thread refers to `closed` and to the parameters of this call, so the function must not
// return before the thread has ended. `closed` is read after the wait loop, when the thread no
// longer writes to it.
FinalizeResult RunClose(CDRDriver& driver, DISC_MEDIA_TYPE media, bool finalize,
                        uint32_t first_percent, const TemporaryVmgiProgress& progress) {
  const Milliseconds duration = ExpectedCloseDuration(driver, finalize);
  DriveError closed = DriveError::Ok;
  WorkerThread thread(u"CloseDiscThread", [&] { closed = CloseMedium(driver, media, finalize); });
  if (!thread.StartThread()) return FinalizeResult::Failed;
  const CStopwatch stopwatch(duration);
  while (!thread.WaitForThreadEnd(kPollInterval)) {
    // Multiplies before dividing, as elapsed / duration alone would be 0 until the end. Starting
    // at 7 percent with 689000 ms expected, 344500 ms give 344500 * 93 / 689000 = 46, so 53 is
    // reported.
    const uint64_t gained =
        uint64_t(stopwatch.Elapsed().count()) * (percent::kDone - first_percent) / duration.count();
    progress.Report(
        static_cast<uint32_t>(std::min<uint64_t>(first_percent + gained, percent::kClosing)));
  }
  return closed == DriveError::Ok && !thread.HasFailed() ? FinalizeResult::Ok
                                                         : FinalizeResult::Failed;
}

}  // namespace

FinalizeResult FinalizeTemporaryVmgiMedium(CRecorderInfo* device, const VORX_PROGRESS* record,
                                           uint32_t flags, const std::string& name,
                                           const std::u16string& wide_name,
                                           const VideoManagerFiles& files) {
  CDRDriver* driver = device ? device->GetDriver() : nullptr;
  if (!driver) return FinalizeResult::Failed;
  const TemporaryVmgiProgress progress(record);
  const bool finalize = !(flags & kCloseSessionOnly);
  // Held until the function returns, so that the medium stays the same from the check of its type
  // through the write to the end of the close.
  DrvLockHelper lock(driver, {.lock_medium = true});
  if (!lock.ok()) {
    GetVorxAPI().SetLastDriveError(lock.result());
    return FinalizeResult::Failed;
  }
  const DISC_MEDIA_TYPE media = TemporaryVmgiMediaInDrive(*driver);
  FinalizeResult result = FinalizeResult::Failed;
  if (HasAny(media, kReservingMedia | kRewritingMedia)) {
    progress.Report(percent::kStarted);
    uint32_t reached = percent::kStarted;
    // Starts as Ok so that a call without kWriteTemporaryVmgi goes straight to the close.
    result = FinalizeResult::Ok;
    if (flags & kWriteTemporaryVmgi) {
      const bool keeps_middle = !HasAny(media, kReservingMedia);
      result =
          WriteTemporaryVmgi(*device, keeps_middle, finalize, name, wide_name, files, progress);
      // The close continues from the percentage that the write ended with; without a write it
      // starts from 0.
      reached = percent::kManagerWritten[finalize];
    }
    if (result == FinalizeResult::Ok)
      result = RunClose(*driver, media, finalize, reached, progress);
  }
  // Reported for failures and unsuitable media too, so the callback's last value does not tell the
  // outcome; the result does.
  progress.Report(percent::kDone);
  return result;
}

}  // namespace vorx
