#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string_view>

#include "platform/format.h"
#include "platform/process.h"
#include "platform/unicode.h"

namespace vorx::platform {
using vorx::FromUtf8;
using vorx::ToUtf8;
namespace {

// "3=/dev/pts/4;5=/dev/ttyUSB0"
std::string FindMappedDevice(int number) {
  const std::string map = ToUtf8(GetEnvironmentText(FromUtf8(kSerialDevicesVariable)));
  const std::string key = std::to_string(number) + "=";
  for (size_t start = 0; start <= map.size();) {
    size_t end = map.find(';', start);
    if (end == std::string::npos) end = map.size();
    const std::string_view entry = std::string_view(map).substr(start, end - start);
    if (entry.starts_with(key)) return std::string(entry.substr(key.size()));
    start = end + 1;
  }
  return {};
}

std::string DeviceOf(int number) {
  std::string device = FindMappedDevice(number);
  return device.empty() ? "/dev/ttyS" + std::to_string(number - 1) : device;
}

speed_t SpeedOf(uint32_t baud) {
  struct Speed {
    uint32_t baud;
    speed_t code;
  };
  constexpr Speed kSpeeds[] = {{1200, B1200},   {2400, B2400},     {4800, B4800},
                               {9600, B9600},   {19200, B19200},   {38400, B38400},
                               {57600, B57600}, {115200, B115200}, {230400, B230400}};
  for (const Speed& speed : kSpeeds) {
    if (speed.baud == baud) return speed.code;
  }
  return B38400;
}

tcflag_t ByteSizeOf(uint8_t bits) {
  switch (bits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
  }
}

class PosixSerialPort final : public SerialPort {
 public:
  explicit PosixSerialPort(int descriptor) : descriptor_(descriptor) {}
  ~PosixSerialPort() override { close(descriptor_); }

  bool Save() override { return tcgetattr(descriptor_, &saved_) == 0; }
  bool Restore() override { return tcsetattr(descriptor_, TCSANOW, &saved_) == 0; }

  bool Configure(const SerialLine& line) override {
    termios settings{};
    if (tcgetattr(descriptor_, &settings) != 0) return false;
    cfmakeraw(&settings);  // binary: no byte is translated or taken as a signal
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | ByteSizeOf(line.byte_size);
    if (line.check_parity) {
      settings.c_cflag =
          *line.check_parity ? settings.c_cflag | PARENB : settings.c_cflag & ~PARENB;
    }
    if (line.stop_bits) {
      settings.c_cflag =
          *line.stop_bits == StopBits::One ? settings.c_cflag & ~CSTOPB : settings.c_cflag | CSTOPB;
    }
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, SpeedOf(line.baud));
    cfsetospeed(&settings, SpeedOf(line.baud));
    if (tcsetattr(descriptor_, TCSANOW, &settings) != 0) return false;
    int dtr = TIOCM_DTR;
    ioctl(descriptor_, TIOCMBIS, &dtr);  // a pseudo-terminal has no DTR line
    return true;
  }

  uint32_t Read(void* buffer, uint32_t count) override {
    const ssize_t done = read(descriptor_, buffer, count);
    return done > 0 ? static_cast<uint32_t>(done) : 0;
  }
  uint32_t Write(const void* buffer, uint32_t count) override {
    const ssize_t done = write(descriptor_, buffer, count);
    return done > 0 ? static_cast<uint32_t>(done) : 0;
  }
  void WaitReadable(std::chrono::milliseconds timeout) override { Wait(POLLIN, timeout); }
  void WaitWritable(std::chrono::milliseconds timeout) override { Wait(POLLOUT, timeout); }
  void Drain() override { tcdrain(descriptor_); }

 private:
  void Wait(short events, std::chrono::milliseconds timeout) {
    pollfd port{.fd = descriptor_, .events = events, .revents = 0};
    poll(&port, 1, static_cast<int>(timeout.count()));
  }

  const int descriptor_;
  termios saved_{};
};

}  // namespace

std::unique_ptr<SerialPort> SerialPort::Open(int number) {
  const int descriptor = open(DeviceOf(number).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  if (!isatty(descriptor)) {
    close(descriptor);
    return nullptr;
  }
  return std::make_unique<PosixSerialPort>(descriptor);
}

}  // namespace vorx::platform
