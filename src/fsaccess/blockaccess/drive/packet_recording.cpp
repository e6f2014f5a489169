#include "fsaccess/blockaccess/drive/packet_recording.h"

#include "core/api/vorx_api.h"
#include "core/locking/drive_locker.h"
#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

constexpr std::u16string_view kSource = u"DriveFileSystemBlockWriter";

}  // namespace

PacketRecording::~PacketRecording() {
  if (begun_) Check(driver_.EndRecording(), __LINE__);
  if (!locked_) return;
  SetBurnLock(false);
  driver_.LockMedium(false);
}

bool PacketRecording::TakeBurnLock() {
  if (locked_) return true;
  const bool tray_was_locked = driver_.GetProperty(DriveProperty::TrayLocked);
  driver_.LockMedium(true);
  locked_ = SetBurnLock(true);
  if (!locked_ && !tray_was_locked) driver_.LockMedium(false);
  return locked_;
}

FSResult PacketRecording::Begin() {
  if (!TakeBurnLock()) {
    AddTextError(u"Cannot set burn lock.", kSource, 400);
    return FSResult::NotAvailable;
  }
  if (begun_ || unit_ == 0) return FSResult::Ok;
  // The drive records at the speed that was chosen for it, by default the fastest.
  begun_ = Check(driver_.BeginRecording(unit_), __LINE__);
  return begun_ ? FSResult::Ok : FSResult::WriteFailed;
}

bool PacketRecording::Write(const uint8_t* data, uint64_t first_block, uint32_t count) {
  const DriveError error = first_block > INT32_MAX - count
                               ? DriveError::AddressOutOfRange
                               : driver_.WriteSectors(data, first_block, count);
  return Check(error, __LINE__);
}

bool PacketRecording::EmptyDriveCache() {
  uint32_t start_of_disc = 0;
  const DriveError error =
      driver_.SetPropertyPtr(DriveProperty::VirtualSessionStart, &start_of_disc);
  cache_failed_ |= error != DriveError::Ok;
  return Check(error, __LINE__);
}

bool PacketRecording::SetBurnLock(bool on) {
  const DriveLockResult result = GetVorxAPI().GetDriveLocker().SetBurnLock(driver_, on);
  // The driver itself refuses to change a disc while another program holds the drive.
  if (result == DriveLockResult::Ok || result == DriveLockResult::HeldByOther) return true;
  AddTextError(FormatStringW(u"SetBurnLock returned error code %d", result), kSource, 138);
  return false;
}

bool PacketRecording::Check(DriveError error, int32_t line) {
  if (error != DriveError::Ok) driver_.ReportError(kSource, line, error);
  return error == DriveError::Ok;
}

}  // namespace vorx
