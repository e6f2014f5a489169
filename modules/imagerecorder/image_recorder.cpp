/*
 * Plays a disc recorder whose disc is an image file. A burn runs from BeginSession() through
 * BeginTrack(), WriteSectors() and EndTrack() to EndSession(), or ends in AbortSession();
 * WriteSectors() also serves recording block by block. session_ says which of these is under way,
 * and next_block_ where a burn's next block belongs. Data goes to Output(), and EndImage() gives
 * the result its final place. The entry points that touch this state take mutex_, and the helpers
 * they call rely on it being held.
 */
#include "modules/imagerecorder/image_recorder.h"

#include <algorithm>

#include "contracts/compilation/image_formats.h"
#include "contracts/compilation/transfer_item.h"
#include "platform/file_system.h"
#include "platform/format.h"
#include "platform/system_error.h"
#include "support/errors/text_error.h"
#include "support/media_info.h"

namespace vorx::imagerecorder {
namespace {

constexpr uint32_t kBlockSize = 2048;
constexpr int32_t kEmptyDisc = disc_flag::kEmpty | disc_flag::kWritable;

// Describes a blank, writable disc without tracks. GetDiscInfo() returns it whatever the image
// holds, so callers see a fresh disc each time.
class EmptyDisc final : public CTrackInfo {
 public:
  explicit EmptyDisc(DISC_MEDIA_TYPE medium) : medium_(medium) {}

  DISC_MEDIA_TYPE GetMediumType() const override { return medium_; }
  int32_t GetDiscFlags() const override { return kEmptyDisc; }
  int32_t GetTrackCount() const override { return 0; }
  int32_t GetFirstTrackNumber() const override { return 0; }
  int32_t GetLastTrackNumber() const override { return 0; }
  int32_t GetTrackNumber(int32_t) const override { return 0; }
  int32_t GetTrackStart(int32_t) const override { return 0; }
  int32_t GetTrackLength(int32_t) const override { return 0; }
  void SetTrackLength(int32_t, int32_t) override {}
  TRACKMODE GetTrackMode(int32_t) const override { return TRM_ILLEGAL_MODE; }
  uint8_t GetTrackControl(int32_t) const override { return 0; }
  uint8_t GetTrackInfoFlags(int32_t) const override { return 0; }

