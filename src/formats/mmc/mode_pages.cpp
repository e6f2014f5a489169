#include "formats/mmc/mode_pages.h"

namespace vorx::mmc {
namespace {

constexpr size_t kModeHeaderSize = 8;
constexpr size_t kBlockDescriptorLength = 6;
constexpr size_t kPageHeadSize = 2;
constexpr uint8_t kPageCodeMask = 0x3F;

constexpr size_t kBufferKib = 12;
constexpr size_t kMaximumWriteSpeed = 18;
constexpr size_t kWriteSpeedCount = 30;
constexpr size_t kFirstWriteSpeed = 32;
constexpr size_t kWriteSpeedSize = 4;
constexpr size_t kWriteSpeed = 2;

}  // namespace

std::optional<ModeSenseAnswer> ModeSenseAnswer::Parse(ByteView answer) {
  answer = WithinLength16(answer);
  const ByteView rest = answer.Sub(kModeHeaderSize + answer.Be16(kBlockDescriptorLength));
  if (!rest.Contains(0, kPageHeadSize)) return std::nullopt;
  const ByteView page = rest.Sub(0, rest.U8(1) + kPageHeadSize);
  return ModeSenseAnswer{ModePage{static_cast<uint8_t>(rest.U8(0) & kPageCodeMask)},
                         Bytes(page.begin(), page.end())};
}

CapabilitiesPage CapabilitiesPage::Parse(ByteView page) {
  CapabilitiesPage capabilities{.buffer_kib = page.Be16(kBufferKib),
                                .maximum_write_speed = page.Be16(kMaximumWriteSpeed)};
  const ByteView table =
      page.Sub(kFirstWriteSpeed, uint64_t{page.Be16(kWriteSpeedCount)} * kWriteSpeedSize);
  for (size_t at = 0; table.Contains(at, kWriteSpeedSize); at += kWriteSpeedSize) {
    capabilities.write_speeds.push_back(table.Be16(at + kWriteSpeed));
  }
  return capabilities;
}

InquiryData InquiryData::Parse(ByteView answer) {
  return {answer.Text(8, 8), answer.Text(16, 16), answer.Text(32, 4)};
}

}  // namespace vorx::mmc
