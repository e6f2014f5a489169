#include "core/locking/drive_locker.h"

#include <algorithm>

#include "contracts/module_names.h"
#include "core/locking/power_window.h"

namespace vorx {
namespace {

using enum DriveLockResult;

constexpr char kClientName[] = "VORX";
constexpr Milliseconds kLetterLifetime{4000};

class CDriveDataRetriever final : public IDriveDataRetriever {
 public:
  CDriveDataRetriever(uint32_t id, std::span<const uint8_t> data) : id_(id), data_(data) {}

  DriveLockResult GetData(uint32_t id, void* buffer, uint32_t buffer_size,
                          uint32_t* size) override {
    if (id != id_ || data_.data() == nullptr) return NoData;
    if (size == nullptr) return InvalidArgument;
    *size = static_cast<uint32_t>(data_.size());
    if (buffer == nullptr) return Ok;
    *size = std::min(*size, buffer_size);
    std::copy_n(data_.begin(), *size, static_cast<uint8_t*>(buffer));
    return Ok;
  }

 private:
  const uint32_t id_;
  const std::span<const uint8_t> data_;
};

DriveLockResult Switch(CDRDriver& driver, DriveProperty property, bool on) {
  return driver.SetProperty(property, on) == DriveError::Ok ? Ok : Failed;
}

}  // namespace

CDriveLocker::CDriveLocker() : module_(platform::Module::Load(kDriveLockModule)) {
  IDriveLockService* service = nullptr;
  auto* init = module_.Find<DriveLockerInitFunction>(kDriveLockerInitName);
  if (init != nullptr && init(kClientName, kDriveLockVersion, &service) == Ok) {
    service_.reset(service);
  }
}

CDriveLocker::~CDriveLocker() = default;

CDriveLocker::Record* CDriveLocker::FindOrCreateRecord(DeviceAddress address) {
  if (const auto found = records_.find(address); found != records_.end()) return &found->second;
  const int32_t letter = FindDriveLetterIndex(address);
  if (letter < 0) return nullptr;
  return &records_.emplace(address, Record{letter, CStopwatch(kLetterLifetime)}).first->second;
}

int32_t CDriveLocker::GetDriveLetterIndex(DeviceAddress address) {
  std::lock_guard lock(mutex_);
  Record* record = FindOrCreateRecord(address);
  if (record == nullptr) return -1;
  if (!record->letter_age || record->letter_age->IsExpired()) {
    if (const int32_t letter = FindDriveLetterIndex(address); letter >= 0) {
      record->letter_index = letter;
      record->letter_age.emplace(kLetterLifetime);
    }
  }
  return record->letter_index;
}

DriveLockResult CDriveLocker::CallService(DeviceAddress address, Record& record, DriveLockKind kind,
                                          bool on) {
  if (!service_) return Ok;
  const std::string name = MakeCdRomName(address);
  if (on) return service_->Lock(name, kind, &record.holder);
  const DriveLockResult result = service_->Unlock(name, kind);
  return result == NotLocked ? Ok : result;
}

DriveLockResult CDriveLocker::CountDriveLock(DeviceAddress address, Record& record, bool on) {
  const int32_t count = on ? record.drive_locks + 1 : std::max(record.drive_locks - 1, 0);
  if (count == (on ? 1 : 0)) {
    const DriveLockResult result = CallService(address, record, DriveLockKind::Drive, on);
    if (result != Ok && result != AlreadyHeld) return result;
  }
  record.drive_locks = count;
  return Ok;
}

DriveLockResult CDriveLocker::Lock(CDRDriver& driver, bool on) {
  const DeviceAddress address = GetDeviceAddress(driver);
  std::lock_guard lock(mutex_);
  Record* record = FindOrCreateRecord(address);
  return record != nullptr ? CountDriveLock(address, *record, on) : Ok;
}

DriveLockResult CDriveLocker::LockForCaller(CDRDriver& driver, bool on) {
  const DeviceAddress address = GetDeviceAddress(driver);
  std::lock_guard lock(mutex_);
  Record* record = FindOrCreateRecord(address);
  if (record == nullptr || record->caller_lock == on) return Ok;

  const DriveLockResult result = CountDriveLock(address, *record, on);
  if (result == Ok) record->caller_lock = on;
  return result;
}

DriveLockResult CDriveLocker::LockForBurn(CDRDriver& driver, bool on) {
  const DeviceAddress address = GetDeviceAddress(driver);
  std::lock_guard lock(mutex_);
  Record* record = FindOrCreateRecord(address);
  if (record == nullptr) return Ok;

  const DriveLockResult result = CallService(address, *record, DriveLockKind::Burn, on);
  if (result == Ok) record->service_burn_lock = on;
  return result;
}

// True when the drive's mark must change.
bool CDriveLocker::CountBurnLock(DeviceAddress address, bool on) {
  std::lock_guard lock(mutex_);
  Record* record = FindOrCreateRecord(address);
  if (record == nullptr) return false;
  record->burn_locks = on ? record->burn_locks + 1 : std::max(record->burn_locks - 1, 0);
  return record->burn_locks == (on ? 1 : 0);
}

DriveLockResult CDriveLocker::SetBurnLock(CDRDriver& driver, bool on) {
  std::lock_guard lock(burn_lock_mutex_);
  return SwitchBurnLock(driver, on);
}

DriveLockResult CDriveLocker::SetBurnLockForCaller(CDRDriver& driver, bool on) {
  std::lock_guard lock(burn_lock_mutex_);
  int32_t& held = caller_burn_locks_[GetDeviceAddress(driver)];
  if (!on && held == 0) return Ok;
  const DriveLockResult result = SwitchBurnLock(driver, on);
  if (!on || result == Ok) held += on ? 1 : -1;
  return result;
}

DriveLockResult CDriveLocker::SwitchBurnLock(CDRDriver& driver, bool on) {
  const DeviceAddress address = GetDeviceAddress(driver);
  if (!CountBurnLock(address, on)) return Ok;
  const DriveLockResult result = Switch(driver, DriveProperty::BurnLock, on);
  if (on && result != Ok) CountBurnLock(address, false);
  EnableKeepAliveThread(HasBurnLocks());
  return result;
}

bool CDriveLocker::HasBurnLocks() {
  std::lock_guard lock(mutex_);
  return std::ranges::any_of(records_,
                             [](const auto& entry) { return entry.second.burn_locks > 0; });
}

void CDriveLocker::EnableKeepAliveThread(bool on) {
  if (!on) {
    keep_alive_.reset();
  } else if (!keep_alive_) {
    keep_alive_ = CAPMWinThread::Create([this] { return IsAnyDriveBurnLocked(); });
  }
}

DriveLockResult CDriveLocker::SetMCNLock(CDRDriver& driver, bool on) {
  return Switch(driver, DriveProperty::MediumChangeLock, on);
}

DriveLockResult CDriveLocker::SetMCNLockForCaller(CDRDriver& driver, bool on) {
  if (on && SetMCNLock(driver, true) != Ok) return Failed;
  std::unique_lock lock(mutex_);
  int32_t& holders = scopes_[{&driver, DriveProperty::MediumChangeLock}];
  if (on && caller_mcn_locks_.insert(&driver).second) ++holders;
  if (!on && caller_mcn_locks_.erase(&driver) > 0) --holders;
  if (holders > 0) return Ok;
  lock.unlock();
  return SetMCNLock(driver, false);
}

uint32_t CDriveLocker::GetLockFlags(CDRDriver& driver) {
  const DeviceAddress address = GetDeviceAddress(driver);
  std::lock_guard lock(mutex_);
  const Record* record = FindOrCreateRecord(address);
  if (record == nullptr) return 0;
  return (record->drive_locks > 0 ? lock_flag::kDrive : 0) |
         (record->service_burn_lock ? lock_flag::kBurn : 0);
}

DriveLockHolder CDriveLocker::GetHolder(CDRDriver& driver) {
  const DeviceAddress address = GetDeviceAddress(driver);
  std::lock_guard lock(mutex_);
  const Record* record = FindOrCreateRecord(address);
  return record != nullptr ? record->holder : DriveLockHolder();
}

bool CDriveLocker::IsAnyDriveBurnLocked() {
  std::lock_guard lock(mutex_);
  return std::ranges::any_of(records_, [](const auto& entry) { return entry.second.IsBurning(); });
}

bool CDriveLocker::CheckDriveAvailable(CDRDriver& driver) {
  if (Lock(driver, true) != Ok) return false;
  const bool ejected =
      driver.IsImageRecorder() || Switch(driver, DriveProperty::EjectNow, true) == Ok;
  Lock(driver, false);
  return ejected;
}

bool CDriveLocker::ForgetDrives(std::optional<int32_t> letter_index) {
  std::lock_guard lock(mutex_);
  bool found = false;
  for (auto entry = records_.begin(); entry != records_.end();) {
    Record& record = entry->second;
    const bool meant = !letter_index || record.letter_index == letter_index;
    const bool held = record.drive_locks > 0 || record.IsBurning();
    found |= meant;
    if (meant) record.letter_age.reset();
    entry = meant && !held ? records_.erase(entry) : std::next(entry);
  }
  return found;
}

DriveLockResult CDriveLocker::SupplyDriveData(uint32_t id, std::span<const uint8_t> data) {
  CDriveDataRetriever retriever(id, data);
  return service_ ? service_->SupplyData(id, retriever) : Ok;
}

DriveLockResult CDriveLocker::QueryDriveData(uint32_t id, std::span<uint8_t> buffer,
                                             uint32_t& size) {
  std::unique_ptr<IDriveDataRetriever> object;
  const DriveLockResult result = service_ ? service_->GetDataObject(id, object) : Failed;
  if (result != Ok) return result;
  return object->GetData(id, buffer.data(), static_cast<uint32_t>(buffer.size()), &size);
}

void CDriveLocker::AddClientValue(uint32_t value) {
  std::lock_guard lock(client_values_mutex_);
  if (value != 0) client_values_.insert(value);
}

std::set<uint32_t> CDriveLocker::GetClientValues() const {
  std::lock_guard lock(client_values_mutex_);
  return client_values_;
}

void CDriveLocker::EnterScope(CDRDriver& driver, DriveProperty shared_switch) {
  std::lock_guard lock(mutex_);
  ++scopes_[{&driver, shared_switch}];
}

bool CDriveLocker::LeaveScope(CDRDriver& driver, DriveProperty shared_switch) {
  std::lock_guard lock(mutex_);
  return --scopes_[{&driver, shared_switch}] == 0;
}

bool CDriveLocker::IsInScope(CDRDriver& driver, DriveProperty shared_switch) {
  std::lock_guard lock(mutex_);
  return scopes_[{&driver, shared_switch}] > 0;
}

}  // namespace vorx