 private:
  DISC_MEDIA_TYPE medium_;
};

// A medium of unknown size counts as 0 blocks, so a write of one block or more fails with
// DiscFull.
uint32_t CapacityOf(DISC_MEDIA_TYPE medium) { return GetNum2kBlocksOfMedium(medium).value_or(0); }

// The largest of the allowed media, so that an image fits whenever one of them could take it.
DISC_MEDIA_TYPE ChooseMedium(DISC_MEDIA_TYPE filter) {
  using enum DISC_MEDIA_TYPE;
  const DISC_MEDIA_TYPE allowed = HasAny(filter, RECORDABLE) ? filter & RECORDABLE : CD;
  DISC_MEDIA_TYPE largest = GetActualMediumType(allowed);
  // From the top, because DVD+R DL, unlike DVD-R DL, can stay open with any file system.
  for (uint32_t bit = 1u << 31; bit != 0; bit >>= 1) {
    const auto medium = static_cast<DISC_MEDIA_TYPE>(bit);
    if (HasAny(allowed, medium) && CapacityOf(medium) > CapacityOf(largest)) largest = medium;
  }
  return largest;
}

int32_t BaseSpeedOf(DISC_MEDIA_TYPE medium) {
  constexpr int32_t kCd = 153600;
  constexpr int32_t kDvd = 1418240;
  constexpr int32_t kBluRay = 4602880;
  if (HasAny(medium, DISC_MEDIA_TYPE::CD)) return kCd;
  return HasAny(medium, DISC_MEDIA_TYPE::DVD_ANY) ? kDvd : kBluRay;
}

// An ISO image is the user data of one track and nothing else.
bool FitsIsoImage(const SessionPlan& plan) {
  // A pause from the host would put its blocks ahead of the user data, and another block size
  // would break the rule that block n lies at byte n * 2048.
  return plan.tracks.size() == 1 && GetTrackModeBlockSize(plan.tracks[0].mode) == kBlockSize &&
         !plan.tracks[0].pause_from_host;
}

// Such a file holds no image; it was made for the one that was given up. A link is left alone.
bool IsEmptyFile(std::u16string_view name) {
  platform::FileFacts facts;
  return platform::QueryFile(name, &facts) == platform::kSuccess && facts.is_regular() &&
         !facts.is_link && facts.size == 0;
}

}  // namespace

DriveError ImageRecorder::GetLastError() {
  const std::lock_guard lock(mutex_);
  return last_error_;
}

DriveError ImageRecorder::QueryProperty(DriveProperty property, int32_t* value) {
  const std::lock_guard lock(mutex_);
  const std::optional<int32_t> known = GetValue(property);
  // A null value is allowed: the result then only tells whether the property is known.
  if (known && value) *value = *known;
  return known ? DriveError::Ok : DriveError::UnknownProperty;
}

DriveError ImageRecorder::SetProperty(DriveProperty property, int32_t value) {
  const std::lock_guard lock(mutex_);
  const auto found = settable_.find(property);
  // Only properties already in settable_ can be set. Those that GetValue() works out are refused
  // here, though QueryProperty() answers them.
  if (found == settable_.end()) return DriveError::UnknownProperty;
  found->second = value;
  // The lock is taken when a burn begins and given back when it ends.
  if (property == DriveProperty::BurnLock) image_ended_in_burn_ = false;
  return DriveError::Ok;
}

DriveError ImageRecorder::GetPropertyPtr(DriveProperty property, void** value) {
  const std::lock_guard lock(mutex_);
  switch (property) {
    case DriveProperty::OutputFile:
    case DriveProperty::HasOutputFile: *value = file_; return DriveError::Ok;
    case DriveProperty::Progress: *value = progress_; return DriveError::Ok;
    default: return DriveError::UnknownProperty;
  }
}

DriveError ImageRecorder::SetPropertyPtr(DriveProperty property, void* value) {
  const std::lock_guard lock(mutex_);
  switch (property) {
    case DriveProperty::OutputFile:
      file_ = static_cast<PFile*>(value);
      // A new file ends whatever was under way: an uncommitted draft is deleted, and the next
      // session cannot continue the image of the former file.
      draft_.reset();
      engine_image_.reset();
      image_ended_in_burn_ = false;
      session_ = Session::None;
      return DriveError::Ok;
    case DriveProperty::Progress: progress_ = value; return DriveError::Ok;
    // What block recording wrote is in the file already: there is no cache to empty.
    case DriveProperty::VirtualSessionStart:
      return session_ == Session::Recording ? DriveError::Ok : DriveError::UnknownProperty;
    default: return DriveError::UnknownProperty;
  }
}

std::optional<std::string> ImageRecorder::GetText(DriveProperty property) {
  if (property == DriveProperty::ProductName || property == DriveProperty::DisplayName) {
    return "Image Recorder";
  }
  if (property == DriveProperty::DeviceBus) return "Virtual Device";
  return std::nullopt;
}

DriveError ImageRecorder::LockMedium(bool prevent_removal) {
  return SetProperty(DriveProperty::TrayLocked, prevent_removal);
}

DriveError ImageRecorder::GetMediumTypes(MediumTypes& types) {
  const std::lock_guard lock(mutex_);
  types = {.writable = DISC_MEDIA_TYPE::RECORDABLE, .in_drive = GetMedium()};
  return DriveError::Ok;
}

DriveError ImageRecorder::GetCapacity(DiscCapacity& capacity) {
  const std::lock_guard lock(mutex_);
  capacity.usable = capacity.total = static_cast<int32_t>(CapacityOf(GetMedium()));
  return DriveError::Ok;
}

DriveError ImageRecorder::GetNextWritableAddress(TRACKMODE, AddressMethod, int32_t& block) {
  block = 0;
  return DriveError::Ok;
}

DriveError ImageRecorder::ReadDiscStatus(int32_t& used_blocks) {
  used_blocks = 0;
  return DriveError::Ok;
}

std::unique_ptr<CTrackInfo> ImageRecorder::GetDiscInfo(bool) {
  const std::lock_guard lock(mutex_);
  return std::make_unique<EmptyDisc>(GetMedium());
}

DriveError ImageRecorder::ReadSectors(void* buffer, int32_t block, uint32_t count) {
  const std::lock_guard lock(mutex_);
  if (!file_ || session_ != Session::None) return Failed(DriveError::NoMedium);
  // Only an ISO image holds the blocks of a disc one after the other.
  if (engine_image_) return Failed(DriveError::ImageFormatNotSupported);
  // After a finished image next_block_ is its length in blocks, and after one given up it is 0.
  // The sum is made in 64 bits so that it cannot wrap.
  if (block < 0 || int64_t{block} + count > next_block_)
    return Failed(DriveError::AddressOutOfRange);
  uint32_t read = 0;
  const bool ok = file_->Seek(SeekOrigin::Start, int64_t{block} * kBlockSize) == kFileOk &&
                  file_->Read(buffer, count * kBlockSize, &read) == kFileOk &&
                  read == count * kBlockSize;
  return ok ? DriveError::Ok : Failed(DriveError::ImageFileError);
}

// Checks the plan against the format that the file's name asks for, then lays it out and opens the
// image. A simulated plan is checked too, and without a file it has to fit an ISO image.
DriveError ImageRecorder::BeginSession(const SessionPlan& plan) {
  const std::lock_guard lock(mutex_);
  next_block_ = 0;
  block_size_ = kBlockSize;
  // A later session of the same burn goes behind the sessions that the image already holds.
  bool continues = false;
  if (file_ && IsEngineImageName(file_->GetFileName())) {
    if (!EngineImageWriter::CanDescribe(plan)) return Failed(DriveError::ImageFormatNotSupported);
    // Continuing needs the layout of an image that was finished in the same burn. Otherwise the
    // layout starts over with this plan as the first session.
    continues = image_ended_in_burn_ && engine_image_ && !plan.simulate;
    if (continues) {
      // Appended before the copy in ContinueImage(), because EarlierDataSize() counts what lies
      // before the last session.
      engine_image_->AppendSession(plan);
    } else {
      const auto layer_break = static_cast<uint32_t>(settable_.at(DriveProperty::LayerBreak));
      engine_image_.emplace(plan, GetMedium(), layer_break);
    }
  } else {
    engine_image_.reset();
    if (!FitsIsoImage(plan)) return Failed(DriveError::ImageFormatNotSupported);
  }
  if (plan.simulate) {
    session_ = Session::Simulating;
    return DriveError::Ok;
  }
  if (!file_) return Failed(DriveError::ImageFileError);
  if (!engine_image_ && !IsIsoImageName(file_->GetFileName())) {
    return Failed(DriveError::ImageFormatNotSupported);
  }
  session_ = Session::Writing;
  return continues ? ContinueImage() : BeginImage();
}

// The image is written anew, beside the one that holds the sessions before, which go first.
DriveError ImageRecorder::ContinueImage() {
  // The old image has to stay readable while the new one is written, which works only with a draft
  // beside it.
  if (!ImageDraft::IsWrittenAside(file_->GetFileName())) {
    return Failed(DriveError::ImageFormatNotSupported);
  }
  FileError error = kFileOk;
  draft_ = ImageDraft::Begin(file_->GetFileName(), &error);
  return ReportFileResult(error ? error : CopyEarlierSessions());
}

FileError ImageRecorder::CopyEarlierSessions() {
  constexpr uint64_t kPiece = 1 << 20;
  std::vector<uint8_t> buffer(kPiece);
  if (const FileError error = file_->Seek(SeekOrigin::Start, 0)) return error;
  // Copies the track data only. The old description behind it is left out, because EndImage()
  // writes a new one for all sessions. With 2.5 MiB the pieces are 1, 1 and 0.5 MiB, and the draft
  // then stands where the new tracks go.
  for (uint64_t left = engine_image_->EarlierDataSize(); left > 0;) {
    const auto count = static_cast<uint32_t>(std::min(left, kPiece));
    if (!file_->ReadExactly(buffer.data(), count)) return platform::kErrorReadFault;
    if (!draft_->file().WriteAll(buffer.data(), count)) return platform::kErrorWriteFault;
    left -= count;
  }
  return kFileOk;
}

// Starts an empty image: a draft where the target can be replaced, otherwise the file itself, cut
// to nothing.
DriveError ImageRecorder::BeginImage() {
  if (ImageDraft::IsWrittenAside(file_->GetFileName())) {
    FileError error = kFileOk;
    draft_ = ImageDraft::Begin(file_->GetFileName(), &error);
    return ReportFileResult(error);
  }
  // Emptied first: were the process to die, an old tail would pass for the rest of the new image.
  const FileError error = file_->Seek(SeekOrigin::Start, 0);
  return ReportFileResult(error ? error : file_->SetEnd());
}

// The attached file is closed before it is replaced, which Windows asks for; it opens again when
// it is read.
FileError ImageRecorder::EndImage() {
  // Each step runs only if the one before it went well. A description has to follow the last block
  // directly, SetEnd() drops whatever lies behind it, and the draft takes its place only after
  // both are done.
  FileError error = engine_image_ ? WriteDescription() : kFileOk;
  if (!error) error = Output().SetEnd();
  if (!error) error = file_->Close();
  if (!error && draft_) error = draft_->Commit();
  // After an error the draft is kept, for GiveUpImage() to remove.
  if (!error) draft_.reset();
  return error;
}

FileError ImageRecorder::WriteDescription() {
  const std::vector<uint8_t> description = engine_image_->Describe();
  uint32_t written = 0;
  const FileError error =
      Output().Write(description.data(), static_cast<uint32_t>(description.size()), &written);
  return !error && written < description.size() ? platform::kErrorWriteFault : error;
}

// Turns a file error into ImageFileError and shows it with the name of the attached file, even
// when the draft was the one that failed. No error passes through as Ok, so callers can return the
// result directly.
DriveError ImageRecorder::ReportFileResult(FileError error) {
  if (!error) return DriveError::Ok;
  AddVisibleError(FormatStringW(u"%s: %s", file_->GetFileName(), platform::SystemErrorText(error)));
  return Failed(DriveError::ImageFileError);
}

DriveError ImageRecorder::BeginTrack(size_t index, int32_t& first_block) {
  const std::lock_guard lock(mutex_);
  first_block = 0;
  if (!engine_image_) return DriveError::Ok;
  if (index >= engine_image_->TrackCount()) return Failed(DriveError::InvalidParameter);
  first_block = engine_image_->TrackStart(index);
  block_size_ = engine_image_->BlockSize(index);
  // The caller learns where the track starts, but writing begins with the pause if the host sends
  // it. For a track at 1150 with 500 blocks and a host pause of 150, first_block is 1150,
  // next_block_ 1000 and track_end_ 1650.
  next_block_ = engine_image_->FirstWrittenBlock(index);
  track_end_ = first_block + engine_image_->TrackBlocks(index);
  return DriveError::Ok;
}

// The description gives each track the size of its plan: a short one is filled with zeros.
DriveError ImageRecorder::EndTrack() {
  const std::lock_guard lock(mutex_);
  if (!engine_image_ || session_ != Session::Writing) return DriveError::Ok;
  const std::vector<uint8_t> zeros(block_size_);
  // With track_end_ 1650 and writing stopped at 1600, 50 blocks are filled. Without them the next
  // track would begin before its offset in the description.
  for (; next_block_ < track_end_; ++next_block_) {
    if (!Output().WriteAll(zeros.data(), block_size_)) {
      return ReportFileResult(platform::kErrorWriteFault);
    }
  }
  return DriveError::Ok;
}

DriveError ImageRecorder::WriteSectors(const void* data, int32_t block, uint32_t count) {
  const std::lock_guard lock(mutex_);
  if (session_ == Session::Recording) return WriteAt(data, block, count);
  // A burn is strictly sequential: a gap or a repeat is refused.
  if (session_ == Session::None || block != next_block_) {
    return Failed(DriveError::InvalidWriteAddress);
  }
  // Counted in disc addresses, so pauses made by the drive and the gaps between sessions use up
  // capacity although the file does not hold them.
  if (next_block_ + count > CapacityOf(GetMedium())) return Failed(DriveError::DiscFull);
  // A block too many would push the later tracks off their described offsets.
  if (engine_image_ && next_block_ + count > track_end_) {
    return Failed(DriveError::InvalidWriteAddress);
  }
  // Moved on before the write, so a simulation goes through the same checks as a burn.
  next_block_ += count;
  if (session_ == Session::Simulating) return DriveError::Ok;
  uint32_t written = 0;
  const FileError error = Output().Write(data, count * block_size_, &written);
  const bool is_short = !error && written < count * block_size_;
  return ReportFileResult(is_short ? platform::kErrorWriteFault : error);
}

DriveError ImageRecorder::EndSession() {
  const std::lock_guard lock(mutex_);
  if (session_ == Session::Writing) {
    // On an error session_ stays Writing, so that AbortSession() still finds an image to give up.
    if (const FileError error = EndImage()) return ReportFileResult(error);
    image_ended_in_burn_ = engine_image_.has_value();
  }
  session_ = Session::None;
  return DriveError::Ok;
}

void ImageRecorder::AbortSession() {
  const std::lock_guard lock(mutex_);
  GiveUpImage();
}

// Undoes an image in progress and resets the state. With a draft, dropping it is enough, and the
// file at the target is deleted only if it is empty. Without one the file itself was written, so
// it is emptied and deleted. If neither applies, as in a simulation, no file is touched.
void ImageRecorder::GiveUpImage() {
  if (draft_) {
    draft_.reset();
    if (IsEmptyFile(file_->GetFileName())) file_->Delete();
  } else if (session_ == Session::Writing || session_ == Session::Recording) {
    if (file_->Seek(SeekOrigin::Start, 0) == kFileOk) file_->SetEnd();
    file_->Delete();
  }
  session_ = Session::None;
  next_block_ = 0;
}

DISC_MEDIA_TYPE ImageRecorder::GetMedium() const {
  // Worked out from MediumFilter at each call, so a change of the filter takes effect at once.
  return ChooseMedium(static_cast<DISC_MEDIA_TYPE>(settable_.at(DriveProperty::MediumFilter)));
}

std::optional<int32_t> ImageRecorder::GetValue(DriveProperty property) const {
  using enum DriveProperty;
  if (const auto found = settable_.find(property); found != settable_.end()) return found->second;
  switch (property) {
    case IsImageRecorder:
    case CanWrite:
    case CanSimulate:
    case KeepsDiscAfterSimulation:
    case CanLoad:
    case CanLayerJump: return 1;
    case Host: return -1;
    case Target: return 0;
    case OutputFile: return file_ == nullptr;
    case DaoAbilities:
      return dao_ability::kCueSheet | dao_ability::kAppend | dao_ability::kLeaveOpen;
    case TaoAbilities: return tao_ability::kSupported;
    // An image of the engine's own format keeps the packs.
    case CdTextWriting: return cd_text_ability::kCueSheet;
    case DiscFlags: return kEmptyDisc;
    case LeadInReserve: return kStandardPauseBlocks;
    case FreeBlocks: return CapacityOf(GetMedium());
    case BaseSpeed: return BaseSpeedOf(GetMedium());
    case WriteSpeed:
    case BestWriteSpeed: return kMaxSpeed;
    default: return std::nullopt;
  }
}

}  // namespace vorx::imagerecorder

extern "C" vorx::CDRDriver* CDRConnectDrive(const vorx::DriveConnection&, uint32_t version) {
  // Only a caller built for this driver version gets an object. It is made with new and handed
  // over, and nothing here keeps track of it.
  if (version != vorx::kDriverVersion) return nullptr;
  return new vorx::imagerecorder::ImageRecorder;
}
