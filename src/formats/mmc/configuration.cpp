#include "formats/mmc/configuration.h"

#include <algorithm>

namespace vorx::mmc {
namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kCurrentProfile = 6;
constexpr size_t kDescriptorHead = 4;
constexpr size_t kFlags = 2;
constexpr size_t kDataLength = 3;
constexpr uint8_t kPersistent = 0x02;
constexpr uint8_t kCurrent = 0x01;
constexpr size_t kProfileDescriptorSize = 4;
constexpr uint8_t kProfileCurrent = 0x01;

constexpr uint8_t kLock = 0x01;
constexpr uint8_t kPreventJumper = 0x04;
constexpr uint8_t kEject = 0x08;
constexpr uint8_t kLoad = 0x10;

constexpr uint8_t kRawSubChannel = 0x01;  // CD track-at-once's R-W sub-code
constexpr uint8_t kRewritable = 0x02;
constexpr uint8_t kTestWrite = 0x04;
constexpr uint8_t kDualLayer = 0x08;
constexpr uint8_t kUnderrunFree = 0x40;

}  // namespace

std::optional<Configuration> Configuration::Parse(ByteView answer) {
  answer = WithinLength32(answer);
  if (answer.size() < kHeaderSize) return std::nullopt;
  Configuration configuration{.current_profile = Profile{answer.Be16(kCurrentProfile)}};
  for (size_t at = kHeaderSize; answer.Contains(at, kDescriptorHead);) {
    const ByteView descriptor = answer.Sub(at);
    const uint8_t flags = descriptor.U8(kFlags);
    const ByteView data = descriptor.Sub(kDescriptorHead, descriptor.U8(kDataLength));
    configuration.features.push_back({.code = descriptor.Be16(0),
                                      .version = BitsOf(flags, 5, 2),
                                      .persistent = (flags & kPersistent) != 0,
                                      .current = (flags & kCurrent) != 0,
                                      .data = Bytes(data.begin(), data.end())});
    at += kDescriptorHead + descriptor.U8(kDataLength);
  }
  return configuration;
}

Bytes Configuration::Write() const {
  Bytes answer(kHeaderSize);
  WriteBigEndian16(&answer[kCurrentProfile], static_cast<uint16_t>(current_profile));
  for (const FeatureDescriptor& feature : features) {
    const size_t at = answer.size();
    answer.resize(at + kDescriptorHead);
    WriteBigEndian16(&answer[at], feature.code);
    answer[at + kFlags] =
        static_cast<uint8_t>((feature.version & 0x0F) << 2 | If(feature.persistent, kPersistent) |
                             If(feature.current, kCurrent));
    answer[at + kDataLength] = static_cast<uint8_t>(feature.data.size());
    answer.insert(answer.end(), feature.data.begin(), feature.data.end());
  }
  WriteBigEndian32(answer.data(), static_cast<uint32_t>(answer.size() - 4));
  return answer;
}

const FeatureDescriptor* Configuration::Find(Feature feature) const {
  const auto found =
      std::ranges::find(features, static_cast<uint16_t>(feature), &FeatureDescriptor::code);
  return found != features.end() ? &*found : nullptr;
}

std::vector<ProfileDescriptor> ParseProfileList(ByteView data) {
  std::vector<ProfileDescriptor> profiles;
  for (size_t at = 0; data.Contains(at, kProfileDescriptorSize); at += kProfileDescriptorSize) {
    profiles.push_back({Profile{data.Be16(at)}, (data.U8(at + 2) & kProfileCurrent) != 0});
  }
  return profiles;
}

Bytes WriteProfileList(const std::vector<ProfileDescriptor>& profiles) {
  Bytes data(profiles.size() * kProfileDescriptorSize);
  for (size_t i = 0; i < profiles.size(); ++i) {
    WriteBigEndian16(&data[i * kProfileDescriptorSize], static_cast<uint16_t>(profiles[i].profile));
    data[i * kProfileDescriptorSize + 2] = profiles[i].current ? kProfileCurrent : 0;
  }
  return data;
}

PhysicalInterface ParseCoreInterface(ByteView data) { return PhysicalInterface{data.Be32(0)}; }

Bytes WriteCore(PhysicalInterface standard) {
  Bytes data(8);
  WriteBigEndian32(data.data(), static_cast<uint32_t>(standard));
  return data;
}

Mechanism ParseMechanism(ByteView data) {
  const uint8_t bits = data.U8(0);
  return {.type = Mechanism::Type{BitsOf(bits, 7, 5)},
          .load = (bits & kLoad) != 0,
          .eject = (bits & kEject) != 0,
          .prevent_jumper = (bits & kPreventJumper) != 0,
          .lock = (bits & kLock) != 0};
}

Bytes WriteMechanism(const Mechanism& mechanism) {
  Bytes data(4);
  data[0] = static_cast<uint8_t>(static_cast<uint8_t>(mechanism.type) << 5 |
                                 If(mechanism.load, kLoad) | If(mechanism.eject, kEject) |
                                 If(mechanism.prevent_jumper, kPreventJumper) |
                                 If(mechanism.lock, kLock));
  return data;
}

