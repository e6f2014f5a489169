/*
 * Prepares a burn of a DVD-Video folder: the constructor copies the content and sorts out its
 * files, and Start leads from the first drive test to the point where blocks can be written. Each
 * step in Start feeds later ones: the size estimate decides which disc is asked for, the disc
 * decides the layer break window, and the block writer must exist before fragment reservation is
 * looked up, which in turn affects how much buffer space is needed. Oddities in the content are
 * only logged, while conditions that end the burn go through Fail. The code after a Fail call uses
 * the very pointers that were tested, so it counts on Fail not returning.
 */
#include <algorithm>
#include <map>
#include <utility>

#include "burn/burn_at_once/burn_at_once_recorder.h"
#include "burn/burn_at_once/recorder_texts.h"
#include "burn/burn_at_once/video_file_names.h"
#include "burn/job/image_target.h"
#include "burn/recorder_queries.h"
#include "burn/wait/caller_wait.h"
#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/devices/medium_filter.h"
#include "core/devices/speed_text.h"
#include "core/locking/drive_locker.h"
#include "core/locking/lock_helpers.h"
#include "core/recorders/recorder_array.h"
#include "core/versions/medium_masks.h"
#include "foundation/paths/path_syntax.h"
#include "platform/file_system.h"
#include "platform/format.h"
#include "platform/text_case.h"
#include "platform/volume.h"
#include "vorx/block_devices.h"

