#include "platform/flags.h"
#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

constexpr uint32_t kBufferKiB = 2048;
constexpr size_t kModeHeaderSize = 8;
constexpr uint8_t kWriteParametersPage = 0x05;
constexpr uint8_t kCapabilitiesPage = 0x2A;
constexpr size_t kWriteParametersSize = 0x34;

// In kB/s of 1000 bytes, the fastest first. An empty drive answers for CD.
std::vector<uint32_t> WriteSpeeds(const Request& request) {
  const Disc& disc = request.disc;
  if (!request.drive.traits.can_write) return {};
  if (!request.has_medium() || disc.profile == Profile::CdR) return {8467, 5645, 2822, 1411};
  if (disc.is_pressed()) return {};
  if (disc.is_cd()) return {1764, 706};
  if (disc.is_bd())
    return disc.is_erasable() ? std::vector{8990u} : std::vector{26970u, 17980u, 8990u};
  return disc.is_erasable() ? std::vector{5540u, 3324u} : std::vector{22160u, 11080u, 5540u};
}

uint32_t ReadSpeed(const Request& request) {
  if (!request.has_medium() || request.disc.is_cd()) return 8467;
  return request.disc.is_bd() ? 35960 : 22160;
}

// The drive settles on the fastest speed that is not above the wish.
uint32_t ChosenWriteSpeed(const Request& request, uint32_t wish) {
  uint32_t chosen = 0;
  for (const uint32_t speed : WriteSpeeds(request)) {
    chosen = speed;
    if (speed <= wish) break;
  }
  return chosen;
}

Reply WriteParametersPage(const WriteParameters& parameters) {
  Reply page(kWriteParametersSize);
  page[2] =
      parameters.underrun_protection << 6 | parameters.test_write << 4 | ToNumber(parameters.type);
  page[3] = (parameters.next_session_allowed ? 0xC0 : 0) | parameters.fixed_packets << 5 |
            parameters.track_mode;
  page[4] = parameters.block_type;
  page[8] = parameters.session_format;
  WriteBigEndian32(&page[10], parameters.packet_size);
  WriteBigEndian16(&page[14], 150);  // audio pause
  return page;
}

Reply CapabilitiesPage(const Request& request) {
  const DriveState& drive = request.drive;
  const std::vector<uint32_t> speeds = WriteSpeeds(request);
  Reply page(32 + 4 * speeds.size());
  page[2] = 0x3F;  // reads every CD and DVD
  if (drive.traits.can_write) page[3] = 0x33 | drive.traits.can_test_write << 2;
  page[4] = 0x70 | drive.traits.underrun_protection << 7;  // multisession, both Mode 2 forms
  page[6] = 0x29 | drive.removal_prevented << 1;           // tray, eject, lock
  WriteBigEndian16(&page[8], ReadSpeed(request));
  WriteBigEndian16(&page[12], kBufferKiB);
  WriteBigEndian16(&page[14], drive.read_speed ? drive.read_speed : ReadSpeed(request));
  WriteBigEndian16(&page[18], ChosenWriteSpeed(request, UINT32_MAX));
  WriteBigEndian16(&page[28],
                   ChosenWriteSpeed(request, drive.write_speed ? drive.write_speed : UINT32_MAX));
  WriteBigEndian16(&page[30], speeds.size());
  for (size_t i = 0; i < speeds.size(); ++i) WriteBigEndian16(&page[34 + 4 * i], speeds[i]);
  return page;
}

WriteParameters ParseWriteParameters(ByteView page, const DriveTraits& traits) {
  const int multi_session = page.U8(3) >> 6;
  const WriteParameters parameters{
      .type = static_cast<WriteParameters::Type>(page.U8(2) & 0x0F),
      .test_write = (page.U8(2) & 0x10) != 0,
      .underrun_protection = (page.U8(2) & 0x40) != 0,
      .next_session_allowed = multi_session == 3,
      .fixed_packets = (page.U8(3) & 0x20) != 0,
      .track_mode = static_cast<uint8_t>(page.U8(3) & 0x0F),
      .block_type = static_cast<uint8_t>(page.U8(4) & 0x0F),
      .session_format = page.U8(8),
      .packet_size = page.Be32(10),
  };
  Require(parameters.type <= WriteParameters::Type::SessionAtOnce && multi_session != 2 &&
              (traits.can_test_write || !parameters.test_write) &&
              (traits.underrun_protection || !parameters.underrun_protection),
          Sense::InvalidFieldInParameters);
  return parameters;
}

}  // namespace

Reply Inquiry(const Request& request) {
  constexpr std::string_view kRecorder = "VORX    SIMULATED DRIVE 1.00";
  constexpr std::string_view kReader = "VORX    SIMULATED READER1.00";
  Require((request.cdb.U8(1) & 0x01) == 0, Sense::InvalidFieldInCdb);  // no vital product data
  Reply reply = {0x05, 0x80, 0x00, 0x32, 31, 0, 0, 0};
  for (const char c : request.drive.traits.can_write ? kRecorder : kReader) reply.push_back(c);
  return reply;
}

// Sense data travel with the command that caused them, so only progress is left to fetch.
Reply RequestSense(const Request& request) {
  Reply reply(18);
  reply[0] = 0x70;
  reply[7] = 10;
  if (Disc& disc = request.disc; disc.formatting) {
    reply[12] = reply[13] = 0x04;  // format in progress
    reply[15] = 0x80;
    WriteBigEndian16(&reply[16], disc.format_quarters * 0x4000);
    disc.formatting = ++disc.format_quarters < 4;
  }
  return reply;
}

