/*
 * Builds MPEG-1 streams in memory, one pack at a time, and wraps them as RIFF/CDXA files. A packet
 * goes through AddPacket, which has BeginSector write the pack header and perhaps a system header,
 * then stretches or cuts the packet so that the pack ends exactly pack_step bytes after its start.
 * The count of sectors drives the clock in the pack headers, and two flags remember which streams
 * a system header has listed, so the order of the calls shapes the output.
 */
#include "tests/audiovideo/vcd/mpeg_fixture.h"

#include "formats/mpeg/program_stream.h"

namespace vorx::test {
namespace {

constexpr uint8_t kFill = 0xAA;  // no start code can form in it

void Append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
  out.insert(out.end(), bytes);
}

// '0010' (or another prefix), then the 33 bits with their markers.
void AppendTimeStamp(std::vector<uint8_t>& out, uint8_t prefix, uint64_t value) {
  // Splits the value into 3, 15 and 15 bits, each part closed by a 1 bit: 3600 with prefix 2
  // becomes 21 00 01 1C 21 in hex.
  out.push_back(static_cast<uint8_t>(prefix << 4 | ((value >> 30) & 7) << 1 | 1));
  out.push_back(static_cast<uint8_t>(value >> 22));
  out.push_back(static_cast<uint8_t>(((value >> 15) & 0x7F) << 1 | 1));
  out.push_back(static_cast<uint8_t>(value >> 7));
  out.push_back(static_cast<uint8_t>((value & 0x7F) << 1 | 1));
}

}  // namespace

void MpegFixture::BeginSector(uint8_t stream) {
  // 1200 ticks of a 90 kHz clock are 1/75 s, the time of one CD sector, and 3528 units of 50 bytes
  // are 75 raw sectors of 2352 bytes a second.
  const mpeg::PackHeader pack{.system_clock = uint64_t{sectors} * 1200, .mux_rate = 3528};
  const std::vector<uint8_t> header = pack.Write();
  bytes.insert(bytes.end(), header.begin(), header.end());
  // Any stream but the first video stream counts as audio here, a private one too.
  const bool video = stream == mpeg::kFirstVideoStream;
  std::vector<uint8_t> ids;
  if (one_system_header && sectors == 0) {
    ids = {mpeg::kFirstVideoStream, mpeg::kFirstAudioStream};
  } else if (!one_system_header && video && !video_listed) {
    ids = {mpeg::kFirstVideoStream};
  } else if (!one_system_header && !video && !audio_listed) {
    ids = {mpeg::kFirstAudioStream};
  }
  if (!ids.empty()) {
    const auto length = static_cast<uint8_t>(6 + 3 * ids.size());
    Append(bytes, {0, 0, 1, mpeg::kSystemHeader, 0, length, 0x80, 0x1B, 0x91, 0x04, 0xE1, 0xFF});
    for (const uint8_t id : ids) Append(bytes, {id, 0xE0, 0x2E});
    video_listed = video_listed || video || ids.size() == 2;
    audio_listed = audio_listed || !video || ids.size() == 2;
  }
  ++sectors;
}

void MpegFixture::AddPacket(uint8_t stream, int64_t pts, const std::vector<uint8_t>& payload) {
  const size_t sector_start = bytes.size();  // every sector fills its step
  BeginSector(stream);
  std::vector<uint8_t> packet = {0, 0, 1, stream, 0, 0};
  if (pts >= 0) {
    AppendTimeStamp(packet, 0x2, static_cast<uint64_t>(pts));
  } else {
    packet.push_back(0x0F);
  }
  packet.insert(packet.end(), payload.begin(), payload.end());
  // What the headers leave of the step: 2324 - 12 = 2312 behind a bare pack header, so the length
  // field says 2306. The resize cuts a longer payload; pack_step must exceed the headers, since
  // the subtraction is unsigned.
  const size_t room = sector_start + pack_step - bytes.size();
  packet.resize(room, kFill);
  packet[4] = static_cast<uint8_t>((room - 6) >> 8);
  packet[5] = static_cast<uint8_t>(room - 6);
  bytes.insert(bytes.end(), packet.begin(), packet.end());
}

void MpegFixture::AddVideo(int64_t pts, uint32_t pictures, bool group) {
  std::vector<uint8_t> payload;
  if (group) {
    // 352 x 288, aspect code 12, then the rate; 2875 x 400 bit/s.
    Append(payload, {0, 0, 1, mpeg::kSequenceHeader, 0x16, 0x01, 0x20,
                     static_cast<uint8_t>(0xC0 | frame_rate_code), 0x02, 0xCE, 0xC0, 0x00});
    Append(payload, {0, 0, 1, mpeg::kGroupOfPictures, 0x00, 0x08, 0x00, 0x00});
  }
  for (uint32_t i = 0; i < pictures; ++i) {
    Append(payload, {0, 0, 1, mpeg::kPicture, 0x00, 0x0F, 0xFF, 0xF8});
  }
  AddPacket(mpeg::kFirstVideoStream, pts, payload);
}

void MpegFixture::AddAudio(int64_t pts) {
  AddPacket(mpeg::kFirstAudioStream, pts, {0xFF, 0xFD, 0xB0, 0x04});  // Layer II, 44.1 kHz
}

void MpegFixture::AddEndCode() {
  const mpeg::PackHeader pack{.system_clock = uint64_t{sectors} * 1200, .mux_rate = 3528};
  const std::vector<uint8_t> header = pack.Write();
  bytes.insert(bytes.end(), header.begin(), header.end());
  Append(bytes, {0, 0, 1, mpeg::kEndCode});
  bytes.resize(bytes.size() + pack_step - header.size() - 4, 0);
  ++sectors;
}

void MpegFixture::AddZeroSectors(uint32_t count) {
  // Leaves the sector count, and with it the clock of the next pack, as it was.
  bytes.resize(bytes.size() + size_t{count} * pack_step, 0);
}

MpegFixture MpegFixture::Clip(uint32_t video_sectors, uint32_t pack_step) {
  MpegFixture clip{.pack_step = pack_step};
  for (uint32_t i = 0; i < video_sectors; ++i) {
    clip.AddVideo(3600 + int64_t{i} * 45000);  // 0.5 s at 90 kHz
    clip.AddAudio(3600 + int64_t{i} * 45000);
  }
  return clip;
}

std::string MpegFixture::AsRiffCdxa() const { return RiffCdxaOf(Text()); }

std::string RiffCdxaOf(std::string_view mpeg) {
  constexpr size_t kRaw = 2352;
  constexpr size_t kData = 2324;
  // A tail shorter than 2324 bytes is dropped.
  const size_t count = mpeg.size() / kData;
  std::string out = "RIFF";
  auto put32 = [&out](uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  };
  // The 36 bytes are "CDXA", the fmt chunk of 8 + 16 bytes and the 8-byte header of the data
  // chunk.
  put32(static_cast<uint32_t>(36 + count * kRaw));
  out += "CDXAfmt ";
  put32(16);
  out.append(16, '\0');
  out += "data";
  put32(static_cast<uint32_t>(count * kRaw));
  for (size_t i = 0; i < count; ++i) {
    std::string raw(kRaw, '\0');
    // The length is given because the pattern starts with a zero byte, which would end a C string.
    raw.replace(0, 12, "\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12);
    raw[15] = 2;               // mode 2
    raw[18] = raw[22] = 0x62;  // real-time form 2 video
    raw.replace(24, kData, mpeg.substr(i * kData, kData));
    out += raw;
  }
  return out;
}

}  // namespace vorx::test