WriteAbilities ParseWriteAbilities(ByteView data) {
  const uint8_t bits = data.U8(0);
  return {.underrun_protection = (bits & kUnderrunFree) != 0,
          .test_write = (bits & kTestWrite) != 0,
          .rewritable = (bits & kRewritable) != 0,
          .raw_sub_channel = (bits & kRawSubChannel) != 0,
          .dual_layer = (bits & kDualLayer) != 0};
}

uint8_t WriteAbilitiesByte(const WriteAbilities& abilities) {
  return static_cast<uint8_t>(
      If(abilities.underrun_protection, kUnderrunFree) | If(abilities.test_write, kTestWrite) |
      If(abilities.rewritable, kRewritable) | If(abilities.raw_sub_channel, kRawSubChannel) |
      If(abilities.dual_layer, kDualLayer));
}

Bytes WriteTrackAtOnce(const WriteAbilities& abilities, uint16_t data_types) {
  constexpr size_t kDataTypes = 2;
  Bytes data(4);
  data[0] = WriteAbilitiesByte(abilities);
  WriteBigEndian16(&data[kDataTypes], data_types);
  return data;
}

namespace mastering {
constexpr uint8_t kUnderrunFree = 0x40, kSessionAtOnce = 0x20, kRawMultiSession = 0x10, kRaw = 0x08,
                  kTestWrite = 0x04, kRewritable = 0x02, kRwSubChannel = 0x01;
constexpr size_t kMaximumCueSheet = 1;
}  // namespace mastering

CdMastering ParseCdMastering(ByteView data) {
  const uint8_t bits = data.U8(0);
  return {.underrun_protection = (bits & mastering::kUnderrunFree) != 0,
          .session_at_once = (bits & mastering::kSessionAtOnce) != 0,
          .raw_multi_session = (bits & mastering::kRawMultiSession) != 0,
          .raw = (bits & mastering::kRaw) != 0,
          .test_write = (bits & mastering::kTestWrite) != 0,
          .rewritable = (bits & mastering::kRewritable) != 0,
          .rw_sub_channel = (bits & mastering::kRwSubChannel) != 0,
          .maximum_cue_sheet = data.Be24(mastering::kMaximumCueSheet)};
}

Bytes WriteCdMastering(const CdMastering& feature) {
  Bytes data(4);
  data[0] = static_cast<uint8_t>(If(feature.underrun_protection, mastering::kUnderrunFree) |
                                 If(feature.session_at_once, mastering::kSessionAtOnce) |
                                 If(feature.raw_multi_session, mastering::kRawMultiSession) |
                                 If(feature.raw, mastering::kRaw) |
                                 If(feature.test_write, mastering::kTestWrite) |
                                 If(feature.rewritable, mastering::kRewritable) |
                                 If(feature.rw_sub_channel, mastering::kRwSubChannel));
  WriteBigEndian24(&data[mastering::kMaximumCueSheet], feature.maximum_cue_sheet);
  return data;
}

Bytes WriteRandomReadable(uint32_t block_size, uint16_t blocking) {
  constexpr size_t kBlocking = 4;
  Bytes data(8);
  WriteBigEndian32(data.data(), block_size);
  WriteBigEndian16(&data[kBlocking], blocking);
  return data;
}

Bytes WriteIncrementalStreaming(const IncrementalStreaming& feature) {
  constexpr size_t kBuffer = 2, kLinkSizeCount = 3, kLinkSizes = 4;
  constexpr uint8_t kUnderrunProtection = 0x01;
  Bytes data(kLinkSizes);
  WriteBigEndian16(data.data(), feature.block_types);
  data[kBuffer] = feature.underrun_protection ? kUnderrunProtection : 0;
  data[kLinkSizeCount] = static_cast<uint8_t>(feature.link_sizes.size());
  data.insert(data.end(), feature.link_sizes.begin(), feature.link_sizes.end());
  data.resize((data.size() + 3) / 4 * 4);  // padded to whole groups of four
  return data;
}

uint8_t ParseFeatureBits(ByteView data) { return data.U8(0); }

Bytes WriteFeatureBits(uint8_t bits) {
  Bytes data(4);
  data[0] = bits;
  return data;
}

Bytes WriteDvdRead(bool dual_layer) {
  constexpr size_t kDualLayerByte = 2;
  constexpr uint8_t kDualLayerRead = 0x01;
  Bytes data(4);
  data[kDualLayerByte] = dual_layer ? kDualLayerRead : 0;
  return data;
}

Bytes WriteEmptyFeature(Feature feature) {
  switch (feature) {
    case Feature::RandomWritable: return Bytes(12);
    case Feature::Formattable: return Bytes(8);
    case Feature::BdRead: return Bytes(28);
    case Feature::BdWrite: return Bytes(20);
    default: return Bytes(4);
  }
}

}  // namespace vorx::mmc
