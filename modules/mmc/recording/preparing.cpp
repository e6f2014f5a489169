/*
 * Brings a disc into a state in which it can be written, and erases or formats it on request.
 * Sequential discs are blanked by the drive, while overwritable ones are formatted if need be,
 * overwritten with zeros and then settled. The functions keep no state between calls: they ask the
 * drive afresh, or work on the Medium that the caller has read. EnsureFormatted changes that
 * Medium, so its caller goes on with the new state.
 */
#include "modules/mmc/recording/preparing.h"

#include "modules/mmc/medium/speeds.h"
#include "modules/mmc/protocol/actions.h"

namespace vorx::mmc {
namespace {

using Status = FormatState::Status;

// Reaches past UDF's anchors at blocks 256 and 512.
constexpr int32_t kQuickEraseBlocks = 1024;

// Formatting starts from the drive's own descriptor for the type, so a type that the drive does
// not list for this disc fails before any command is sent.
FormatDescriptor RequireOffer(Device& device, FormatType type) {
  const auto offer = ReadFormatCapacities(device).Find(type);
  Require(offer.has_value(), DriveError::MediumNotSupported);
  return *offer;
}

void BlankSequential(Device& device, const MediumKind& kind, EraseMode mode) {
  // A test-write bit that was left set would make the drive only pretend.
  using Type = WriteParameters::Type;
  SetWriteParameters(device, {.type = kind.is_cd() ? Type::TrackAtOnce : Type::AtOnce,
                              .next_session_allowed = false});
  Blank(device, mode);
}

// The two ways of stopping a format are close commands and need no descriptor. The others send the
// offered descriptor with its parameter replaced: 1 to resume, 2 for a quick start, 0 for a plain
// start.
void RunDvdPlusRwFormat(Device& device, DvdPlusRwFormat step) {
  enum { kRestart = 0x01, kQuickStart = 0x02 };
  if (step == DvdPlusRwFormat::Suspend) return Close(device, CloseOperation::SuspendFormat);
  if (step == DvdPlusRwFormat::SuspendPadded) return Close(device, CloseOperation::Session);
  FormatDescriptor descriptor = RequireOffer(device, FormatType::DvdPlusRw);
  descriptor.parameter = step == DvdPlusRwFormat::Resume       ? kRestart
                         : step == DvdPlusRwFormat::QuickStart ? kQuickStart
                                                               : 0;
  FormatUnit(device, descriptor);
}

}  // namespace

// Does nothing for sequential or already formatted discs, so it can be called before any
// recording. A DVD+RW gets a plain start; for the rest the option to go without spares counts only
// on Blu-ray.
void EnsureFormatted(Device& device, Medium& medium, const RecordingOptions& options) {
  if (!medium.is_overwritable() || medium.formatted) return;
  if (medium.kind.profile == Profile::DvdPlusRw) {
    RunDvdPlusRwFormat(device, DvdPlusRwFormat::Start);
  } else {
    const bool without_spares = options.without_spares && medium.kind.is_bd();
    FormatUnit(device, RequireOffer(device, without_spares ? FormatType::BdReWithoutSpares
                                                           : FormatType::Default));
  }
  // The format has changed what was read before, capacity and status included, so the caller's
  // copy is replaced.
  medium = ReadMedium(device);
}

void EnsureIncremental(Device& device, const Medium& medium) {
  if (medium.kind.recording != Recording::DvdMinus ||
      IsFeatureCurrent(device, Feature::IncrementalWriting))
    return;
  // The blanking below would destroy recordings, so it is allowed only on a rewritable disc that
  // holds none. A DVD-R or a written disc fails here instead.
  Require(medium.kind.is_rewritable() && medium.is_untouched(), DriveError::ModeNotSupported);
  BlankSequential(device, medium.kind, EraseMode::Full);
}

void SettleOverwritable(Device& device) {
  const DiscState disc = ReadDiscInformation(device);
  const Profile profile = ReadCurrentProfile(device);
  // Only two states need closing: a DVD+RW whose background format still runs, and a DVD-RW in
  // overwrite mode whose last session is incomplete. Other discs are left as they are, so a second
  // call after a successful close does no harm.
  const bool formatting =
      profile == Profile::DvdPlusRw && disc.background_format == Status::Running;
  const bool growing = profile == Profile::DvdRwOverwrite && !disc.last_session_complete;
  if (formatting || growing) Close(device, CloseOperation::Session);
}

void EraseDisc(Device& device, EraseMode mode, const RecordingOptions& options) {
  // A disc that needs erasing may be too damaged to tell its tracks, so only its kind is asked.
  device.Send(Cdb(Opcode::TestUnitReady), Manner::Wait);
  const MediumKind kind = ReadMediumKind(device);
  Require(kind.is_rewritable(), DriveError::NotErasable);
  Attempt([&] { SetSpeeds(device, kind, 0, options.speed); });
  if (kind.recording != Recording::Overwrite) {
    // What a program that died while it recorded left in the cache keeps the drive from taking
    // the parameters of blanking.
    Attempt([&] { SynchronizeCache(device); });
    return BlankSequential(device, kind, mode);
  }

  Medium medium = ReadMedium(device);
  EnsureFormatted(device, medium, options);
  const int32_t capacity = ReadDiscCapacity(device, medium).usable;
  // With Quick, a disc of 2,000,000 usable blocks has blocks 0 to 1023 zeroed; a disc smaller than
  // that is zeroed whole.
  WriteZeros(device, 0, mode == EraseMode::Full ? capacity : std::min(capacity, kQuickEraseBlocks));
  SynchronizeCache(device);
  SettleOverwritable(device);
}

int32_t EstimateEraseSeconds(Device& device, EraseMode mode, int32_t speed) {
  constexpr int32_t kLeadInSeconds = 30;
  const Medium medium = ReadMedium(device);
  Require(medium.kind.is_rewritable(), DriveError::NotErasable);
  if (mode == EraseMode::Quick) return kLeadInSeconds;
  // The list runs from fastest to slowest, which the clamp relies on. With speeds from 11080 down
  // to 2770, a wish for 20000 counts as 11080, one for 1000 as 2770, and 0 as the fastest.
  const std::vector<int32_t> speeds = ReadWriteSpeedList(device, medium.kind.type);
  const int32_t rate = speeds.empty() ? SingleSpeed(medium.kind.type)
                       : speed <= 0   ? speeds.front()
                                      : std::clamp(speed, speeds.back(), speeds.front());
  // Blocks are turned into units of 1024 bytes, in 64 bits, and divided by the rate per second.
  // The fixed part is added even to a full erase.
  return kLeadInSeconds +
         ReadDiscCapacity(device, medium).total * int64_t{kBlockSize / 1024} / rate;
}

void FormatDisc(Device& device, const FormatRequest& request) {
  device.Send(Cdb(Opcode::TestUnitReady), Manner::Wait);
  Require(ReadCurrentProfile(device) == request.profile, DriveError::MediumNotSupported);
  const FormatType type{request.format_type};
  if (type == FormatType::DvdPlusRw) {
    // The number comes from the caller and is turned into an enumerator below, so it is bounded
    // first. For other types it goes into the descriptor unchecked, for the drive to judge.
    Require(request.sub_type <= ToNumber(DvdPlusRwFormat::SuspendPadded),
            DriveError::InvalidParameter);
    RunDvdPlusRwFormat(device, DvdPlusRwFormat{request.sub_type});
  } else {
    FormatDescriptor descriptor = RequireOffer(device, type);
    descriptor.sub_type = request.sub_type;
    FormatUnit(device, descriptor);
  }
  if (!request.wait) return;
  // Without the wait, success means only that the command was accepted. With it, each poll reads
  // the whole state again, for at most two hours.
  Require(device.Poll(std::chrono::hours(2),
                      [&] { return ReadFormatState(device).status != Status::Running; }),
          DriveError::Timeout);
}

FormatState ReadFormatState(Device& device) {
  const Medium medium = ReadMedium(device);
  // Only a DVD+RW reports a format in progress. Any other disc is either Complete at 100 percent
  // or None at 0, and the drive is asked for a percentage only while the status is Running.
  const Status status = medium.kind.profile == Profile::DvdPlusRw ? medium.disc.background_format
                        : medium.formatted                        ? Status::Complete
                                                                  : Status::None;
  return {status, status == Status::Running    ? ReadFormatPercentage(device)
                  : status == Status::Complete ? 100
                                               : 0};
}

}  // namespace vorx::mmc
