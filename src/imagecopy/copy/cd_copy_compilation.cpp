/*
 * Prepares the copy of an original disc in a source drive. GetGeneratorLibraryName() does the main
 * work: it checks the disc, locks the drive, then either hands over to a logical copy by files or
 * describes a copy by blocks for the copy engine. The found driver, the last disc information read
 * and the logical copy are shared state, and several answers change once the logical copy exists.
 * ReleaseSourceDrive() or the destructor lets the drive go.
 */
#include "imagecopy/copy/cd_copy_compilation.h"

#include <chrono>
#include <thread>

#include "contracts/module_names.h"
#include "core/api/vorx_api.h"
#include "core/devices/recorder_info.h"
#include "imagecopy/image/image_track_layout.h"
#include "support/errors/disc_copy_error.h"
#include "support/errors/error_list.h"
#include "support/errors/text_error.h"
#include "support/media_info.h"

namespace vorx {
namespace {

constexpr int32_t kReadinessQuestions = 300;
constexpr auto kReadinessPause = std::chrono::milliseconds(100);

// The prompts of the wait for the original.
constexpr std::u16string_view kInsertOriginal = u"Insert the original disc.";
constexpr std::u16string_view kBlankOrInvalid = u"Disc blank or invalid. Need valid original disc.";
constexpr std::u16string_view kBlank = u"Disc is blank. Insert valid original disc.";

constexpr DISC_MEDIA_TYPE kCdWithPressed = DISC_MEDIA_TYPE::CD | DISC_MEDIA_TYPE::CDROM;
constexpr DISC_MEDIA_TYPE kDvdWithPressed = DISC_MEDIA_TYPE::DVD_ANY | DISC_MEDIA_TYPE::DVD_ROM;
// DVD-R/RW and DVD+R/RW, whose sessions a copy keeps within their own family.
constexpr DISC_MEDIA_TYPE kSessionDvds = DISC_MEDIA_TYPE::DVD_M | DISC_MEDIA_TYPE::DVD_P;
constexpr DISC_MEDIA_TYPE kPlusFamily = DISC_MEDIA_TYPE::DVD_P | DISC_MEDIA_TYPE::DVD_P_R9;
// Media on which tracks lie where they were written, whatever is between them.
constexpr DISC_MEDIA_TYPE kPlacedTracks = DISC_MEDIA_TYPE::BD_ANY_R | DISC_MEDIA_TYPE::DVD_M;

// These answers end the polling in AskReady() at once; other errors are asked about again.
bool IsNotReady(DriveError answer) {
  return answer == DriveError::NoMedium || answer == DriveError::NoMediumTrayClosed ||
         answer == DriveError::NoMediumTrayOpen || answer == DriveError::DriveInUse;
}

// The question leaves no entry in the error list.
DriveError AskReady(CDRDriver& driver) {
  const ScopedErrorRollback quiet;
  DriveError answer = driver.TestUnitReady();
  // The first question was asked above, so counting starts at 1: 300 questions have 299 pauses of
  // 100 ms between them, just under 30 seconds plus the time of the questions themselves.
  for (int32_t asked = 1;
       answer != DriveError::Ok && !IsNotReady(answer) && asked < kReadinessQuestions; ++asked) {
    std::this_thread::sleep_for(kReadinessPause);
    answer = driver.TestUnitReady();
  }
  return answer;
}

}  // namespace

CopySettings LoadCopySettings() { return GetVorxAPI().settings().copy; }

CCDCopyCompilation::CCDCopyCompilation(int32_t wrong_disc_text)
    : wrong_disc_text_(wrong_disc_text) {}

// The logical copy was built on the source driver, so it goes first. The medium is released before
// the drive lock, and errors from that leave no entry. After ReleaseSourceDrive() the lock is
// already gone and its reset does nothing.
CCDCopyCompilation::~CCDCopyCompilation() {
  logical_.reset();
  source_disc_.reset();
  if (source_driver_) {
    const ScopedErrorRollback quiet;
    source_driver_->LockMedium(false);
  }
  source_lock_.reset();
}

// Reads the disc afresh and leaves source_disc_ alone; null until a source driver has been found.
std::unique_ptr<CTrackInfo> CCDCopyCompilation::CreateTrackInfo(bool with_lead_in) {
  return source_driver_ ? source_driver_->GetDiscInfo(with_lead_in) : nullptr;
}

int32_t CCDCopyCompilation::GetNumberOfSessions() {
  return source_disc_ ? source_disc_->GetSessionCount() : 1;
}

DISC_TOC_TYPE CCDCopyCompilation::GetSessionDiscType(int32_t session) {
  if (!source_disc_) return DISC_TOC_TYPE::CdRom;
  if (session >= 0 && session < source_disc_->GetSessionCount()) {
    return source_disc_->GetSessionDiscType(session);
  }
  for (int32_t i = 0; i < source_disc_->GetTrackCount(); ++i) {
    if (source_disc_->GetTrackSession(i) == session + 1 &&
        GetTrackModeDataKind(source_disc_->GetTrackMode(i)) == TrackDataKind::Mode2) {
      return DISC_TOC_TYPE::CdRomXa;
    }
  }
  return DISC_TOC_TYPE::CdRom;
}

// The mask only grows. A single DVD type brings in all of DVD_ANY and the pressed DVD, a CD type
// the pressed CD, and a BD type all of BD_ANY; a family that is absent from the mask is not added.
DISC_MEDIA_TYPE CCDCopyCompilation::ExpandMediumMaskForWait(DISC_MEDIA_TYPE mask) {
  if (HasAny(mask, DISC_MEDIA_TYPE::DVD_ANY)) {
    mask |= kDvdWithPressed;
    if (HasAny(mask, DISC_MEDIA_TYPE::CD)) mask |= kCdWithPressed;
  } else if (HasAny(mask, DISC_MEDIA_TYPE::CD)) {
    mask |= kCdWithPressed;
  }
  if (HasAny(mask, DISC_MEDIA_TYPE::BD)) mask |= DISC_MEDIA_TYPE::BD_ANY;
  return mask;
}

// Speeds below 1 mean no limit: 0 and -1 both become kUnlimitedReadSpeed, as does anything at or
// above that value.
int32_t CCDCopyCompilation::SourceReadSpeed(int32_t read_speed) {
  return read_speed >= 1 && read_speed < kUnlimitedReadSpeed ? read_speed : kUnlimitedReadSpeed;
}

// Missing disc information counts as usable, so callers must still test source_disc_ before they
// use it.
bool CCDCopyCompilation::IsSourceDiscUsable() const {
  if (!source_disc_) return true;
  if (source_disc_->GetDiscStatus() == DiscStatus::Empty) return false;
  const DISC_MEDIA_TYPE family =
      ExpandMediumMaskForWait(GetCompilationMediumType(source_disc_->GetMediumType()));
  // Both sides are widened, so a pressed DVD passes as the original when the mask names just one
  // recordable DVD type.
  if (!HasAny(family, ExpandMediumMaskForWait(GetMediumTypeMask()))) return false;
  return source_disc_->GetTrackCount() > 0;
}

// source_disc_ is replaced even when the disc is refused. The read retries are set only for an
// accepted disc, and a drive that rejects the setting does not turn the disc away.
bool CCDCopyCompilation::AcceptDiscInDrive() {
  source_disc_ = source_driver_->GetDiscInfo(true);
  if (!IsSourceDiscUsable()) return false;
  const ScopedErrorRollback quiet;
  source_driver_->SetProperty(DriveProperty::ReadRetries, 0);
  return true;
}

// A driver once found is kept; while there is none, each call looks again.
void CCDCopyCompilation::FindSourceDriver() {
  if (source_driver_) return;
  source_device_ = GetSourceDevice();
  source_driver_ = source_device_ ? source_device_->GetDriver() : nullptr;
}

// Unlike WaitForSourceDisc(), this neither prompts nor ejects: any obstacle gives no value. It
// also replaces source_disc_.
std::optional<int64_t> CCDCopyCompilation::GetTotalBlocks() {
  FindSourceDriver();
  if (!source_driver_ || AskReady(*source_driver_) != DriveError::Ok) return std::nullopt;
  source_disc_ = source_driver_->GetDiscInfo(true);
  if (!source_disc_ || !IsSourceDiscUsable()) return std::nullopt;
  const std::optional<ImageContents> layout = LayoutOfDisc(*source_disc_);
  if (!layout) return std::nullopt;
  return GetImageTotalBlocks(*layout);
}

// Nobody changes the disc in the source drive while a burn runs: a wait for another disc ends with
// the prompt that it would show.
bool CCDCopyCompilation::WaitForSourceDisc(CProgress* progress) {
  FindSourceDriver();
  if (!source_driver_) return false;
  bool refused = false;
  const DriveError answer = AskReady(*source_driver_);
  // A drive in use is not ejected and gets no prompt; the progress phase alone tells the reason.
  if (answer == DriveError::DriveInUse) {
    if (progress) progress->SetPhase(BurnPhase::DriveInUse);
    return false;
  }
  if (answer == DriveError::Ok) {
    if (AcceptDiscInDrive()) return true;
    const ScopedErrorRollback quiet;
    source_driver_->Eject(/*immediate=*/false);
    refused = true;
  } else if (answer != DriveError::NoMediumTrayOpen) {
    const ScopedErrorRollback quiet;
    source_driver_->Eject(/*immediate=*/false);
  }
  const std::u16string_view prompt = !refused                ? kInsertOriginal
                                     : wrong_disc_text_ != 0 ? kBlankOrInvalid
                                                             : kBlank;
  // Added outside the quiet scopes above, which would otherwise roll it back together with the
  // errors of the eject.
  AddVisibleError(prompt);
  return false;
}

// This and the next methods answer for the logical copy if there is one, otherwise with the
// defaults of a copy by blocks. The answers can therefore change during GetGeneratorLibraryName().
bool CCDCopyCompilation::IsIncrementalWrite() {
  return logical_ ? logical_->IsIncrementalWrite() : true;
}

std::optional<CWriteProposal> CCDCopyCompilation::GetWriteProposal() {
  return logical_ ? logical_->GetWriteProposal() : std::nullopt;
}

DiscCheckMode CCDCopyCompilation::GetDiscCheckMode() {
  return logical_ ? logical_->GetDiscCheckMode() : DiscCheckMode::ByTransfer;
}

bool CCDCopyCompilation::CheckRecorderDiscs(RecorderDrivers recorders, CProgress* progress) {
  return logical_ ? logical_->CheckRecorderDiscs(recorders, progress)
                  : CCompilation::CheckRecorderDiscs(recorders, progress);
}

void CCDCopyCompilation::SetAttachedValue(uint32_t value) {
  if (logical_) logical_->SetAttachedValue(value);
}

// Tracks of a BD-R that share sessions lie where they were written, which only a copy by the
// files rebuilds.
bool CCDCopyCompilation::AsksForLogicalCopy() const {
  const int32_t tracks = source_disc_->GetTrackCount();
  // On a BD-R, 3 tracks in 1 session ask for a copy by files, while 2 tracks in 2 sessions do not,
  // unless the disc information itself demands it.
  return source_disc_->NeedsLogicalCopy() ||
         (HasAny(source_disc_->GetMediumType(), DISC_MEDIA_TYPE::BD_ANY_R) &&
          tracks > source_disc_->GetSessionCount() && tracks > 1);
}

std::u16string CCDCopyCompilation::PrepareLogicalCopy(const CTransferSettings* settings,
                                                      CProgress* progress) {
  logical_ = std::make_unique<CLogicalCopyCompilation>(*source_driver_);
  logical_->SetMediumTypeMask(GetMediumTypeMask());
  std::u16string generator;
  {
    // A disc that cannot be copied by its files is copied by its blocks, without a fault.
    const ScopedErrorRollback quiet;
    generator = logical_->GetGeneratorLibraryName(settings, progress);
  }
  // Without a generator the logical copy must go, because its mere presence redirects the methods
  // above; the caller then carries on with the copy by blocks.
  if (generator.empty()) logical_.reset();
  return generator;
}

// Needs source_disc_. It may change both the medium mask and the write mode of the burn, so it has
// to run before these are passed to description_.
void CCDCopyCompilation::RestrictToOwnFamily() {
  const DISC_MEDIA_TYPE medium = source_disc_->GetMediumType();
  const int32_t sessions = source_disc_->GetSessionCount();
  const int32_t tracks = source_disc_->GetTrackCount();
  if (HasAny(medium, kSessionDvds) && sessions > 1) {
    SetMediumTypeMask(HasAny(medium, DISC_MEDIA_TYPE::DVD_M) ? DISC_MEDIA_TYPE::DVD_M
                                                             : kPlusFamily);
  }
  BurnSettings& settings = GetBurnSettings();
  // A DVD_M disc with 3 tracks in 1 session switches to track at once, unless its track
  // information can be compressed. A BD-R whose tracks outnumber its sessions comes here only
  // after the copy by files gave no generator.
  if (settings.write_mode != WriteMode::TrackAtOnce && tracks > sessions &&
      HasAny(medium, kPlacedTracks) && !TrackInfoCanBeCompressed(*source_disc_)) {
    settings.write_mode = WriteMode::TrackAtOnce;
  }
}

std::u16string CCDCopyCompilation::GetGeneratorLibraryName(const CTransferSettings* transfer,
                                                           CProgress* progress) {
  if (!WaitForSourceDisc(progress)) {
    // A refused disc is a failure, not the user's abort.
    if (progress && IsAbortRequested()) progress->SetPhase(BurnPhase::ImageCreationAborted);
    return {};
  }
  // Locked only after the wait, which may have to eject the disc. The lock is a member so that it
  // outlasts this call.
  source_lock_ =
      std::make_unique<DrvLockHelper>(source_driver_, DriveLockOptions{.lock_medium = true});
  CRecorderInfo* recorder = GetVorxAPI().GetActiveBurnRecorder();
  source_is_recorder_ = recorder && recorder->GetDriver() == source_driver_;
  {
    const ScopedErrorRollback quiet;
    source_driver_->SetReadSpeed(SourceReadSpeed(copy_settings_.read_speed));
  }
  if (source_disc_) {
    // Tested before the kind of copy is chosen, so protection stops a copy by files as well as one
    // by blocks.
    if (source_disc_->GetProtectionSystem() != 0) {
      ERRAdd(CDiscCopyError(u"CDCopy", __LINE__, cd_copy_code::kCopyProtected));
      return {};
    }
    if (AsksForLogicalCopy()) {
      if (std::u16string generator = PrepareLogicalCopy(transfer, progress); !generator.empty())
        return generator;
    }
    RestrictToOwnFamily();
  }
  // Read after RestrictToOwnFamily(), so the description carries the write mode and mask it may
  // have changed.
  BurnSettings& settings = GetBurnSettings();
  description_.SetWriteMode(static_cast<int32_t>(settings.write_mode));
  description_.SetCloseDisc(settings.close_disc);
  description_.SetReadOptions(read_options_);
  description_.SetSecondEngineRecord(engine_record_);
  description_.SetMediumTypeMask(GetMediumTypeMask());
  return std::u16string(kCopyEngineModule);
}

// Does nothing when the drive was not locked or has already been released, so it can be called
// repeatedly.
void CCDCopyCompilation::ReleaseSourceDrive() {
  if (!source_lock_) return;
  const ScopedErrorRollback quiet;
  // Must be set before the unlock that it acts on; it is cleared again below so that later unlocks
  // do not eject.
  if (eject_source_) source_driver_->SetProperty(DriveProperty::EjectOnUnlock, 1);
  source_lock_->Unlock();
  source_lock_.reset();
  source_driver_->LockMedium(false);
  if (eject_source_) source_driver_->SetProperty(DriveProperty::EjectOnUnlock, 0);
  source_driver_->SetProperty(DriveProperty::ReadRetries, 0);
}

// The nonzero text number makes a refused disc prompt with kBlankOrInvalid rather than kBlank. The
// copy settings are loaded here, once, and supply the read speed later.
CAPICDCopyCompilation::CAPICDCopyCompilation(CRecorderInfo* source_device, CProgress* progress)
    : CCDCopyCompilation(/*wrong_disc_text=*/1),
      source_device_(source_device),
      progress_(progress) {
  SetCopySettings(LoadCopySettings());
}

}  // namespace vorx
