#include "core/locking/pakt_disabler.h"

#include <algorithm>
#include <atomic>

#include "foundation/bytes/endian.h"

namespace vorx {
namespace {

using platform::DriverKind;

constexpr uint32_t kTakeDrive = 0x100D;      // in: the drive's index; out: a token, 0 for no
constexpr uint32_t kGiveDriveBack = 0x100E;  // in: the index and the token

std::atomic<bool> driver_in_use = false;

}  // namespace

bool IsPaktDriverPresent(const PacketWriterHost& host) {
  const char16_t* name = host.is_nt ? uR"(\\.\PaktFsComm)" : uR"(\\.\Paktfs)";
  return host.open_driver(name, DriverKind::Installed) != nullptr;
}

CPaktDisabler::CPaktDisabler(const PacketWriterHost& host) {
  if (IsPaktDriverPresent(host)) return;
  std::vector<platform::OpticalDrive> drives = host.list_drives();
  std::ranges::sort(drives, {}, &platform::OpticalDrive::letter);
  locks_.reserve(drives.size());  // so that no drive is taken and then lost

  if (driver_in_use.exchange(true)) return;
  driver_ = host.is_nt ? host.open_driver(uR"(\\.\BSUDF)", DriverKind::Installed)
                       : host.open_driver(uR"(\\.\BsUDF.VXD)", DriverKind::Dynamic);
  driver_in_use = driver_ != nullptr;
  for (const platform::OpticalDrive& drive : drives) {
    if (driver_ && drive.letter != 0) Take(static_cast<uint8_t>(drive.letter - 'A'));
  }
}

CPaktDisabler::~CPaktDisabler() {
  if (!driver_) return;
  for (const LOCK_INFO& lock : locks_) GiveBack(lock);
  driver_.reset();
  driver_in_use = false;
}

void CPaktDisabler::Take(uint8_t drive_index) {
  uint8_t answer[4] = {};
  const uint32_t token =
      driver_->Control(kTakeDrive, {&drive_index, 1}, answer) ? ReadLittleEndian32(answer) : 0;
  if (token != 0) locks_.push_back({drive_index, token});
  refused_ |= token == 0;
}

void CPaktDisabler::GiveBack(const LOCK_INFO& lock) {
  uint8_t request[5] = {lock.drive_index};
  WriteLittleEndian32(request + 1, lock.token);
  driver_->Control(kGiveDriveBack, request, {});
}

}  // namespace vorx
