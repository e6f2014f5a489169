#include "formats/mmc/mode_pages.h"

#include <algorithm>

namespace vorx::mmc {
namespace {

constexpr size_t kBlockDescriptorLength = 6;
constexpr size_t kPageHeadSize = 2;
constexpr uint8_t kPageCodeMask = 0x3F;

// Of the capabilities page.
constexpr size_t kReads = 2;
constexpr size_t kWrites = 3;
constexpr size_t kAbilities = 4;
constexpr size_t kCdDa = 5;
constexpr size_t kMechanism = 6;
constexpr size_t kMaximumReadSpeed = 8;
constexpr size_t kBufferKib = 12;
constexpr size_t kCurrentReadSpeed = 14;
constexpr size_t kMaximumWriteSpeed = 18;
constexpr size_t kCurrentWriteSpeed = 28;
constexpr size_t kWriteSpeedCount = 30;
constexpr size_t kFirstWriteSpeed = 32;
constexpr size_t kWriteSpeedSize = 4;
constexpr size_t kWriteSpeed = 2;

// Of the write parameters page.
constexpr size_t kWriteTypeByte = 2;
constexpr uint8_t kUnderrunFree = 0x40;
constexpr uint8_t kLinkSizeValid = 0x20;
constexpr uint8_t kTestWrite = 0x10;
constexpr size_t kTrackModeByte = 3;
constexpr int kMultiSessionShift = 6;
constexpr uint8_t kFixedPackets = 0x20;
constexpr uint8_t kCopy = 0x10;
constexpr uint8_t kLowNibble = 0x0F;
constexpr size_t kBlockType = 4;
constexpr size_t kLinkSize = 5;
constexpr size_t kHostApplicationCode = 7;
constexpr uint8_t kHostApplicationMask = 0x3F;
constexpr size_t kSessionFormat = 8;
constexpr size_t kPacketSize = 10;
constexpr size_t kAudioPause = 14;
constexpr size_t kCatalogNumber = 16;
constexpr size_t kIsrc = 32;
constexpr size_t kSubHeader = 48;
constexpr size_t kVendorSpecific = 52;

// Of a streaming descriptor.
constexpr int kRotationShift = 3;
constexpr uint8_t kRotationMask = 0x03;
constexpr uint8_t kRestoreDefaults = 0x04;
constexpr uint8_t kExact = 0x02;
constexpr uint8_t kRandomAccess = 0x01;
constexpr size_t kStartBlock = 4;
constexpr size_t kEndBlock = 8;
constexpr size_t kReadSize = 12;
constexpr size_t kReadTime = 16;
constexpr size_t kWriteSize = 20;
constexpr size_t kWriteTime = 24;

// Of INQUIRY's standard data.
constexpr uint8_t kRemovable = 0x80;
constexpr uint8_t kNormalAca = 0x20;
constexpr uint8_t kHierarchicalSupport = 0x10;
constexpr size_t kAdditionalLength = 4;
constexpr size_t kVendor = 8, kVendorSize = 8;
constexpr size_t kProduct = 16, kProductSize = 16;
constexpr size_t kRevision = 32, kRevisionSize = 4;

void PutText(Bytes& bytes, size_t at, size_t size, std::string_view text) {
  std::fill_n(&bytes[at], size, ' ');
  std::ranges::copy(text.substr(0, size), &bytes[at]);
}

template <size_t kSize>
std::array<uint8_t, kSize> ArrayAt(ByteView bytes, size_t at) {
  std::array<uint8_t, kSize> array{};
  for (size_t i = 0; i < kSize; ++i) array[i] = bytes.U8(at + i);
  return array;
}

Bytes WithHead(ModePage code, Bytes page) {
  page[0] = static_cast<uint8_t>(code);  // without the bit that says it can be saved
  page[1] = static_cast<uint8_t>(page.size() - kPageHeadSize);
  return page;
}

}  // namespace

std::optional<ModeSenseAnswer> ModeSenseAnswer::Parse(ByteView answer) {
  answer = WithinLength16(answer);
  const ByteView rest = answer.Sub(kModeHeaderSize + answer.Be16(kBlockDescriptorLength));
  if (!rest.Contains(0, kPageHeadSize)) return std::nullopt;
  const ByteView page = rest.Sub(0, rest.U8(1) + kPageHeadSize);
  return ModeSenseAnswer{ModePage{static_cast<uint8_t>(rest.U8(0) & kPageCodeMask)},
                         Bytes(page.begin(), page.end())};
}

Bytes ModeSenseAnswer::Write() const {
  Bytes answer(kModeHeaderSize);
  answer.insert(answer.end(), page.begin(), page.end());
  if (answer.size() > kModeHeaderSize) answer[kModeHeaderSize] = static_cast<uint8_t>(code);
  return WithLength16(std::move(answer));
}

Bytes WriteModeSelectList(ByteView page) {
  Bytes list(kModeHeaderSize);
  list.insert(list.end(), page.begin(), page.end());
  return list;
}

std::optional<ModeSelectPage> ParseModeSelectList(ByteView list) {
  const ByteView page = list.Sub(kModeHeaderSize);
  const bool one_page =
      page.Contains(0, kPageHeadSize) && page.size() == page.U8(1) + kPageHeadSize;
  const bool bare_code = (page.U8(0) & ~kPageCodeMask) == 0;
  if (list.Be16(0) != 0 || list.Be16(kBlockDescriptorLength) != 0 || !one_page || !bare_code)
    return std::nullopt;
  return ModeSelectPage{ModePage{page.U8(0)}, page};
}

CapabilitiesPage CapabilitiesPage::Parse(ByteView page) {
  CapabilitiesPage capabilities{.reads = page.U8(kReads),
                                .writes = page.U8(kWrites),
                                .abilities = page.U8(kAbilities),
                                .cd_da = page.U8(kCdDa),
                                .mechanism = page.U8(kMechanism),
                                .maximum_read_speed = page.Be16(kMaximumReadSpeed),
                                .buffer_kib = page.Be16(kBufferKib),
                                .current_read_speed = page.Be16(kCurrentReadSpeed),
                                .maximum_write_speed = page.Be16(kMaximumWriteSpeed),
                                .current_write_speed = page.Be16(kCurrentWriteSpeed)};
  const ByteView table =
      page.Sub(kFirstWriteSpeed, uint64_t{page.Be16(kWriteSpeedCount)} * kWriteSpeedSize);
  for (size_t at = 0; table.Contains(at, kWriteSpeedSize); at += kWriteSpeedSize) {
    capabilities.write_speeds.push_back(table.Be16(at + kWriteSpeed));
  }
  return capabilities;
}

Bytes CapabilitiesPage::Write() const {
  Bytes page(kFirstWriteSpeed + kWriteSpeedSize * write_speeds.size());
  page[kReads] = reads;
  page[kWrites] = writes;
  page[kAbilities] = abilities;
  page[kCdDa] = cd_da;
  page[kMechanism] = mechanism;
  WriteBigEndian16(&page[kMaximumReadSpeed], maximum_read_speed);
  WriteBigEndian16(&page[kBufferKib], buffer_kib);
  WriteBigEndian16(&page[kCurrentReadSpeed], current_read_speed);
  WriteBigEndian16(&page[kMaximumWriteSpeed], maximum_write_speed);
  WriteBigEndian16(&page[kCurrentWriteSpeed], current_write_speed);
  WriteBigEndian16(&page[kWriteSpeedCount], static_cast<uint16_t>(write_speeds.size()));
  for (size_t i = 0; i < write_speeds.size(); ++i) {
    WriteBigEndian16(&page[kFirstWriteSpeed + kWriteSpeedSize * i + kWriteSpeed],
                     static_cast<uint16_t>(write_speeds[i]));
  }
  return WithHead(ModePage::Capabilities, std::move(page));
}

std::optional<WriteParametersPage> WriteParametersPage::Parse(ByteView page) {
  const uint8_t length = page.U8(1);
  if (length < kShortestLength || page.size() != length + kPageHeadSize) return std::nullopt;
  const uint8_t type_byte = page.U8(kWriteTypeByte);
  const uint8_t mode_byte = page.U8(kTrackModeByte);
  const ByteView vendor_specific = page.Sub(kVendorSpecific);
  return WriteParametersPage{
      .underrun_protection = (type_byte & kUnderrunFree) != 0,
      .link_size_valid = (type_byte & kLinkSizeValid) != 0,
      .test_write = (type_byte & kTestWrite) != 0,
      .write_type = WriteType{static_cast<uint8_t>(type_byte & kLowNibble)},
      .multi_session = static_cast<uint8_t>(mode_byte >> kMultiSessionShift),
      .fixed_packets = (mode_byte & kFixedPackets) != 0,
      .copy = (mode_byte & kCopy) != 0,
      .track_mode = static_cast<uint8_t>(mode_byte & kLowNibble),
      .block_type = static_cast<uint8_t>(page.U8(kBlockType) & kLowNibble),
      .link_size = page.U8(kLinkSize),
      .host_application_code =
          static_cast<uint8_t>(page.U8(kHostApplicationCode) & kHostApplicationMask),
      .session_format = page.U8(kSessionFormat),
      .packet_size = page.Be32(kPacketSize),
      .audio_pause = page.Be16(kAudioPause),
      .catalog_number = ArrayAt<16>(page, kCatalogNumber),
      .isrc = ArrayAt<16>(page, kIsrc),
      .sub_header = ArrayAt<4>(page, kSubHeader),
      .vendor_specific = Bytes(vendor_specific.begin(), vendor_specific.end()),
      .length = length,
  };
}

Bytes WriteParametersPage::Write() const {
  const size_t size = size_t{length} + kPageHeadSize;
  Bytes page(std::max(size, kVendorSpecific));
  page[kWriteTypeByte] = static_cast<uint8_t>(
      If(underrun_protection, kUnderrunFree) | If(link_size_valid, kLinkSizeValid) |
      If(test_write, kTestWrite) | (static_cast<uint8_t>(write_type) & kLowNibble));
  page[kTrackModeByte] =
      static_cast<uint8_t>(multi_session << kMultiSessionShift | If(fixed_packets, kFixedPackets) |
                           If(copy, kCopy) | (track_mode & kLowNibble));
  page[kBlockType] = block_type & kLowNibble;
  page[kLinkSize] = link_size;
  page[kHostApplicationCode] = host_application_code & kHostApplicationMask;
  page[kSessionFormat] = session_format;
  WriteBigEndian32(&page[kPacketSize], packet_size);
  WriteBigEndian16(&page[kAudioPause], audio_pause);
  std::ranges::copy(catalog_number, &page[kCatalogNumber]);
  std::ranges::copy(isrc, &page[kIsrc]);
  std::ranges::copy(sub_header, &page[kSubHeader]);
  page.resize(kVendorSpecific);
  page.insert(page.end(), vendor_specific.begin(), vendor_specific.end());
  page.resize(size);
  return WithHead(ModePage::WriteParameters, std::move(page));
}

std::array<uint8_t, 16> NumberField(std::string_view number) {
  constexpr uint8_t kValid = 0x80;
  std::array<uint8_t, 16> field{};
  field[0] = kValid;
  std::ranges::copy(number.substr(0, field.size() - 1), field.begin() + 1);
  return field;
}

std::optional<std::string> NumberOfField(const std::array<uint8_t, 16>& field, size_t length) {
  constexpr uint8_t kValid = 0x80;
  if (!(field[0] & kValid)) return std::nullopt;
  length = std::min(length, field.size() - 1);
  return std::string(field.begin() + 1, field.begin() + 1 + length);
}

std::optional<StreamingDescriptor> StreamingDescriptor::Parse(ByteView list) {
  if (list.size() != kSize) return std::nullopt;
  const uint8_t flags = list.U8(0);
  return StreamingDescriptor{
      .restore_defaults = (flags & kRestoreDefaults) != 0,
      .exact = (flags & kExact) != 0,
      .random_access = (flags & kRandomAccess) != 0,
      .rotation_control = static_cast<uint8_t>(flags >> kRotationShift & kRotationMask),
      .start_block = list.Be32(kStartBlock),
      .end_block = list.Be32(kEndBlock),
      .read_kilobytes = list.Be32(kReadSize),
      .read_milliseconds = list.Be32(kReadTime),
      .write_kilobytes = list.Be32(kWriteSize),
      .write_milliseconds = list.Be32(kWriteTime),
  };
}

Bytes StreamingDescriptor::Write() const {
  Bytes list(kSize);
  list[0] = static_cast<uint8_t>((rotation_control & kRotationMask) << kRotationShift |
                                 If(restore_defaults, kRestoreDefaults) | If(exact, kExact) |
                                 If(random_access, kRandomAccess));
  WriteBigEndian32(&list[kStartBlock], start_block);
  WriteBigEndian32(&list[kEndBlock], end_block);
  WriteBigEndian32(&list[kReadSize], read_kilobytes);
  WriteBigEndian32(&list[kReadTime], read_milliseconds);
  WriteBigEndian32(&list[kWriteSize], write_kilobytes);
  WriteBigEndian32(&list[kWriteTime], write_milliseconds);
  return list;
}

InquiryData InquiryData::Parse(ByteView answer) {
  const uint8_t format_byte = answer.U8(3);
  return {.device_type = static_cast<uint8_t>(answer.U8(0) & 0x1F),
          .removable = (answer.U8(1) & kRemovable) != 0,
          .version = answer.U8(2),
          .normal_aca = (format_byte & kNormalAca) != 0,
          .hierarchical_support = (format_byte & kHierarchicalSupport) != 0,
          .response_format = static_cast<uint8_t>(format_byte & kLowNibble),
          .vendor = answer.Text(kVendor, kVendorSize),
          .product = answer.Text(kProduct, kProductSize),
          .revision = answer.Text(kRevision, kRevisionSize)};
}

Bytes InquiryData::Write() const {
  Bytes answer(kInquirySize);
  answer[0] = device_type;
  answer[1] = If(removable, kRemovable);
  answer[2] = version;
  answer[3] = static_cast<uint8_t>(If(normal_aca, kNormalAca) |
                                   If(hierarchical_support, kHierarchicalSupport) |
                                   (response_format & kLowNibble));
  answer[kAdditionalLength] = kInquirySize - kAdditionalLength - 1;
  PutText(answer, kVendor, kVendorSize, vendor);
  PutText(answer, kProduct, kProductSize, product);
  PutText(answer, kRevision, kRevisionSize, revision);
  return answer;
}

}  // namespace vorx::mmc