namespace vorx::burn_at_once {
namespace {

using namespace FileSystemContent;
using Media = DISC_MEDIA_TYPE;

constexpr Media kDoubleLayer = Media::DVD_M_R9 | Media::DVD_P_R9;
constexpr uint32_t kDoubleLayerOnlyAbove = 2300000;  // blocks; more fit no single layer
// Used twice: as the smallest estimate that gets a layer break window, and as the lowest block at
// which such a window may begin.
constexpr uint32_t kSmallestDoubleLayer = 477472;    // blocks of a disc worth two layers
constexpr size_t kMostTitleSetsWritten = 7;  // on a DVD+R, straight: the others are buffered
constexpr uint32_t kEstimateRecordSize = 156;
constexpr uint32_t kGeneratorFlags = 0x14C;
constexpr uint32_t kFileSystemFlags = VORX_ISO_ISO9660 | VORX_ISO_UDF | VORX_ISO_UDF_FOR_DVD_VIDEO;
constexpr uint32_t kEstimateAll =
    VORX_ESTIMATE_STRUCTURES | VORX_ESTIMATE_DATA | VORX_ESTIMATE_EXACT;
constexpr uint32_t kShortestFolderAnswer = 1040;  // wide characters
constexpr int32_t kNoBookTypes = 255;
constexpr uint32_t kWaitBurnFlags = 332;

// A failed query and a full volume both give 0. The callers treat 0 as unknown and skip their
// space check, so a volume that cannot be queried does not block the burn.
uint64_t FreeBytesOf(std::u16string_view folder) {
  platform::VolumeSpace space;
  return platform::QueryVolumeSpace(folder, &space) == platform::kSuccess ? space.available_bytes
                                                                          : 0;
}

}  // namespace

BurnAtOnceRecorder::BurnAtOnceRecorder(CRecorderInfo& device, Container& content,
                                       std::unique_ptr<CProgress> progress, RecorderOptions options)
    : device_(device),
      driver_(*device.GetDriver()),
      is_image_recorder_(driver_.IsImageRecorder()),
      progress_(std::move(progress)),
      options_(std::move(options)),
      fifo_(kFifoBytes) {
  // EnsureBufferSpace measures and may replace this folder, so an empty setting is filled in
  // before anything else looks at it.
  if (options_.buffer_folder.empty()) options_.buffer_folder = GetVorxAPI().GetTempDirectory();
  if (!content.GetRootDirectory())
    Fail(RecorderState::Failed, Failure::General, u"invalid arguments");
  // The file lists and estimates are taken from this copy, not from the caller's container.
  working_copy_ =
      MakeContentCopy(content, {.mode = CopyMode::Producer, .continuations = &continuations_});
  if (!working_copy_) Fail(RecorderState::Failed, Failure::General, u"internal error");
  // The order matters: CollectVideoFiles sets video_ts_, video_files_ and extra_content_, which
  // the next two calls read.
  CollectVideoFiles();
  CountExtraBlocks();
  CheckVmgFiles();
}

// Gives back the lock taken in RequestDisc if it is still held when the recorder goes away.
BurnAtOnceRecorder::~BurnAtOnceRecorder() {
  if (drive_locked_) LockDrive(false);
}

// Splits the content into video files, which are kept in writing order, and everything else, which
// is only noted in extra_content_. A missing VIDEO_TS folder ends the burn here.
void BurnAtOnceRecorder::CollectVideoFiles() {
  IDirectoryContainer* root = working_copy_->GetRootContainer();
  video_ts_ = root->FindDirectory(u"VIDEO_TS");
  if (!video_ts_) Fail(RecorderState::Failed, Failure::General, u"No VIDEO_TS directory found");
  for (uint32_t index = 0; index < video_ts_->GetEntryCount(); ++index) {
    IDirectoryEntry2* entry = video_ts_->GetEntry(index);
    if (!entry || !entry->GetName()) continue;
    FileEntry* file = video_ts_->GetFileEntry(index);
    // Anything else there, a folder or a file, is data that is written at the end.
    if (file && !entry->GetDirectory() && IsVideoFile(entry->GetName())) {
      video_files_.push_back(file);
    } else {
      extra_content_ = true;
    }
  }
  // Folder order means nothing for the disc. Sorted, VIDEO_TS.VOB comes first, then the title sets
  // by number, and the other VIDEO_TS files last.
  std::ranges::sort(video_files_, [](FileEntry* a, FileEntry* b) {
    return VideoFileOrderLess(a->GetName(), b->GetName());
  });
  for (uint32_t index = 0; index < root->GetEntryCount(); ++index) {
    IDirectoryEntry2* entry = root->GetEntry(index);
    // Only a real entry supplies a name, so entry cannot be null where the AUDIO_TS test below
    // calls it.
    const std::u16string_view name = entry && entry->GetName() ? entry->GetName() : u"";
    // AUDIO_TS by itself is not extra content. It counts only when it has entries, because an
    // empty folder brings no file data to write.
    if (!EqualsNoCase(name, u"VIDEO_TS") && !EqualsNoCase(name, u"AUDIO_TS")) {
      extra_content_ = true;
    }
    // The files of AUDIO_TS are written like any other data.
    if (EqualsNoCase(name, u"AUDIO_TS") && entry->GetDirectory() &&
        entry->GetDirectory()->GetEntryCount() > 0)
      extra_content_ = true;
  }
}

namespace {

// Every file that is not one of the video files, in whole blocks.
uint64_t CountDataBlocks(IDirectory& folder, const std::set<const IDirectoryEntry*>& video) {
  // Walks the tree depth first. Folders add nothing of their own, only the files below them.
  uint64_t blocks = 0;
  for (uint32_t index = 0; index < folder.GetEntryCount(); ++index) {
    IDirectoryEntry2* entry = folder.GetEntry(index);
    if (!entry) continue;
    if (IDirectory* below = entry->GetDirectory()) {
      blocks += CountDataBlocks(*below, video);
    } else if (!video.contains(entry)) {
      // Each file is rounded up by itself, because no two files share a block: files of 1 and 2049
      // bytes count as 1 + 2 = 3 blocks.
      blocks += BlocksFor(entry->GetSize());
    }
  }
  return blocks;
}

}  // namespace

void BurnAtOnceRecorder::CountExtraBlocks() {
  // With no extra content the walk is skipped and extra_blocks_ keeps the value it had.
  if (!extra_content_) return;
  // CountDataBlocks recognises video files by their directory entry, but video_files_ holds
  // FileEntry pointers. The entries of VIDEO_TS are therefore matched through GetName first.
  std::set<const IDirectoryEntry*> video;
  for (uint32_t index = 0; index < video_ts_->GetEntryCount(); ++index) {
    IDirectoryEntry2* entry = video_ts_->GetEntry(index);
    if (entry && std::ranges::count(video_files_, entry->GetName(), &FileEntry::GetName)) {
      video.insert(entry);
    }
  }
  extra_blocks_ = CountDataBlocks(*working_copy_->GetRootDirectory(), video);
}

// Only logs, and stops at the first finding, so a missing BUP is reported only when the IFO
// passed. A missing VIDEO_TS.IFO ends the burn later, in Start. As an example of the size test,
// 12288 bytes pass as 6 blocks and 12289 bytes are logged.
void BurnAtOnceRecorder::CheckVmgFiles() {
  FileEntry* ifo = FindVideoFile(u"VIDEO_TS.IFO");
  if (!ifo) return Log(u"No VIDEO_TS.IFO file present");
  if (ifo->GetSize() == 0) return Log(u"No size for VIDEO_TS.IFO file given");
  if (ifo->GetSize() % kBlockSize != 0) {
    return Log(FormatStringW(
        u"Invalid size for VIDEO_TS.IFO file given. Must be a multiple of %d bytes", kBlockSize));
  }
  if (!FindVideoFile(u"VIDEO_TS.BUP")) Log(u"No VIDEO_TS.BUP file present");
}

void BurnAtOnceRecorder::Start() {
  // Only a test: the drive is locked for the burn once the disc is there, which this allows.
  const DrvLockHelper in_use_test(is_image_recorder_ ? nullptr : &driver_);
  if (!in_use_test.ok()) {
    Fail(RecorderState::DriveInUse, Failure::General, u"Drive is in use by another application",
         BurnPhase::DriveInUse);
  }
  driver_.SetProperty(DriveProperty::MediumFilter, static_cast<int32_t>(Media::DVD_ANY));
  total_estimate_ = EstimateTotalSize();
  // An estimate of exactly 2300000 blocks still accepts a single layer. One block more leaves the
  // two double-layer types, and once DVD_M_R9 is taken out only DVD_P_R9 remains.
  Media mask = total_estimate_ > kDoubleLayerOnlyAbove ? kDoubleLayer : Media::DVD_ANY;
  // A DVD-R DL is never asked for.
  mask = mask & ~Media::DVD_M_R9;
  // Sets medium_, which the window below and nearly all later decisions depend on.
  RequestDisc(mask);
  ComputeLayerBreakWindow();

  FileEntry* ifo = FindVideoFile(u"VIDEO_TS.IFO");
  if (!ifo) Fail(RecorderState::Failed, Failure::General, u"No VIDEO_TS.IFO item found");
  // The IFO is given whole ECC blocks: 12288 bytes are 6 blocks and become 16, while 20 blocks
  // would become 32.
  vmg_ifo_blocks_ = static_cast<uint32_t>(RoundUpToEccBlock(ifo->GetSize() / kBlockSize));
  ApplyBookType();
  CheckAbort();
  block_writer_.reset(VorxCreateBlockWriterInterface(ToHandle(&device_), VORX_BLOCKS_WRITE));
  CheckAbort();
  ChooseWriteSpeed();
  cache_ = std::make_unique<SectorCache>();
  // The writer is tested only here, so ChooseWriteSpeed above must not rely on it.
  if (!block_writer_) Fail(RecorderState::Failed, Failure::General, {}, BurnPhase::NoBlockWriter);

  // Needs the block writer, since the extension is looked up there. An image gets no reservation
  // even if the extension is offered.
  fragment_reservation_ = FragmentExtension() != nullptr && !is_image_recorder_;
  // The file system goes before files that are written first, which only overwriting allows.
  if (medium_ == Media::DVD_M_RW &&
      !(driver_.GetProperty(DriveProperty::VirtualMultisession) & virtual_session::kOverwritable)) {
    Fail(RecorderState::Failed, Failure::General,
         u"A DVD-RW must be formatted for overwriting to be written at once");
  }
  // On a DVD-RW, gaps are filled with zeros instead of being reserved as fragments.
  if (medium_ == Media::DVD_M_RW) {
    fragment_reservation_ = false;
    zero_fill_gaps_ = true;
  }
  const uint32_t file_system = EstimateFileSystemSize();
  file_system_blocks_ = static_cast<uint32_t>(RoundUpToEccBlock(file_system));
  Log(FormatStringW(u"Estimated filesystem size: %i", file_system_blocks_));
  // Must come after fragment_reservation_ has its final value, because that decides whether the
  // size of VIDEO_TS.VOB counts. A threshold of 0 means nothing has to be buffered, and the space
  // check is skipped.
  ChooseBufferedTitleSets();
  if (buffer_threshold_ > 0) EnsureBufferSpace(buffer_threshold_);
  SetPhase(is_image_recorder_ ? BurnPhase::ImageWriteStarted : BurnPhase::WriteStarted);
  SetLayerBreak();
  CheckAbort();
}

// The error mark is rolled back whatever the result, so callers must judge by the returned count
// and report a failure themselves.
uint32_t BurnAtOnceRecorder::Estimate(IFileSystemDescContainer& copy, Media medium,
                                      VORX_DEVICE_HANDLE target) {
  const ErrorMark mark;
  TRACK_BUILD_OPTIONS options{};
  options.reserved = kEstimateRecordSize;
  options.device = target;
  options.mediumType = ConvertMediumTypeToAPI(medium);
  options.generatorFlags = kGeneratorFlags;
  options.container = static_cast<IFileSystemDescContainer*>(&copy);
  options.containerFlags = kFileSystemFlags;
  const uint32_t blocks = VorxEstimateTrackSize(nullptr, kEstimateAll, &options);
  mark.RollBack();
  return blocks;
}

// Runs before a disc has been requested, so for a real drive the image recorder stands in as the
// target, with its filter set to any DVD. The estimate uses a fresh plain copy and leaves
// working_copy_ as it is.
uint32_t BurnAtOnceRecorder::EstimateTotalSize() {
  CRecorderInfo* target = &device_;
  if (!is_image_recorder_) target = &GetVorxAPI().GetImageRecorder();
  const MediaTypeFilterHelper filter(target, Media::DVD_ANY);
  ContentCopy copy =
      MakeContentCopy(*working_copy_, {.mode = CopyMode::Plain, .split_large_vobs = false});
  if (!copy) Fail(RecorderState::Failed, Failure::General);
  const uint32_t blocks = Estimate(*copy, Media::DVD_ANY, ToHandle(target));
  // A size that cannot be told is no size.
  if (blocks == VORX_ESTIMATE_FAILED) {
    Fail(RecorderState::Failed, Failure::General, u"Failed to estimate the size of the disc");
  }
  return blocks;
}

uint32_t BurnAtOnceRecorder::EstimateFileSystemSize() {
  // The first result is kept, and 0 marks "not estimated yet". That is one reason why an estimate
  // of 0 is refused below. The estimate depends on medium_, so the first call must come after
  // RequestDisc.
  if (file_system_estimate_ != 0) return file_system_estimate_;
  ContentCopy copy = MakeContentCopy(
      *working_copy_, {.mode = CopyMode::FileSystemEstimate, .split_large_vobs = false});
  if (!copy) Fail(RecorderState::Failed, Failure::General);
  const uint32_t blocks = Estimate(*copy, medium_, ToHandle(&device_));
  if (blocks == VORX_ESTIMATE_FAILED || blocks == 0) {
    Fail(RecorderState::Failed, Failure::General,
         u"Failed to estimate the size of the file system");
  }
  return file_system_estimate_ = blocks;
}

// Leaves medium_ set. An image gets a file name instead of a disc, the general type DVD_ANY, and
// no drive lock.
void BurnAtOnceRecorder::RequestDisc(Media mask) {
  if (progress_) progress_->ShowPhaseText(BurnPhase::CheckingDiscs);
  if (is_image_recorder_) {
    ChooseImageFile();
    medium_ = Media::DVD_ANY;
    return;
  }
  const MCNLockHelper mcn(&driver_);
  if (!VorxWaitForDisc(ToHandle(&device_), ConvertMediumTypeToAPI(mask), kWaitBurnFlags, nullptr, 0,
                       nullptr)) {
    Fail(RecorderState::Aborted, Failure::Aborted, u"Requesting disc aborted by user");
  }
  // Locked only after the wait, because LockDrive also locks the medium, and until then the user
  // may have to change discs. The medium is read after the lock, so it is the one that will be
  // written.
  if (!LockDrive(true)) {
    Fail(RecorderState::DriveInUse, Failure::General, u"Drive is in use by another application",
         BurnPhase::DriveInUse);
  }
  medium_ = GetMediumInDrive(driver_);
}

// A finished image replaces the one of that name only at the end, so nothing is deleted here.
void BurnAtOnceRecorder::ChooseImageFile() {
  ImageOutput& output = GetVorxAPI().image_output();
  // An output that is already attached asks nothing. Otherwise the loop ends once initializing the
  // recorder has attached one.
  while (!output.IsAttached()) {
    const ImageNameAnswer answer = AskForImageName();
    if (answer.name.empty()) Fail(RecorderState::Aborted, Failure::Aborted, u"User abort");
    const std::u16string folder = GetParentPath(platform::AbsolutePath(answer.name));
    const uint64_t free = FreeBytesOf(folder);
    // Asks for one percent more than the estimate: 2000000 blocks need 2020000 free ones. If space
    // is short, the user is asked for another name.
    if (free != 0 && free / kBlockSize < total_estimate_ + total_estimate_ / 100) {
      GetVorxAPI().UserDialog(VORX_DIALOG_NO_SPACE_FOR_IMAGE);
      continue;
    }
    if (VorxInitImageRecorder(ToHandle(&device_), answer.name.c_str(), 0,
                              ConvertMediumTypeToAPI(Media::DVD_ANY)) != VORX_DEVICE_OK) {
      Fail(RecorderState::Failed, Failure::General, u"Failed to initialize image file");
    }
    image_path_ = answer.name;
    Log(FormatStringW(u"Writing image to folder %s (%I64i bytes free)", folder,
                      static_cast<int64_t>(free)));
  }
}

// Finds the blocks between which layer 0 may end. Every early return leaves window_first_ at 0,
// which SetLayerBreak reads as "no window", and the break settled.
void BurnAtOnceRecorder::ComputeLayerBreakWindow() {
  window_first_ = window_last_ = 0;
  layer_break_settled_ = true;
  if (!HasAny(medium_, kDoubleLayer) || total_estimate_ < kSmallestDoubleLayer) return;
  // Layer 0 must hold at least half of the content, here with half a percent added. An estimate of
  // 3000000 gives 3015000 / 2 = 1507500, rounded up to the ECC boundary 1507504.
  int64_t first = (total_estimate_ + total_estimate_ / 200) / 2;
  const int64_t last = driver_.GetProperty(DriveProperty::LastBlockOfLayer0);
  if (last == 0) return;
  // If half the content is more than layer 0 holds, both ends meet at its last block, and
  // SetLayerBreak then sets no break.
  first = first > last ? last : std::max<int64_t>(first, kSmallestDoubleLayer);
  window_first_ = static_cast<int64_t>(RoundUpToEccBlock(first));
  window_last_ = last;
  // SetLayerBreak settles this for a DVD+R DL. On other media it stays open until
  // CheckLayerBreakTrigger sees a write that reaches the end of the window.
  layer_break_settled_ = false;
  Log(FormatStringW(u"Frist possible LBA for Layerbreak: %I64d", window_first_));
  Log(FormatStringW(u"Last possible LBA for Layerbreak: %I64d", window_last_));
}

// The book type stays as the caller's flags want it until the release.
void BurnAtOnceRecorder::ApplyBookType() {
  int32_t abilities = kNoBookTypes;
  if (!options_.book_type ||
      driver_.QueryProperty(DriveProperty::BookTypeAbilities, &abilities) != DriveError::Ok ||
      abilities == kNoBookTypes)
    return;
  // Read before the new mode is set, since the old one could not be read afterwards.
  saved_book_type_ = driver_.GetProperty(DriveProperty::BookTypeMode);
  driver_.SetProperty(DriveProperty::BookTypeMode, *options_.book_type);
}

void BurnAtOnceRecorder::ChooseWriteSpeed() {
  if (is_image_recorder_) return;
  CRecArray recorders;
  recorders.Add(&device_);
  // The array holds just this device. A result of 0 leaves the requested speed and the drive as
  // they are.
  const int32_t common = GetCommonWriteSpeed(recorders, options_.speed);
  if (common == 0) return;
  const int32_t base_speed = driver_.GetProperty(DriveProperty::BaseSpeed);
  // A warning, not a failure. It is given only if a particular speed was asked for, and it must
  // come before options_.speed is overwritten, because it quotes both speeds.
  if (!IsFastestSpeed(options_.speed) && common < options_.speed) {
    ERRAdd(
        CTextError(LoadText(ApiText::SpeedLowered, FormatWriteSpeed(&driver_, common, base_speed),
                            FormatWriteSpeed(&driver_, options_.speed, base_speed)),
                   kRecorderSource, __LINE__, /*detail_only=*/false, device_.GetName(),
                   /*fatal=*/false, ErrorIcon::Exclamation));
  }
  options_.speed = common;
  if (progress_) progress_->SetSpeed(common, base_speed);
  driver_.SetProperty(DriveProperty::SelectedWriteSpeed, common);
}

// On DVD+R media, picks the title sets that go through the buffer folder and the space this needs.
// Other media leave the list empty and the threshold at 0.
void BurnAtOnceRecorder::ChooseBufferedTitleSets() {
  buffered_title_sets_.clear();
  buffer_threshold_ = 0;
  if (!HasAny(medium_, Media::DVD_P_R | Media::DVD_P_R9)) return;
  std::map<int32_t, uint64_t> totals;
  for (FileEntry* file : video_files_) {
    // Sums all files of a title set, not just its VOBs. Number 0 stands for the VIDEO_TS files and
    // for names without digits there, and is left out.
    if (const int32_t number = TitleSetNumberOf(file->GetName()); number > 0) {
      totals[number] += file->GetSize();
    }
  }
  if (totals.size() > kMostTitleSetsWritten) {
    std::vector<std::pair<int32_t, uint64_t>> by_size(totals.begin(), totals.end());
    // The smallest sets are buffered, to need little space. With nine title sets, 9 - 7 = 2 are
    // taken, and the threshold is the larger of those two, not their sum. Sets of equal size stay
    // in number order.
    std::ranges::stable_sort(by_size, {}, &std::pair<int32_t, uint64_t>::second);
    by_size.resize(totals.size() - kMostTitleSetsWritten);
    for (const auto& [number, size] : by_size) buffered_title_sets_.push_back(number);
    buffer_threshold_ = by_size.back().second;
  }
  FileEntry* menu = FindVideoFile(u"VIDEO_TS.VOB");
  if (fragment_reservation_ && menu && menu->GetSize() > buffer_threshold_) {
    buffer_threshold_ = menu->GetSize();
  }
}

void BurnAtOnceRecorder::EnsureBufferSpace(uint64_t required) {
  uint64_t free = FreeBytesOf(options_.buffer_folder);
  // Asks again until a folder has enough room, or until its free space cannot be told.
  while (free > 0 && free < required) {
    std::u16string answer(
        std::max<size_t>(options_.buffer_folder.size() + 1, kShortestFolderAnswer), u'\0');
    VORX_BACKUP_TARGET question{};
    question.current_path = options_.buffer_folder.c_str();
    question.free_bytes = static_cast<int64_t>(free);
    question.needed_bytes = static_cast<int64_t>(required);
    question.answer = answer.data();
    question.answer_size = static_cast<uint32_t>(answer.size());
    if (GetVorxAPI().UserDialog(VORX_DIALOG_BACKUP_TARGET, &question) == 0 || answer[0] == 0) {
      Fail(RecorderState::Aborted, Failure::Aborted, u"User abort");
    }
    // Assigned through c_str() so that the text ends at the first null. Assigning the string
    // itself would carry the unused rest of the buffer into the path.
    options_.buffer_folder = answer.c_str();
    free = FreeBytesOf(options_.buffer_folder);
  }
}

// On a DVD+R DL the drive is told where layer 0 ends; a window that allows no break gets none.
void BurnAtOnceRecorder::SetLayerBreak() {
  if (medium_ != Media::DVD_P_R9) return;
  // Settled even if no break is set below, so that CheckLayerBreakTrigger does not choose one
  // during the burn.
  layer_break_settled_ = true;
  if (window_first_ == 0) return;
  // Goes one percent past the start of the window, then to the last block of that ECC block, so
  // layer 1 begins on a boundary. From 1507504 this is 1507504 + 15075 = 1522579, which becomes
  // 1522591.
  const int64_t last_of_layer0 = (window_first_ + window_first_ / 100) | (kEccBlock - 1);
  if (last_of_layer0 >= window_last_) return;
  layer_break_ = last_of_layer0;
  driver_.SetProperty(DriveProperty::VideoLayerBreak, static_cast<int32_t>(layer_break_));
  layer_break_set_ = true;
  Log(FormatStringW(u"Layerbreak-point set at LBA: %I64d", layer_break_));
}

// An image has nothing to lock and gets false, which RequestDisc would take for a drive in use, so
// it returns before this call for images.
bool BurnAtOnceRecorder::LockDrive(bool on) {
  if (is_image_recorder_) return false;
  drive_locked_ = on;
  const DriveLockResult result = GetVorxAPI().GetDriveLocker().Lock(driver_, on);
  driver_.LockMedium(on);
  return result == DriveLockResult::Ok;
}

}  // namespace vorx::burn_at_once
