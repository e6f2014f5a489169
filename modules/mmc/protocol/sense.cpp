/*
 * Reduces a drive's sense data to key, code and qualifier, and translates these into a DriveError.
 * Device::Execute asks the predicates whether to repeat a command or start the drive first, and
 * takes its final error from ToError. The translation is a table searched from the top, so its
 * order is part of its meaning.
 */
#include "modules/mmc/protocol/sense.h"

namespace vorx::mmc {
namespace {

// Outside the range of a byte, so no real sense value equals it. The patterns are int for that
// reason.
constexpr int kAny = -1;

struct Meaning {
  int key;
  int code;
  int qualifier;
  DriveError error;
};

// MMC-6 annex F. The first row that fits holds.
constexpr Meaning kMeanings[] = {
    {kRecovered, kAny, kAny, DriveError::Ok},
    {kUnitAttention, kAny, kAny, DriveError::MediumChanged},
    {kNotReady, 0x04, 0x03, DriveError::HardwareError},  // manual intervention required
    {kNotReady, 0x04, kAny, DriveError::BecomingReady},
    {kAny, 0x0C, 0x09, DriveError::BufferUnderrun},
    {kAny, 0x0C, kAny, DriveError::WriteError},
    {kAny, 0x11, kAny, DriveError::ReadError},
    {kAny, 0x21, 0x02, DriveError::InvalidWriteAddress},
    {kAny, 0x21, kAny, DriveError::AddressOutOfRange},
    {kAny, 0x27, kAny, DriveError::WriteProtected},
    {kAny, 0x30, 0x10, DriveError::MediumUnformatted},
    {kAny, 0x30, kAny, DriveError::MediumNotSupported},
    {kAny, 0x3A, 0x01, DriveError::NoMediumTrayClosed},
    {kAny, 0x3A, 0x02, DriveError::NoMediumTrayOpen},
    {kAny, 0x3A, kAny, DriveError::NoMedium},
    {kAny, 0x51, kAny, DriveError::WriteError},  // erase failure
    {kAny, 0x53, 0x02, DriveError::MediumRemovalPrevented},
    {kAny, 0x53, kAny, DriveError::TrayMechanismFailed},
    {kAny, 0x63, kAny, DriveError::AddressOutOfRange},  // end of the track's user area
    {kAny, 0x64, kAny, DriveError::IllegalTrackMode},
    {kAny, 0x72, 0x05, DriveError::DiscFull},  // no more track reservations
    {kAny, 0x72, kAny, DriveError::CannotCloseSession},
    {kAny, 0x73, kAny, DriveError::PowerCalibrationError},
    {kMediumError, kAny, kAny, DriveError::ReadError},
    {kHardwareError, kAny, kAny, DriveError::HardwareError},
    {kIllegalRequest, kAny, kAny, DriveError::IllegalRequest},
    {kDataProtect, kAny, kAny, DriveError::WriteProtected},
    {kBlankCheck, kAny, kAny, DriveError::AddressOutOfRange},
    {kAbortedCommand, kAny, kAny, DriveError::CommandAborted},
};

}  // namespace

Sense Sense::Parse(ByteView data) {
  const SenseData sense = SenseData::Parse(data);
  return {sense.key, sense.code, sense.qualifier};
}

bool Sense::IsUnitAttention() const { return key == kUnitAttention; }

// ToError calls this BecomingReady like other waits. The distinction matters to Manner::Query,
// which goes on waiting for this one alone.
bool Sense::IsLongWriteInProgress() const {
  return key == kNotReady && code == 0x04 && qualifier == 0x08;
}

bool Sense::IsInitializingCommandRequired() const {
  const SenseData start = SenseOf(Condition::InitializingCommandRequired);
  return key == start.key && code == start.code && qualifier == start.qualifier;
}

DriveError Sense::ToError() const {
  const auto fits = [](int pattern, int value) { return pattern == kAny || pattern == value; };
  // Narrow rows must stay above wide ones. Not ready with 04/03 needs a person and gives
  // HardwareError; below the 04 row it would be BecomingReady, and the command would be repeated
  // until its time ran out.
  for (const Meaning& row : kMeanings) {
    if (fits(row.key, key) && fits(row.code, code) && fits(row.qualifier, qualifier))
      return row.error;
  }
  // Sense of all zeros, as from an unknown format, ends here.
  return DriveError::Failed;
}

}  // namespace vorx::mmc
