#include "platform/flags.h"
#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

using enum Profile;

struct Feature {
  uint16_t code;
  bool current;
  Reply data;
};

Reply ProfileList(const DriveTraits& traits, Profile current) {
  static constexpr Profile kProfiles[] = {
      BdRe,           BdR,       BdRom,         DvdPlusRDualLayer,
      DvdPlusR,       DvdPlusRw, DvdRDualLayer, DvdRwSequential,
      DvdRwOverwrite, DvdRam,    DvdR,          DvdRom,
      CdRw,           CdR,       CdRom};
  Reply list;
  for (const Profile profile : kProfiles) {
    if (!traits.can_write && profile != BdRom && profile != DvdRom && profile != CdRom) continue;
    list.insert(list.end(), {0, static_cast<uint8_t>(profile), profile == current, 0});
  }
  return list;
}

std::vector<Feature> WritingFeatures(const DriveTraits& traits, const Disc& disc) {
  const uint8_t write_flags = traits.underrun_protection << 6 | traits.can_test_write << 2 | 0x02;
  const bool sequential = disc.is_sequential_dvd_minus() || disc.profile == BdR;
  const bool formattable = disc.is_overwritable() || disc.profile == DvdRwSequential ||
                           (disc.profile == BdR && disc.is_blank() && !disc.formatted);
  return {
      // Random writable
      {0x0020, disc.formatted && disc.profile != DvdRwOverwrite && disc.profile != BdR, Reply(12)},
      // Incremental streaming writable
      {0x0021,
       sequential && !disc.finalized && !disc.minimally_blanked,
       {0x01, 0x00, traits.underrun_protection, 1, 16, 0, 0, 0}},
      {0x0023, formattable, Reply(8)},                             // Formattable
      {0x002A, disc.profile == DvdPlusRw, {1, 0, 0, 0}},           // DVD+RW
      {0x002B, disc.profile == DvdPlusR, {1, 0, 0, 0}},            // DVD+R
      {0x002C, disc.profile == DvdRwOverwrite, {0x01, 0, 0, 0}},   // Rigid overwrite
      {0x002D, disc.Is(CdR, CdRw), {write_flags, 0, 0x2F, 0x00}},  // CD track-at-once
      {0x002F, disc.is_sequential_dvd_minus(), {static_cast<uint8_t>(write_flags | 0x08), 0, 0, 0}},
      {0x0038, disc.has_pseudo_overwrite(), Reply(4)},            // BD-R pseudo-overwrite
      {0x003B, disc.profile == DvdPlusRDualLayer, {1, 0, 0, 0}},  // DVD+R dual layer
      {0x0041, disc.Is(BdR, BdRe), Reply(20)},                    // BD write
  };
}

std::vector<Feature> Features(const DriveTraits& traits, const Disc& disc, Profile current) {
  constexpr uint8_t kSerialAta = 7;
  const uint8_t mechanism = 0x29 | traits.can_close_tray << 4;  // tray, eject, lock; load
  std::vector<Feature> features = {
      {0x0000, true, ProfileList(traits, current)},
      {0x0001, true, {0, 0, 0, kSerialAta, 0, 0, 0, 0}},  // Core
      {0x0003, true, {mechanism, 0, 0, 0}},               // Removable medium
      {0x0010,
       disc.present() && !disc.is_blank(),  // Random readable
       {0, 0, 0x08, 0x00, 0, static_cast<uint8_t>(disc.packet_size()), 0, 0}},
      {0x001E, disc.is_cd(), Reply(4)},           // CD read
      {0x001F, disc.is_dvd(), {0, 0, 1, 0}},      // DVD read
      {0x0040, disc.is_bd(), Reply(28)},          // BD read
      {0x0107, disc.present(), {0x1F, 0, 0, 0}},  // Real-time streaming
  };
  if (traits.can_write)
    std::ranges::copy(WritingFeatures(traits, disc), std::back_inserter(features));
  std::ranges::sort(features, {}, &Feature::code);
  return features;
}

// A drive that cannot write takes every disc for a pressed one.
Profile CurrentProfile(const DriveTraits& traits, const Disc& disc) {
  if (traits.can_write || !disc.present()) return disc.profile;
  return disc.is_cd() ? CdRom : disc.is_dvd() ? DvdRom : BdRom;
}

}  // namespace

Reply GetConfiguration(const Request& request) {
  enum { kAll, kCurrent, kOne };
  constexpr uint16_t kRemovableMedium = 0x0003;
  constexpr uint8_t kRemovableMediumVersion = 2;  // the first with the Load bit
  const int selection = request.cdb.U8(1) & 0x03;
  const uint16_t first = request.cdb.Be16(2);
  Require(selection <= kOne, Sense::InvalidFieldInCdb);

  const DriveTraits& traits = request.drive.traits;
  const Disc disc = request.has_medium() ? request.disc : Disc{};
  const Profile current = CurrentProfile(traits, disc);
  Reply reply(8);
  WriteBigEndian16(&reply[6], ToNumber(current));
  for (const Feature& feature : Features(traits, disc, current)) {
    if (feature.code < first || (selection == kOne && feature.code != first)) continue;
    if (selection == kCurrent && !feature.current) continue;
    const uint8_t version = feature.code == kRemovableMedium ? kRemovableMediumVersion : 0;
    reply.insert(reply.end(),
                 {static_cast<uint8_t>(feature.code >> 8), static_cast<uint8_t>(feature.code),
                  static_cast<uint8_t>(version << 2 | feature.current),
                  static_cast<uint8_t>(feature.data.size())});
    reply.insert(reply.end(), feature.data.begin(), feature.data.end());
  }
  WriteBigEndian32(&reply[0], reply.size() - 4);
  return reply;
}

}  // namespace vorx::test
