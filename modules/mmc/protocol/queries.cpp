#include "modules/mmc/protocol/queries.h"

namespace vorx::mmc {
namespace {

// Sums of two such numbers stay within 32 bits. The largest disc has about 2^26 blocks.
constexpr uint32_t kMaxBlocks = 1 << 29;
constexpr size_t kMaxAnswerSize = 0xFFFC;

int32_t Blocks(uint32_t value) {
  Require(value <= kMaxBlocks, DriveError::BadDriveAnswer);
  return value;
}

Bytes CutTo(Bytes answer, uint64_t size) {
  answer.resize(std::min<uint64_t>(answer.size(), size));
  return answer;
}

// For the commands with a two-byte allocation length, whose answer starts with a two-byte length.
Bytes AskSized(Device& device, Cdb cdb, size_t allocation_at, size_t size, size_t at_least = 0) {
  size = std::min(size + size % 2, kMaxAnswerSize);  // ATAPI moves whole words
  const Bytes answer = device.Ask(cdb.U16(allocation_at, size), size);
  Bytes valid = CutTo(answer, ByteView(answer).Be16(0) + 2);
  Require(valid.size() >= at_least, DriveError::BadDriveAnswer);
  return valid;
}

std::string Unpadded(std::string_view field) {
  std::string text(field);
  std::ranges::replace_if(
      text, [](char c) { return c < ' ' || c > '~'; }, ' ');
  text.erase(text.find_last_not_of(' ') + 1);
  return text.erase(0, text.find_first_not_of(' '));
}

uint8_t TrackFlags(ByteView answer) {
  constexpr struct {
    size_t at;
    uint8_t bits;
    uint8_t flag;
  } kFlags[] = {
      {5, 0x10, CTrackInfo::kCopy},        {5, 0x20, CTrackInfo::kDamaged},
      {5, 0xC0, CTrackInfo::kLayerJump},   {6, 0x10, CTrackInfo::kFixedPackets},
      {6, 0x20, CTrackInfo::kIncremental}, {6, 0x40, CTrackInfo::kBlank},
      {6, 0x80, CTrackInfo::kReserved},    {7, 0x01, CTrackInfo::kOpen},
  };
  uint8_t flags = 0;
  for (const auto& row : kFlags) {
    if (answer.U8(row.at) & row.bits) flags |= row.flag;
  }
  return flags;
}

std::vector<uint32_t> SpeedsByPerformance(Device& device) {
  constexpr uint8_t kWriteSpeedType = 0x03;
  constexpr size_t kHeader = 8, kDescriptor = 16, kMaxDescriptors = 64;
  Bytes answer =
      device.Ask(Cdb(Opcode::GetPerformance).U16(8, kMaxDescriptors).U8(10, kWriteSpeedType),
                 kHeader + kMaxDescriptors * kDescriptor);
  answer = CutTo(answer, ByteView(answer).Be32(0) + uint64_t{4});
  std::vector<uint32_t> speeds;
  for (size_t at = kHeader; at + kDescriptor <= answer.size(); at += kDescriptor) {
    speeds.push_back(ByteView(answer).Be32(at + 12));
  }
  return speeds;
}

std::vector<uint32_t> SpeedsByCapabilities(Device& device) {
  constexpr size_t kFirstDescriptor = 32, kDescriptor = 4;
  const Bytes page = ReadModePage(device, ModePage::Capabilities);
  const ByteView view(page);
  const ByteView table = view.Sub(kFirstDescriptor, view.Be16(30) * kDescriptor);
  std::vector<uint32_t> speeds;
  for (size_t at = 0; table.Contains(at, kDescriptor); at += kDescriptor) {
    speeds.push_back(table.Be16(at + 2));
  }
  if (speeds.empty())
    speeds.push_back(view.Be16(18));  // the maximum, from before there was a table
  return speeds;
}

}  // namespace

Inquiry ReadInquiry(Device& device) {
  constexpr uint8_t kSize = 36;
  const Bytes answer = device.Ask(Cdb(Opcode::Inquiry).U8(4, kSize), kSize);
  const ByteView view(answer);
  return {Unpadded(view.Text(8, 8)), Unpadded(view.Text(16, 16)), Unpadded(view.Text(32, 4))};
}

Bytes ReadConfiguration(Device& device, uint16_t feature) {
  constexpr uint8_t kOneFeature = 2;
  constexpr uint16_t kSize = 8 + 4 + 256;
  const Bytes answer = device.Ask(
      Cdb(Opcode::GetConfiguration).U8(1, kOneFeature).U16(2, feature).U16(7, kSize), kSize);
  return CutTo(answer, ByteView(answer).Be32(0) + uint64_t{4});
}

Profile ReadCurrentProfile(Device& device) {
  return Profile{ByteView(ReadConfiguration(device, ToNumber(Feature::Core))).Be16(6)};
}

std::optional<FeatureDescriptor> ReadFeature(Device& device, Feature feature) {
  const Bytes answer = ReadConfiguration(device, ToNumber(feature));
  const ByteView descriptor = ByteView(answer).Sub(8);
  if (!descriptor.Contains(0, 4) || descriptor.Be16(0) != ToNumber(feature)) return std::nullopt;
  const ByteView data = descriptor.Sub(4, descriptor.U8(3));
  return FeatureDescriptor{.current = (descriptor.U8(2) & 0x01) != 0,
                           .version = static_cast<uint8_t>(descriptor.U8(2) >> 2 & 0x0F),
                           .data = Bytes(data.begin(), data.end())};
}

bool IsFeatureCurrent(Device& device, Feature feature) {
  const auto descriptor = ReadFeature(device, feature);
  return descriptor && descriptor->current;
}

Bytes ReadModePage(Device& device, ModePage code) {
  constexpr uint8_t kNoBlockDescriptors = 0x08;
  const Bytes answer = AskSized(
      device, Cdb(Opcode::ModeSense10).U8(1, kNoBlockDescriptors).U8(2, ToNumber(code)), 7, 280);
  const ByteView view(answer);
  const ByteView rest = view.Sub(8 + view.Be16(6));
  Require((rest.U8(0) & 0x3F) == ToNumber(code), DriveError::BadDriveAnswer);
  const ByteView page = rest.Sub(0, rest.U8(1) + 2);
  return Bytes(page.begin(), page.end());
}

Bytes ReadRawDiscInformation(Device& device) {
  return AskSized(device, Cdb(Opcode::ReadDiscInformation), 7, 34, 12);
}

DiscInformation ReadDiscInformation(Device& device) {
  enum { kEmptySession = 0, kCompleteSession = 3 };
  const Bytes answer = ReadRawDiscInformation(device);
  const int session_state = answer[2] >> 2 & 0x03;
  const DiscInformation disc{
      .status = static_cast<DiscInformation::Status>(answer[2] & 0x03),
      .last_session_empty = session_state == kEmptySession,
      .last_session_complete = session_state == kCompleteSession,
      .first_track = answer[3],
      .first_track_of_last_session = answer[10] << 8 | answer[5],
      .last_track = answer[11] << 8 | answer[6],
      .background_format = static_cast<FormatState::Status>(answer[7] & 0x03),
  };
  Require(disc.first_track >= 1 && disc.first_track <= disc.last_track, DriveError::BadDriveAnswer);
  return disc;
}

Bytes ReadRawTrackInformation(Device& device, uint32_t number, TrackAddressing addressing) {
  return AskSized(device,
                  Cdb(Opcode::ReadTrackInformation).U8(1, ToNumber(addressing)).U32(2, number), 7,
                  48, 28);
}

TrackInformation ReadTrackInformation(Device& device, int32_t number) {
  const Bytes answer = ReadRawTrackInformation(device, number, TrackAddressing::Number);
  const ByteView view(answer);
  TrackInformation track{
      .number = view.U8(32) << 8 | view.U8(2),
      .session = view.U8(33) << 8 | view.U8(3),
      .control = static_cast<uint8_t>(view.U8(5) & 0x0F),
      .flags = TrackFlags(view),
      .mode2 = (view.U8(6) & 0x0F) == 2,
      .start = Blocks(view.Be32(8)),
      .size = Blocks(view.Be32(24)),
  };
  Require(track.number == number && track.session >= 1, DriveError::BadDriveAnswer);
  if (track.is_open()) {
    // With the write type session-at-once, a blank CD is written from its first pause, at -150.
    const bool in_first_pause = static_cast<int32_t>(view.Be32(12)) < 0 && track.is_blank();
    track.next_writable = in_first_pause ? track.start : Blocks(view.Be32(12));
    track.free_blocks = Blocks(view.Be32(16));
  }
  if (view.U8(7) & 0x02 && view.Be32(28) <= kMaxBlocks) track.last_recorded = view.Be32(28);
  return track;
}

int32_t ReadCapacity(Device& device) {
  const Bytes answer = device.Ask(Cdb(Opcode::ReadCapacity), 8);
  const int32_t last_block = Blocks(ByteView(answer).Be32(0));
  return last_block > 0 ? last_block + 1 : 0;
}

std::optional<FormatDescriptor> FormatCapacities::Find(FormatType type) const {
  const auto offer = std::ranges::find(offers, ToNumber(type), &FormatDescriptor::type);
  return offer != offers.end() ? std::optional(*offer) : std::nullopt;
}

FormatCapacities ReadFormatCapacities(Device& device) {
  constexpr size_t kSize = 252, kDescriptor = 8, kFormatted = 2;
  const Bytes answer = device.Ask(Cdb(Opcode::ReadFormatCapacities).U16(7, kSize), kSize);
  const ByteView list = ByteView(answer).Sub(4, ByteView(answer).U8(3));
  Require(list.Contains(0, kDescriptor), DriveError::BadDriveAnswer);
  FormatCapacities capacities{.formatted = (list.U8(4) & 0x03) == kFormatted,
                              .blocks = Blocks(list.Be32(0))};
  for (size_t at = kDescriptor; list.Contains(at, kDescriptor); at += kDescriptor) {
    if (list.Be32(at) > kMaxBlocks) continue;
    capacities.offers.push_back({.blocks = list.Be32(at),
                                 .type = static_cast<uint8_t>(list.U8(at + 4) >> 2),
                                 .parameter = list.Be24(at + 5)});
  }
  return capacities;
}

uint32_t ReadFormatPercentage(Device& device) {
  constexpr uint8_t kSize = 18, kProgressValid = 0x80;
  const Bytes answer = device.Ask(Cdb(Opcode::RequestSense).U8(4, kSize), kSize);
  const ByteView sense(answer);
  return sense.U8(15) & kProgressValid ? sense.Be16(16) * 100 >> 16 : 0;
}

Bytes ReadToc(Device& device, uint8_t format, uint8_t track_or_session, bool msf, size_t size) {
  return AskSized(
      device, Cdb(Opcode::ReadToc).U8(1, msf << 1).U8(2, format).U8(6, track_or_session), 7, size);
}

Bytes ReadAtip(Device& device) {
  constexpr uint8_t kAtipFormat = 4;
  Bytes atip = ReadToc(device, kAtipFormat, 0, true, 32);
  Require(atip.size() >= 16, DriveError::BadDriveAnswer);
  return atip;
}

Bytes ReadDiscStructure(Device& device, const DiscStructureRequest& request, size_t size) {
  return AskSized(device,
                  Cdb(Opcode::ReadDiscStructure)
                      .U8(1, request.blu_ray)
                      .U32(2, request.address)
                      .U8(6, request.layer)
                      .U8(7, request.format),
                  8, size);
}

std::vector<uint32_t> ReadWriteSpeeds(Device& device) {
  std::vector<uint32_t> speeds;
  Attempt([&] { speeds = SpeedsByPerformance(device); });
  return speeds.empty() ? SpeedsByCapabilities(device) : speeds;
}

}  // namespace vorx::mmc
