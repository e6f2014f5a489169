#include "platform/system_drives.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/drive_nodes.h"
#include "platform/unicode.h"

namespace vorx::platform {
namespace {

constexpr size_t kMaxTransferSize = 64 * 1024;      // what every host adapter carries
constexpr int kOpenFlags = O_NONBLOCK | O_CLOEXEC;  // non-blocking: also without a medium

constexpr int kStatusCheckCondition = 0x02;
constexpr int kStatusBusy = 0x08;
constexpr int kHostNoConnect = 0x01;
constexpr int kHostTimeOut = 0x03;

ScsiStatus StatusOf(const sg_io_hdr_t& request) {
  if (request.host_status == kHostNoConnect) return ScsiStatus::NoDevice;
  if (request.host_status == kHostTimeOut) return ScsiStatus::TimedOut;
  if (request.status == kStatusCheckCondition) return ScsiStatus::CheckCondition;
  if (request.status == kStatusBusy) return ScsiStatus::Busy;
  return (request.info & SG_INFO_OK_MASK) == SG_INFO_OK ? ScsiStatus::Good : ScsiStatus::Failed;
}

class SgTransport final : public ScsiTransport {
 public:
  SgTransport(std::string path, int descriptor) : path_(std::move(path)), device_(descriptor) {}
  ~SgTransport() override {
    if (exclusive_ >= 0) close(exclusive_);
    close(device_);
  }

  ScsiResult Execute(const ScsiCommand& command) override {
    ScsiResult result;
    sg_io_hdr_t request{};
    request.interface_id = 'S';
    request.cmdp = const_cast<uint8_t*>(command.cdb.data());
    request.cmd_len = command.cdb.size();
    request.sbp = result.sense.data();
    request.mx_sb_len = result.sense.size();
    request.timeout = command.timeout.count();
    request.dxfer_direction = SG_DXFER_NONE;
    if (!command.in.empty()) {
      request.dxfer_direction = SG_DXFER_FROM_DEV;
      request.dxferp = command.in.data();
      request.dxfer_len = command.in.size();
    } else if (!command.out.empty()) {
      request.dxfer_direction = SG_DXFER_TO_DEV;
      request.dxferp = const_cast<uint8_t*>(command.out.data());
      request.dxfer_len = command.out.size();
    }
    if (ioctl(device_, SG_IO, &request) != 0) {
      if (errno == ENODEV || errno == ENXIO) result.status = ScsiStatus::NoDevice;
      return result;
    }
    result.status = StatusOf(request);
    result.transferred = request.dxfer_len - std::clamp<int>(request.resid, 0, request.dxfer_len);
    return result;
  }

  size_t MaxTransferSize() const override { return kMaxTransferSize; }

  // An exclusive open for writing does both: it bars mounts, and the kernel stops polling.
  bool ClaimMedium(bool claim) override {
    if (!claim && claimed_) ioctl(device_, BLKFLSBUF);
    return Switch(claimed_, claim);
  }
  bool SuspendPolling(bool suspend) override { return Switch(polling_suspended_, suspend); }

 private:
  bool Switch(bool& wish, bool on) {
    if (on && exclusive_ < 0) {
      exclusive_ = open(path_.c_str(), kOpenFlags | O_RDWR | O_EXCL);
      if (exclusive_ < 0) return false;
    }
    wish = on;
    if (!claimed_ && !polling_suspended_ && exclusive_ >= 0) {
      close(exclusive_);
      exclusive_ = -1;
    }
    return true;
  }

  const std::string path_;
  const int device_;
  int exclusive_ = -1;
  bool claimed_ = false;
  bool polling_suspended_ = false;
};

}  // namespace

std::vector<OpticalDrive> ListSystemDrives() {
  const std::string lock_folder = access("/run/lock", F_OK) == 0 ? "/run/lock/" : "/tmp/";
  std::vector<OpticalDrive> drives;
  for (int number = 0; number < kMaxDrives; ++number) {
    if (access(DevicePath(number).c_str(), F_OK) != 0) continue;
    drives.push_back({.number = number,
                      .letter = LetterOfDrive(number),
                      .lock_path = FromUtf8(lock_folder + "vorx-" + CdRomName(number) + ".lock")});
  }
  return drives;
}

std::unique_ptr<ScsiTransport> OpenSystemDrive(int number) {
  std::string path = DevicePath(number);
  int descriptor = open(path.c_str(), kOpenFlags | O_RDWR);
  if (descriptor < 0) descriptor = open(path.c_str(), kOpenFlags | O_RDONLY);  // it can still read
  if (descriptor < 0) return nullptr;
  return std::make_unique<SgTransport>(std::move(path), descriptor);
}

}  // namespace vorx::platform
