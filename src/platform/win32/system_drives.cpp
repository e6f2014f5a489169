#include "platform/system_drives.h"

#include <windows.h>
// These need windows.h first.
#include <ntddscsi.h>
#include <shlobj.h>
#include <winioctl.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/unicode.h"
#include "platform/win32/wide_text.h"

namespace vorx::platform {
namespace {

constexpr int kMaxDrives = 64;
constexpr size_t kMaxTransferSize = 64 * 1024;  // what every host adapter carries
constexpr UCHAR kStatusCheckCondition = 0x02;
constexpr UCHAR kStatusBusy = 0x08;

// What a DOS device name stands for, without the folders in front: "CdRom0" for "E:".
std::string DosDeviceTarget(const std::string& name) {
  char target[MAX_PATH] = {};
  if (QueryDosDeviceA(name.c_str(), target, sizeof target - 1) == 0) return {};
  const char* backslash = std::strrchr(target, '\\');
  return backslash ? backslash + 1 : target;
}

std::map<int, char> LettersByNumber() {
  std::map<int, char> letters;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (const auto number = CdRomNumber(DosDeviceTarget({letter, ':'}))) {
      letters.emplace(*number, letter);
    }
  }
  return letters;
}

std::u16string MachineWideFolder() {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) {
    GetTempPathW(MAX_PATH, path);
  }
  return std::u16string(AsUtf16(path)) + u'\\';
}

ScsiStatus StatusOfSystemError(DWORD error) {
  switch (error) {
    case ERROR_SEM_TIMEOUT: return ScsiStatus::TimedOut;
    case ERROR_BUSY: return ScsiStatus::Busy;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED: return ScsiStatus::NoDevice;
    default: return ScsiStatus::Failed;
  }
}

ScsiStatus StatusOfDevice(UCHAR status) {
  if (status == 0) return ScsiStatus::Good;
  if (status == kStatusCheckCondition) return ScsiStatus::CheckCondition;
  return status == kStatusBusy ? ScsiStatus::Busy : ScsiStatus::Failed;
}

class PassThroughTransport final : public ScsiTransport {
 public:
  explicit PassThroughTransport(HANDLE device) : device_(device) {}
  ~PassThroughTransport() override { CloseHandle(device_); }

  ScsiResult Execute(const ScsiCommand& command) override {
    ScsiResult result;
    struct Request {
      SCSI_PASS_THROUGH_DIRECT head;
      decltype(result.sense) sense;
    } request{};
    const size_t length = command.in.size() + command.out.size();
    if (length > kMaxTransferSize || command.cdb.size() > sizeof request.head.Cdb) return result;

    request.head.Length = sizeof request.head;
    request.head.CdbLength = command.cdb.size();
    std::ranges::copy(command.cdb, request.head.Cdb);
    request.head.SenseInfoLength = request.sense.size();
    request.head.SenseInfoOffset = offsetof(Request, sense);
    request.head.TimeOutValue = std::chrono::ceil<std::chrono::seconds>(command.timeout).count();
    request.head.DataIn = !command.in.empty()    ? SCSI_IOCTL_DATA_IN
                          : !command.out.empty() ? SCSI_IOCTL_DATA_OUT
                                                 : SCSI_IOCTL_DATA_UNSPECIFIED;
    request.head.DataBuffer = length ? buffer_ : nullptr;
    request.head.DataTransferLength = length;
    std::ranges::copy(command.out, buffer_);
    std::fill_n(buffer_, command.in.size(), 0);  // some adapters never report a short transfer

    if (!Control(IOCTL_SCSI_PASS_THROUGH_DIRECT, &request, sizeof request, sizeof request)) {
      result.status = StatusOfSystemError(GetLastError());
      return result;
    }
    result.status = StatusOfDevice(request.head.ScsiStatus);
    result.sense = request.sense;
    result.transferred = std::min<size_t>(request.head.DataTransferLength, length);
    if (!command.in.empty()) std::copy_n(buffer_, result.transferred, command.in.data());
    return result;
  }

  size_t MaxTransferSize() const override { return kMaxTransferSize; }

  bool ClaimMedium(bool claim) override {
    if (!claim) return Control(FSCTL_UNLOCK_VOLUME);
    if (!Control(FSCTL_LOCK_VOLUME)) return false;
    Control(FSCTL_DISMOUNT_VOLUME);  // fails when nothing is mounted
    return true;
  }

  bool SuspendPolling(bool suspend) override {
    if (suspend == polling_suspended_) return true;  // the system counts these requests
    BOOLEAN disable = suspend;
    if (!Control(IOCTL_STORAGE_MCN_CONTROL, &disable, sizeof disable)) return false;
    polling_suspended_ = suspend;
    return true;
  }

 private:
  bool Control(DWORD code, void* data = nullptr, DWORD in_size = 0, DWORD out_size = 0) {
    DWORD returned = 0;
    return DeviceIoControl(device_, code, data, in_size, out_size ? data : nullptr, out_size,
                           &returned, nullptr);
  }

  // Adapters demand aligned memory, which a caller's buffer need not be.
  alignas(4096) uint8_t buffer_[kMaxTransferSize];
  const HANDLE device_;
  bool polling_suspended_ = false;
};

HANDLE OpenDevice(const std::string& name) {
  return CreateFileA(("\\\\.\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

std::vector<OpticalDrive> ListSystemDrives() {
  std::map<int, char> letters = LettersByNumber();
  std::vector<OpticalDrive> drives;
  for (int number = 0; number < kMaxDrives; ++number) {
    const std::string name = CdRomName(number);
    if (DosDeviceTarget(name).empty()) continue;
    drives.push_back({.number = number,
                      .letter = letters[number],
                      .lock_path = MachineWideFolder() + FromUtf8("vorx-" + name + ".lock")});
  }
  return drives;
}

std::unique_ptr<ScsiTransport> OpenSystemDrive(int number) {
  const HANDLE device = OpenDevice(CdRomName(number));
  if (device == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<PassThroughTransport>(device);
}

}  // namespace vorx::platform