void OpenTray(DriveState& drive) {
  drive.tray_open = true;
  drive.test_written = drive.test_reserved = 0;
  drive.disc.formatting = false;
}

void CloseTray(DriveState& drive) {
  if (!drive.tray_open) return;
  drive.tray_open = false;
  drive.write_speed = drive.read_speed = 0;
  if (drive.disc.present()) drive.attention = Sense::MediumMayHaveChanged;
}

Reply StartStopUnit(const Request& request) {
  DriveState& drive = request.drive;
  const bool load_eject = request.cdb.U8(4) & 0x02;
  const bool start = request.cdb.U8(4) & 0x01;
  if (load_eject && start) {
    Require(drive.traits.can_close_tray, Sense::InvalidFieldInCdb);
    CloseTray(drive);
  } else if (load_eject) {
    Require(!drive.removal_prevented, Sense::RemovalPrevented);
    Require(!drive.cache_dirty, Sense::CommandSequenceError);
    OpenTray(drive);
  }
  return {};
}

Reply PreventAllowRemoval(const Request& request) {
  const bool persistent = request.cdb.U8(4) & 0x02;
  if (!persistent) request.drive.removal_prevented = request.cdb.U8(4) & 0x01;
  return {};
}

Reply ModeSense(const Request& request) {
  const uint8_t code = request.cdb.U8(2);  // current values only
  Require(
      code == kCapabilitiesPage || (code == kWriteParametersPage && request.drive.traits.can_write),
      Sense::InvalidFieldInCdb);
  Reply reply = code == kCapabilitiesPage ? CapabilitiesPage(request)
                                          : WriteParametersPage(request.drive.parameters);
  reply[0] = code;
  reply[1] = reply.size() - 2;
  reply.insert(reply.begin(), kModeHeaderSize, 0);
  WriteBigEndian16(&reply[0], reply.size() - 2);
  return reply;
}

Reply ModeSelect(const Request& request) {
  const bool page_format = request.cdb.U8(1) & 0x10;
  Require(page_format && request.drive.traits.can_write, Sense::InvalidFieldInCdb);
  Require(request.cdb.Be16(7) == request.data.size() &&
              request.data.size() == kModeHeaderSize + kWriteParametersSize,
          Sense::ParameterListLengthError);
  const ByteView page = request.data.Sub(kModeHeaderSize);
  // The mode data length is reserved here, and there are no block descriptors.
  Require(request.data.Be16(0) == 0 && request.data.Be16(6) == 0 &&
              page.U8(0) == kWriteParametersPage && page.U8(1) == page.size() - 2,
          Sense::InvalidFieldInParameters);
  Require(!request.drive.cache_dirty || !request.disc.obeys_write_parameters(),
          Sense::CommandSequenceError);
  request.drive.parameters = ParseWriteParameters(page, request.drive.traits);
  return {};
}

Reply GetPerformance(const Request& request) {
  constexpr uint8_t kWriteSpeedDescriptors = 0x03;
  Require(request.cdb.U8(10) == kWriteSpeedDescriptors, Sense::InvalidFieldInCdb);
  const std::vector<uint32_t> speeds = WriteSpeeds(request);
  Reply reply(8 + 16 * speeds.size());
  WriteBigEndian32(&reply[0], reply.size() - 4);
  for (size_t i = 0; i < speeds.size(); ++i) {
    uint8_t* descriptor = &reply[8 + 16 * i];
    WriteBigEndian32(descriptor + 4, request.disc.capacity);
    WriteBigEndian32(descriptor + 8, ReadSpeed(request));
    WriteBigEndian32(descriptor + 12, speeds[i]);
  }
  reply.resize(std::min<size_t>(reply.size(), 8 + 16 * request.cdb.Be16(8)));
  return reply;
}

Reply SetCdSpeed(const Request& request) {
  if (request.has_medium() && !request.disc.is_cd()) return {};  // it has no effect there
  request.drive.read_speed = std::min<uint32_t>(request.cdb.Be16(2), ReadSpeed(request));
  request.drive.write_speed = ChosenWriteSpeed(request, request.cdb.Be16(4));
  return {};
}

Reply SetStreaming(const Request& request) {
  constexpr size_t kDescriptorSize = 28;
  const ByteView descriptor = request.data;
  Require(request.cdb.U8(8) == 0, Sense::InvalidFieldInCdb);
  Require(request.cdb.Be16(9) == kDescriptorSize && descriptor.size() == kDescriptorSize,
          Sense::ParameterListLengthError);
  Require(descriptor.Be32(4) <= descriptor.Be32(8) && descriptor.Be32(16) != 0 &&
              descriptor.Be32(24) != 0,
          Sense::InvalidFieldInParameters);
  const auto rate = [&](size_t at) {  // kilobytes in so many milliseconds
    return static_cast<uint32_t>(std::min<uint64_t>(
        descriptor.Be32(at) * uint64_t{1000} / descriptor.Be32(at + 4), UINT32_MAX));
  };
  request.drive.read_speed = std::min(rate(12), ReadSpeed(request));
  request.drive.write_speed = ChosenWriteSpeed(request, rate(20));
  return {};
}

Reply ReadBufferCapacity(const Request& request) {
  constexpr uint32_t kBytes = kBufferKiB * 1024;
  Reply reply(12);
  WriteBigEndian16(&reply[0], reply.size() - 2);
  WriteBigEndian32(&reply[4], kBytes);
  WriteBigEndian32(&reply[8], request.drive.cache_dirty ? kBytes / 16 : kBytes);
  return reply;
}

}  // namespace vorx::test
