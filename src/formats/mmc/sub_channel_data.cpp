#include "formats/mmc/sub_channel_data.h"

#include <algorithm>

namespace vorx::mmc {
namespace {

constexpr size_t kHeaderSize = 4;
constexpr size_t kAudioStatus = 1;
constexpr size_t kDataLength = 2;
constexpr size_t kFormatCode = 4;
constexpr size_t kAdrControl = 5;
constexpr size_t kTrack = 6;
constexpr size_t kIndex = 7;
constexpr size_t kAbsolute = 8;
constexpr size_t kRelative = 12;
constexpr size_t kValidByte = 8;
constexpr uint8_t kValid = 0x80;
constexpr size_t kNumber = 9;
constexpr size_t kPositionSize = 16;
constexpr size_t kNumberSize = 24;
constexpr size_t kCatalogLength = 13, kIsrcLength = 12;

size_t SizeOf(SubChannelData::Format format) {
  return format == SubChannelData::Format::CurrentPosition ? kPositionSize : kNumberSize;
}

size_t LengthOf(SubChannelData::Format format) {
  return format == SubChannelData::Format::CatalogNumber ? kCatalogLength : kIsrcLength;
}

}  // namespace

std::optional<SubChannelData> SubChannelData::Parse(ByteView answer) {
  answer = answer.Sub(0, uint64_t{answer.Be16(kDataLength)} + kHeaderSize);
  const uint8_t code = answer.U8(kFormatCode);
  if (code < static_cast<uint8_t>(Format::CurrentPosition) ||
      code > static_cast<uint8_t>(Format::Isrc)) {
    return std::nullopt;
  }
  const Format format{code};
  if (answer.size() < SizeOf(format)) return std::nullopt;
  SubChannelData data{.audio_status = answer.U8(kAudioStatus), .format = format};
  if (format != Format::CatalogNumber) {
    data.adr = BitsOf(answer.U8(kAdrControl), 7, 4);
    data.control = BitsOf(answer.U8(kAdrControl), 3, 0);
    data.track = answer.U8(kTrack);
  }
  if (format == Format::CurrentPosition) {
    data.index = answer.U8(kIndex);
    data.absolute = answer.Be32(kAbsolute);
    data.relative = answer.Be32(kRelative);
    return data;
  }
  const size_t length = LengthOf(format);
  data.valid = (answer.U8(kValidByte) & kValid) != 0;
  data.number = std::string(answer.Text(kNumber, length));
  data.frame = answer.U8(kNumber + length + 1);
  return data;
}

Bytes SubChannelData::Write() const {
  Bytes answer(SizeOf(format));
  answer[kAudioStatus] = audio_status;
  answer[kFormatCode] = static_cast<uint8_t>(format);
  if (format != Format::CatalogNumber) {
    answer[kAdrControl] = static_cast<uint8_t>(adr << 4 | (control & 0x0F));
    answer[kTrack] = track;
  }
  if (format == Format::CurrentPosition) {
    answer[kIndex] = index;
    WriteBigEndian32(&answer[kAbsolute], absolute);
    WriteBigEndian32(&answer[kRelative], relative);
  } else {
    const size_t length = LengthOf(format);
    answer[kValidByte] = If(valid, kValid);
    if (valid) std::copy_n(number.begin(), std::min(number.size(), length), &answer[kNumber]);
    answer[kNumber + length + 1] = frame;
  }
  WriteBigEndian16(&answer[kDataLength], static_cast<uint16_t>(answer.size() - kHeaderSize));
  return answer;
}

}  // namespace vorx::mmc
