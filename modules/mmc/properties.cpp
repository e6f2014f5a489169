// The driver's numbered properties. Those of vendors' special modes are unknown to it.
#include "modules/mmc/medium/speeds.h"
#include "modules/mmc/mmc_driver.h"
#include "modules/mmc/recording/cd_layout.h"
#include "platform/optical_drives.h"

namespace vorx::mmc {
namespace {

using enum DriveProperty;
using Media = DISC_MEDIA_TYPE;

constexpr int32_t kPlainUnderrunProtection = 1;
constexpr int32_t kOverburnsWhereDriveAllows = 15;
constexpr int32_t kFirstPauseBlocks = 150;
constexpr int32_t kRawBesidesCueSheet = 2;  // of the answers to UltraRaw96
constexpr int32_t kBookTypeAsItIs = 255;

std::string BusName(InterfaceKind bus) {
  switch (bus) {
    case InterfaceKind::Scsi: return "SCSI";
    case InterfaceKind::Ide: return "ATAPI";
    case InterfaceKind::Usb: return "USB";
    case InterfaceKind::FireWire: return "1394";
    default: return "";
  }
}

// For the list 7200, 4800, 2400, a speed of 4800 gives 2400, 5000 gives 4800, and 2400 gives 0, as
// nothing is slower.
int32_t NextBelow(const std::vector<int32_t>& fastest_first, int32_t speed) {
  const auto next =
      std::ranges::find_if(fastest_first, [=](int32_t entry) { return entry < speed; });
  return next != fastest_first.end() ? *next : 0;
}

// Track-at-once takes audio and the data modes whose error correction the drive makes. At once a
// DVD takes plain blocks, and a CD audio, mode 1, mode 2 of 2336 or 2352 bytes and form 1 of
// bare user data, after a cue sheet or made raw by the driver.
// Track-at-once writes the pause of 150 blocks in front of every track.
std::optional<int32_t> TrackModeProperty(DriveProperty property, int32_t given) {
  // Compared as unsigned, so a negative number becomes a huge one and ends as TRM_ILLEGAL_MODE: -1
  // is 4294967295 before the limit applies.
  const auto mode = static_cast<TRACKMODE>(std::min<uint32_t>(given, TRM_ILLEGAL_MODE));
  const bool at_once = IsAtOnceCdMode(mode);
  switch (property) {
    // A mode that can be written neither way has block size 0.
    case ModeBlockSize: return IsWritableCdMode(mode) || at_once ? GetTrackModeBlockSize(mode) : 0;
    // The answer is the mode itself when it can be written, so the caller compares it with what it
    // asked.
    case TaoTrackMode: return IsWritableCdMode(mode) ? mode : TRM_ILLEGAL_MODE;
    case DaoTrackMode: return at_once ? mode : TRM_ILLEGAL_MODE;
    case TaoTrackFlags:
    case DaoTrackFlags: return 0;
    case CanMixBlockSizes: return 1;
    // Both bounds are the same 150 blocks, two seconds of a CD, so the caller has no choice of
    // pause.
    case MinPause:
    case MaxPause: return kFirstPauseBlocks;
    default: return std::nullopt;
  }
}

// A CD is written at once as its first session only. After a cue sheet the drive makes the
// lead-in, which can announce a next session; the raw lead-in that the driver makes cannot.
int32_t CdAtOnceAbilities(const CdMastering& drive) {
  using namespace dao_ability;
  // A drive that can do both gets the flags of both; one that writes only raw gets no kLeaveOpen.
  return (drive.session_at_once ? kCueSheet | kIndexes | kLeaveOpen : 0) |
         (drive.raw ? kRaw | kIndexes : 0);
}

int32_t ReadDiscFlags(Device& device) {
  // ReadMedium() fails without a disc, so the empty drive is answered first, by a flag and not by
  // an error.
  if (ReadCurrentProfile(device) == Profile::None) return disc_flag::kNoDisc;
  const Medium medium = ReadMedium(device);
  return GetDiscFlags(medium, IsEmpty(device, medium));
}

// In all the open tracks together.
int32_t ReadFreeBlocks(Device& device, const Medium& medium) {
  // The invisible track is neither begun nor reserved, so the loop below does not bring it and its
  // blocks are added here.
  int64_t blocks = medium.last_track.is_invisible() ? medium.last_track.free_blocks : 0;
  for (const TrackState& track : ReadUnfinishedTracks(device, medium)) blocks += track.free_blocks;
  // The sum is kept in 64 bits and cut to the largest number a property can hold.
  return static_cast<int32_t>(std::min<int64_t>(blocks, INT32_MAX));
}

// The first block that was never recorded: on a formatted disc there is none.
int32_t ReadBlankAreaStart(Device& device, const Medium& medium) {
  // A formatted disc answers with its usable size, the block just past its end; an unformatted one
  // is blank from block 0.
  if (medium.is_overwritable())
    return medium.formatted ? ReadDiscCapacity(device, medium).usable : 0;
  Require(medium.is_appendable(), DriveError::DiscFull);
  // is_appendable() has checked that next_writable holds a value, so it may be read here.
  return *medium.last_track.next_writable;
}

int32_t ReadCapacityWithoutSpares(Device& device, const Medium& medium) {
  // The question has a meaning only before a rewritable Blu-ray disc is formatted; any other disc
  // gets 0.
  if (!medium.kind.is_bd() || !medium.is_overwritable() || medium.formatted) return 0;
  // An empty descriptor stands in when the drive does not list this format.
  return ReadFormatCapacities(device)
      .Find(FormatType::BdReWithoutSpares)
      .value_or(FormatDescriptor{})
      .blocks;
}

}  // namespace

// The keys matter as much as the values. SetProperty() stores only properties found here,
// QueryProperty() answers them without a command, and Setting() throws for a key that is missing,
// so an entry that is read anywhere must stay.
std::map<DriveProperty, int32_t> MmcDriver::DefaultSettings() {
  return {
      {SelectedWriteSpeed, kMaxSpeed},
      {UnderrunProtection, 1},
      {Dvd30mm, 0},
      {LayerBreak, 0},
      {VideoLayerBreak, 0},
      {SpareAreas, 1},
      {DefectManagementRequest, 0},
      {StreamRecording, 0},
      {ReadRetries, 0},
      {BurnLock, 0},
      {Busy, 0},
      {MediumChangeLock, 0},
      {EjectOnUnlock, 0},
      // What the engine tells every driver, and no standard command depends on.
      {BookTypeMode, kBookTypeAsItIs},
      {DvdVideoRecording, 0},
      {BluRayVideoRecording, 0},
      {KeepVirtualSessions, 0},
      {DefectManagement, 0},
      {WillCloseEmptyDisc, 0},
      {TracksChanged, 0},
      {ReplacingMedium, 0},
  };
}

DISC_MEDIA_TYPE MmcDriver::Filter() {
  const std::lock_guard lock(notes_mutex_);
  const auto own = filters_.find(std::this_thread::get_id());
  // A thread without an entry has set no filter and sees all media.
  return own != filters_.end() ? own->second : Media::ALL;
}

void MmcDriver::SetFilter(DISC_MEDIA_TYPE media) {
  const std::lock_guard lock(notes_mutex_);
  // ALL is kept as the lack of an entry, so a thread that lifts its filter leaves nothing behind
  // in the map.
  filters_.erase(std::this_thread::get_id());
  if (media != Media::ALL) filters_.emplace(std::this_thread::get_id(), media);
}

DISC_MEDIA_TYPE MmcDriver::Subject(DISC_MEDIA_TYPE possible) {
  // May become NONE, when the filter lets through nothing of what is possible.
  const Media wanted = Filter() & possible;
  const Media in_drive = ReadMediumType(device_);
  // With a CD-R in a drive that writes CDs and DVDs, and no filter, the answer is CD-R alone. With
  // an empty drive, or a disc outside `wanted`, it is the whole set, so callers must expect
  // several types at once.
  return HasAny(in_drive, wanted) ? in_drive : wanted;
}

DISC_MEDIA_TYPE MmcDriver::SpeedSubject() {
  const Media in_drive = ReadMediumType(device_);
  // An empty drive is taken as a CD drive, which also fixes the unit in which its speeds are
  // converted.
  const Media media = in_drive == Media::NONE ? Media::CD_FAMILY : in_drive;
  const Media filter = Filter();
  // A filter for other media passes when the disc in the drive has the same 1x speed: with a DVD-R
  // inserted, a filter for DVD+R is accepted, one for Blu-ray is not. An empty drive gets no such
  // allowance, and its filter must include a CD type.
  Require(HasAny(media, filter) ||
              (SingleSpeed(media) == SingleSpeed(filter) && in_drive != Media::NONE),
          DriveError::MediumNotSupported);
  return media;
}

// Answers from what was learnt at construction and from atomic members, so it needs neither mutex_
// nor a command and works during a long erase. An empty optional means that the property is not
// handled here, which is different from the answer 0.
std::optional<int32_t> MmcDriver::FixedProperty(DriveProperty property) const {
  const bool writes = abilities_.writable != Media::NONE;
  const bool protects = abilities_.underrun_protection;
  switch (property) {
    case Host: return platform::HostOfCdRom(number_);
    case Target: return platform::TargetOfCdRom(number_);
    case IsPresent: return present_;
    case Busy: return busy_;
    case CheckSupportedMedia: return check_supported_media_;
    case CanEject: return abilities_.can_eject;
    case CanLoad: return abilities_.can_load;
    case CanWrite: return writes;
    case IsDvdReader: return HasAny(abilities_.readable, Media::DVD_ROM);
    case TaoAbilities:
      return writes ? tao_ability::kSupported | tao_ability::kTrackFlag | tao_ability::kIsrc : 0;
    case LeadInReserve: return kFirstPauseBlocks;
    case UnderrunTechnology: return protects ? kPlainUnderrunProtection : 0;
    // Without protection the state is -1 and not 0.
    case UnderrunState: return protects ? 1 : -1;
    case KeepsDiscAfterSimulation:
    case CanReadSessionState: return 1;
    case DriveProperty::IsImageRecorder:
    case IsUnknownRecorder:
    case BusType:
    case ReloadNeeds:
    case BookTypeAbilities: return 0;
    case DriveProperty::RewritableInfo:
      // For a drive that writes no rewritable media this stays empty, no later step answers it
      // either, and the caller gets UnknownProperty.
      return HasAny(abilities_.writable, Media::REWRITABLE) ? std::optional(1) : std::nullopt;
    default: return std::nullopt;
  }
}

std::optional<int32_t> MmcDriver::AbilityProperty(DriveProperty property) {
  // CDs are not overburnt.
  const auto beyond_cd = [&] { return HasAny(Subject(abilities_.writable), ~Media::CD); };
  switch (property) {
    case DaoAbilities: {
      const Media subject = Subject(abilities_.writable);
      // With a CD in the drive this is 0. For an empty drive that writes CDs and DVDs the flags of
      // both are joined below.
      const int32_t others =
          HasAny(subject, ~Media::CD)
              ? dao_ability::kCueSheet | dao_ability::kAppend | dao_ability::kLeaveOpen
              : 0;
      return others | (HasAny(subject, Media::CD) ? CdAtOnceAbilities(abilities_.cd_at_once) : 0);
    }
    case DriveProperty::UltraRaw96: {
      // Written raw, tracks may bring their own R to W channels. The driver writes raw by itself
      // where the drive offers nothing else, so no burn needs to be told that it must.
      const bool raw = abilities_.cd_at_once.raw && HasAny(Subject(abilities_.writable), Media::CD);
      return raw ? kRawBesidesCueSheet : 0;
    }
    case CdTextWriting: {
      const CdMastering& drive = abilities_.cd_at_once;
      // CD-Text is carried in the R to W channels, so a drive that cannot write them offers
      // neither way.
      if (!drive.rw_sub_channel || !HasAny(Subject(abilities_.writable), Media::CD)) return 0;
      return (drive.session_at_once ? cd_text_ability::kCueSheet : 0) |
             (drive.raw ? cd_text_ability::kRaw : 0);
    }
    case Overburn: return beyond_cd() ? kOverburnsWhereDriveAllows : 0;
    case CanSimulate: {
      const MediumKind kind = ReadMediumKind(device_);
      // An empty drive or a disc that is only read says nothing about test writes, so the answer
      // is for the media that the drive could write. Otherwise the disc itself decides: a DVD+R
      // gives 0 even in a drive that can test-write DVD-R.
      if (kind.recording == Recording::None)
        return HasAny(Subject(abilities_.writable), abilities_.test_writable);
      return kind.has_write_parameters() && HasAny(kind.type, abilities_.test_writable);
    }
    case Erasability: {
      const Media in_drive = ReadMediumType(device_);
      // An inserted disc counts only if this drive can write its type, so a CD-RW in a reader is
      // not erasable. The thread's filter plays no part here.
      const Media media =
          in_drive == Media::NONE ? abilities_.writable : in_drive & abilities_.writable;
      return HasAny(media, Media::REWRITABLE) ? erasability::kFull | erasability::kQuick : 0;
    }
    case BufferSize:
      return CapabilitiesPage::Parse(ReadModePage(device_, ModePage::Capabilities)).buffer_kib;
    case TrayLocked: return tray_locked_;
    default: return std::nullopt;
  }
}

std::optional<int32_t> MmcDriver::SpeedProperty(DriveProperty property, int32_t given) {
  switch (property) {
    // In bytes a second, where the other speeds are in KB/s: for CD, 150 * 1024 = 153600.
    case BaseSpeed: return SingleSpeed(Subject(Media::ALL)) * 1024;
    case WriteSpeed:
    case ActualWriteSpeed: return ReadCurrentWriteSpeed(device_, SpeedSubject());
    case MaxReadSpeed: return ReadMaxReadSpeed(device_, SpeedSubject());
    // The list of read speeds holds just the maximum, so the answer is that maximum for a higher
    // `given` and 0 for the rest.
    case NextReadSpeed: return NextBelow(GetList(ReadSpeeds), given);
    case NextWriteSpeed: return NextBelow(GetList(WriteSpeeds), given);
    case MaxWriteSpeed:
    case BestWriteSpeed: {
      const std::vector<int32_t> speeds = GetList(WriteSpeeds);
      // GetList() gives an empty list after a failure too. The maximum is then an error, while the
      // best speed falls back to kMaxSpeed.
      Require(!speeds.empty() || property == BestWriteSpeed, DriveError::MediumNotSupported);
      return speeds.empty() ? kMaxSpeed : speeds.front();
    }
    default: return std::nullopt;
  }
}

std::optional<int32_t> MmcDriver::AudioProperty(DriveProperty property) {
  using Page = CapabilitiesPage;
  const auto cd_da = [&] {
    return CapabilitiesPage::Parse(ReadModePage(device_, ModePage::Capabilities)).cd_da;
  };
  switch (property) {
    case CanReadAudio: {
      uint8_t bits = 0;
      // A drive without the page leaves `bits` at 0, and the CdRead feature decides instead of an
      // error.
      Attempt([&] { bits = cd_da(); });
      return (bits & Page::kReadsCdDa) || ReadFeature(device_, Feature::CdRead).has_value();
    }
    case AudioReadingIsAccurate: {
      // Only a drive that describes its reading of audio in the page can say that it is not.
      uint8_t bits = 0;
      Attempt([&] { bits = cd_da(); });
      // False only when the page says that the drive reads audio and does not say that the stream
      // is accurate. With no page at all the answer is true.
      return !(bits & Page::kReadsCdDa) || (bits & Page::kAccurateStream);
    }
    case AudioByteOrder: return ReadsAudioSwapped();
    case CanReadCdText: {
      const auto cd_read = ReadFeature(device_, Feature::CdRead);
      return cd_read && (ParseFeatureBits(cd_read->data) & kReadsCdText) != 0;
    }
    default: return std::nullopt;
  }
}

std::optional<int32_t> MmcDriver::MediumProperty(DriveProperty property) {
  switch (property) {
    // The flush comes before the disc is read, so the flags are those found after it.
    case DiscFlags: FlushPackets(); return ReadDiscFlags(device_);
    case VirtualMultisession:
      return ReadMediumKind(device_).recording == Recording::Overwrite
                 ? virtual_session::kOverwritable
                 : 0;
    case IsPseudoOverwrite: return IsFeatureCurrent(device_, Feature::PseudoOverwrite);
    case LayerCount: return ReadLayerCount(device_, ReadMediumKind(device_));
    case LastBlockOfLayer0:
    // A count turned into a block number: a first layer of 1000 blocks ends at block 999.
    case RecordedLayerBreak: return ReadLayer0Blocks(device_, ReadMedium(device_)) - 1;
    case MediumProtection: return ReadProtectionSystem(device_, ReadMediumKind(device_));
    case NextWritableBlock: return ReadBlankAreaStart(device_, ReadMedium(device_));
    case CapacityWithoutSpares: return ReadCapacityWithoutSpares(device_, ReadMedium(device_));
    case FreeBlocks:
    case ReservedFreeBlocks: {
      const Medium medium = ReadMedium(device_);
      // Media written in sequence add up their open tracks; overwritable media have none, so there
      // the space behind the virtual session's start counts.
      if (!medium.is_overwritable()) return ReadFreeBlocks(device_, medium);
      // With 2000000 usable blocks and a start at 500000, 1500000 are left. A start beyond the end
      // gives 0.
      return std::max(ReadDiscCapacity(device_, medium).usable - virtual_start_, 0);
    }
    default: return std::nullopt;
  }
}

// Asks the helpers in turn until one has an answer, the cheap ones first: those before the lock
// send no command, and then come the stored settings. The drive is asked last, so a setting can be
// read even when the drive is marked as not present.
DriveError MmcDriver::QueryProperty(DriveProperty property, int32_t* value) {
  // `value` carries input as well, such as the track mode or the speed to go below; null counts as
  // 0.
  const int32_t given = value ? *value : 0;
  std::optional<int32_t> answer = FixedProperty(property);
  if (property == MediumFilter) answer = static_cast<int32_t>(Filter());
  if (!answer) answer = TrackModeProperty(property, given);
  if (!answer) {
    const std::lock_guard lock(mutex_);
    if (settings_.contains(property)) {
      answer = Setting(property);
    } else {
      // Catch() and not Run(), so a question that fails does not replace the last error. The
      // helpers share this one step, and the first failure ends it.
      const Failure failure = Catch([&] {
        answer = AbilityProperty(property);
        if (!answer) answer = SpeedProperty(property, given);
        if (!answer) answer = MediumProperty(property);
        if (!answer) answer = AudioProperty(property);
      });
      // `value` is left as it was on every failure.
      if (failure.error != DriveError::Ok) return failure.error;
    }
  }
  // Reached when no helper claimed the property, which is not the same as a drive that failed to
  // answer.
  if (!answer) return DriveError::UnknownProperty;
  if (value) *value = *answer;
  return DriveError::Ok;
}

DriveError MmcDriver::SetProperty(DriveProperty property, int32_t value) {
  switch (property) {
    // The cases of this switch that only store a value do so without mutex_, so they do not wait
    // for a running command.
    case IsPresent: present_ = value != 0; return DriveError::Ok;
    case MediumFilter: SetFilter(static_cast<Media>(value)); return DriveError::Ok;
    case CheckSupportedMedia: check_supported_media_ = value; return DriveError::Ok;
    case EjectNow: return value ? Eject(true) : DriveError::Ok;
    // Needs its qualifier, since inside the class the plain name means the member function.
    case DriveProperty::ReserveTrack: return Change([&] { ReserveTrack(value); });
    case Overburn: return DriveError::Ok;  // the driver leaves the capacity to its caller anyway
    // Mode 0 asks for nothing special, so it is accepted.
    case SpecialMode: return value == 0 ? DriveError::Ok : DriveError::ModeNotSupported;
    // Each session's plan says whether it is written raw.
    case DriveProperty::UltraRaw96: return DriveError::Ok;
    default: break;
  }
  // Held until the new value is stored, so no other thread comes between the change at the device
  // and the record of it. Run() below takes the same mutex again, which its recursive kind allows.
  const std::lock_guard lock(mutex_);
  if (!settings_.contains(property)) return DriveError::UnknownProperty;
  if (property == BurnLock || property == Busy) {
    // Claim() compares the wish with the stored value, so the store must come after it; done
    // earlier, it would find nothing to change.
    const DriveError error = Run([&] { Claim(property, value != 0); });
    // A refused claim leaves the setting as it was. A failed release is passed over and stored as
    // 0 all the same, so a drive that is gone does not keep the setting for ever. The next branch
    // follows the same rule.
    if (error != DriveError::Ok && value != 0) return error;
  } else if (property == MediumChangeLock) {
    if (!device_.handle().SuspendPolling(value != 0) && value != 0) return DriveError::DriveInUse;
  }
  settings_[property] = value;
  // The copy that FixedProperty() reads without mutex_.
  if (property == Busy) busy_ = value != 0;
  return DriveError::Ok;
}

DriveError MmcDriver::GetPropertyPtr(DriveProperty property, void** value) {
  if (property != Progress) return DriveError::UnknownProperty;
  const std::lock_guard lock(notes_mutex_);
  // The progress object stays its owner's; this hands out the pointer, which is null when none is
  // set.
  if (value) *value = progress_;
  return DriveError::Ok;
}

DriveError MmcDriver::SetPropertyPtr(DriveProperty property, void* value) {
  // Takes only notes_mutex_, so the object can be changed while another thread's command runs.
  if (property == Progress) {
    const std::lock_guard lock(notes_mutex_);
    progress_ = static_cast<CProgress*>(value);
    // Idle() calls the object on this thread alone, so it must be set by the thread that will do
    // the work.
    progress_thread_ = std::this_thread::get_id();
    return DriveError::Ok;
  }
  if (property != VirtualSessionStart) return DriveError::UnknownProperty;
  return Run([&] {
    // `value` points to an unsigned 32-bit block number; null puts the start back to 0.
    const uint32_t start = value ? *static_cast<const uint32_t*>(value) : 0;
    // Checked before the number goes into the signed member, where a larger one would turn
    // negative.
    Require(start <= INT32_MAX, DriveError::InvalidParameter);
    virtual_start_ = start;
    if (packets_) packets_->Confirm();
  });
}

// Texts come from what was read at construction, so no lock is taken and no command sent.
std::optional<std::string> MmcDriver::GetText(DriveProperty property) {
  const Inquiry& identity = abilities_.identity;
  switch (property) {
    case VendorName: return identity.vendor;
    case ProductName: return identity.product;
    case FirmwareVersion: return identity.revision;
    case DisplayName: return identity.vendor + ' ' + identity.product;
    case DeviceName: return platform::CdRomName(number_);
    case DeviceBus: return BusName(abilities_.bus);
    case UnderrunTechnologyName:
      if (abilities_.underrun_protection) return "Buffer underrun protection";
      return std::nullopt;
    default: return std::nullopt;
  }
}

// An empty list stands for a failure, for a property that is no list and for a drive that names no
// speeds.
std::vector<int32_t> MmcDriver::GetList(DriveProperty property) {
  std::vector<int32_t> list;
  const std::lock_guard lock(mutex_);
  // The failure is dropped and not remembered, so GetLastError() does not change.
  Catch([&] {
    if (property == WriteSpeeds) list = ReadWriteSpeedList(device_, SpeedSubject());
    if (property == ReadSpeeds) list = {ReadMaxReadSpeed(device_, SpeedSubject())};
  });
  return list;
}

}  // namespace vorx::mmc
