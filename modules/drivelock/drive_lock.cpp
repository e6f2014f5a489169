/*
 * Keeps optical drives locked for a named client and passes blocks of data on. Client turns a
 * device name into a drive number, takes that drive's lock file for the first kind of lock and
 * drops it with the last. SupplyData copies a block out of a retriever, and GetDataObject hands it
 * out again as a DataBlock. One mutex guards both the held drives and the stored blocks.
 */
#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "contracts/drive/drive_lock_service.h"
#include "platform/optical_drives.h"
#include "support/scsi/drive_lock_file.h"

namespace vorx::drivelock {
namespace {

using enum DriveLockResult;

class DataBlock final : public IDriveDataRetriever {
 public:
  DataBlock(uint32_t id, std::vector<uint8_t> bytes) : id_(id), bytes_(std::move(bytes)) {}

  // Without a buffer, `size` receives the full length; with one, the count copied. A short buffer
  // is no error: 4 bytes of room for a 10-byte block give 4 and Ok.
  DriveLockResult GetData(uint32_t id, void* buffer, uint32_t buffer_size,
                          uint32_t* size) override {
    if (id != id_) return NoData;
    if (!size) return InvalidArgument;
    *size = buffer ? std::min<size_t>(buffer_size, bytes_.size()) : bytes_.size();
    if (buffer) std::copy_n(bytes_.begin(), *size, static_cast<uint8_t*>(buffer));
    return Ok;
  }

 private:
  uint32_t id_;
  std::vector<uint8_t> bytes_;
};

class Client final : public IDriveLockService {
 public:
  explicit Client(std::string name) : name_(std::move(name)) {}

  DriveLockResult Lock(std::string_view device, DriveLockKind kind,
                       DriveLockHolder* holder) override {
    if (holder) *holder = {};
    const std::optional<int> number = platform::CdRomNumber(device);
    if (!number) return InvalidArgument;
    const std::lock_guard lock(mutex_);
    if (!held_.contains(*number)) {
      if (const DriveLockResult result = Acquire(*number, holder); result != Ok) return result;
    }
    // The set keeps no count, so locking a kind twice gives AlreadyHeld and a single Unlock ends
    // it.
    return held_[*number].kinds.insert(kind).second ? Ok : AlreadyHeld;
  }

  DriveLockResult Unlock(std::string_view device, DriveLockKind kind) override {
    const std::optional<int> number = platform::CdRomNumber(device);
    if (!number) return InvalidArgument;
    const std::lock_guard lock(mutex_);
    const auto drive = held_.find(*number);
    if (drive == held_.end() || drive->second.kinds.erase(kind) == 0) return NotLocked;
    if (drive->second.kinds.empty()) held_.erase(drive);
    return Ok;
  }

  DriveLockResult SupplyData(uint32_t id, IDriveDataRetriever& retriever) override {
    uint32_t size = 0;
    // The first call, without a buffer, only asks for the length. Both calls run before the mutex
    // is taken, so a retriever may itself call this service without a deadlock.
    DriveLockResult result = retriever.GetData(id, nullptr, 0, &size);
    std::vector<uint8_t> bytes(result == Ok ? size : 0);
    if (!bytes.empty()) result = retriever.GetData(id, bytes.data(), size, &size);
    if (result != Ok) return result;
    const std::lock_guard lock(mutex_);
    data_[id] = std::move(bytes);
    return Ok;
  }

  DriveLockResult GetDataObject(uint32_t id,
                                std::unique_ptr<IDriveDataRetriever>& object) override {
    const std::lock_guard lock(mutex_);
    // The object gets its own copy, so a later SupplyData for the same id leaves it unchanged.
    object = data_.contains(id) ? std::make_unique<DataBlock>(id, data_[id]) : nullptr;
    return object ? Ok : NoData;
  }

 private:
  struct HeldDrive {
    std::unique_ptr<DriveLockFile> file;
    std::set<DriveLockKind> kinds;
  };

  // Runs under the caller's mutex. Nothing enters `held_` unless the lock file was acquired, so a
  // failed Lock leaves no empty entry behind.
  DriveLockResult Acquire(int number, DriveLockHolder* holder) {
    auto file = DriveLockFile::Open(number);
    if (!file) return Failed;
    if (!file->Acquire(name_)) {
      if (holder) *holder = file->ReadHolder();
      return HeldByOther;
    }
    held_[number].file = std::move(file);
    return Ok;
  }

  const std::string name_;
  std::mutex mutex_;
  std::map<int, HeldDrive> held_;
  std::map<uint32_t, std::vector<uint8_t>> data_;
};

}  // namespace

extern "C" DriveLockResult DriveLockerInit(const char* client_name, uint32_t version,
                                           IDriveLockService** service) {
  if (!client_name || !service || version != kDriveLockVersion) return InvalidArgument;
  *service = new Client(client_name);
  return Ok;
}

}  // namespace vorx::drivelock
