/*
 * Tells the host what the simulated drive can do, both by itself and with the disc now in it.
 * GetConfiguration chooses the disc to describe, derives the profile to report, has the full
 * feature list built and then drops what the request did not ask for. A feature that the loaded
 * disc does not allow stays in the list with its current flag off, while the writing features are
 * missing altogether when the drive cannot write. Drive and disc are only read here, so the answer
 * is worked out afresh for each request.
 */
#include "formats/mmc/cdb.h"
#include "formats/mmc/configuration.h"
#include "platform/flags.h"
#include "tests/support/simulated_drive/device/commands.h"

namespace vorx::test {
namespace {

using enum Profile;
using mmc::Feature;
using mmc::FeatureDescriptor;

// Sent as the one link size of the incremental writing feature, for a BD-R too, since that entry
// is built the same way whatever the disc.
constexpr uint8_t kDvdPacketBlocks = 16;

FeatureDescriptor Entry(Feature code, bool current, Reply data) {
  return {.code = ToNumber(code), .current = current, .data = std::move(data)};
}
FeatureDescriptor Empty(Feature code, bool current) {
  return Entry(code, current, mmc::WriteEmptyFeature(code));
}

// A drive that cannot write lists just the three pressed profiles. With a DVD-R in it,
// CurrentProfile has already turned the disc into DvdRom, so that entry is the one marked; the
// disc's own profile would match nothing in the short list.
Reply ProfileList(const DriveTraits& traits, Profile current) {
  static constexpr Profile kProfiles[] = {
      BdRe,           BdR,       BdRom,         DvdPlusRDualLayer,
      DvdPlusR,       DvdPlusRw, DvdRDualLayer, DvdRwSequential,
      DvdRwOverwrite, DvdRam,    DvdR,          DvdRom,
      CdRw,           CdR,       CdRom};
  std::vector<mmc::ProfileDescriptor> list;
  for (const Profile profile : kProfiles) {
    if (!traits.can_write && profile != BdRom && profile != DvdRom && profile != CdRom) continue;
    list.push_back({profile, profile == current});
  }
  return mmc::WriteProfileList(list);
}

std::vector<FeatureDescriptor> WritingFeatures(const DriveTraits& traits, const Disc& disc) {
  const mmc::WriteAbilities abilities{.underrun_protection = traits.underrun_protection,
                                      .test_write = traits.can_test_write,
                                      .rewritable = true};
  mmc::WriteAbilities dvd_minus = abilities;
  dvd_minus.dual_layer = true;
  // A BD-R shares the incremental writing feature with the sequential DVD-R family, but not the
  // DvdMinusWrite entry below, which tests the disc alone.
  const bool sequential = disc.is_sequential_dvd_minus() || disc.profile == BdR;
  // A BD-R can be formatted only once, while blank and unformatted. FormatTypes in formatting.cpp
  // keeps the same condition, and the two have to agree or the drive would announce a format that
  // FormatUnit refuses.
  const bool formattable = disc.is_overwritable() || disc.profile == DvdRwSequential ||
                           (disc.profile == BdR && disc.is_blank() && !disc.formatted);
  const Reply writes = mmc::WriteFeatureBits(mmc::kWritesDisc);
  return {
      Empty(Feature::RandomWritable,
            disc.formatted && disc.profile != DvdRwOverwrite && disc.profile != BdR),
      Entry(Feature::IncrementalWriting, sequential && !disc.finalized && !disc.minimally_blanked,
            mmc::WriteIncrementalStreaming({.block_types = mmc::kMode1BlockTypes,
                                            .underrun_protection = traits.underrun_protection,
                                            .link_sizes = {kDvdPacketBlocks}})),
      Empty(Feature::Formattable, formattable),
      Entry(Feature::DvdPlusRw, disc.profile == DvdPlusRw, writes),
      Entry(Feature::DvdPlusR, disc.profile == DvdPlusR, writes),
      Entry(Feature::RigidOverwrite, disc.profile == DvdRwOverwrite,
            mmc::WriteFeatureBits(mmc::kBlanks)),
      Entry(
          Feature::CdTrackAtOnce, disc.Is(CdR, CdRw),
          mmc::WriteTrackAtOnce(abilities, mmc::kTrackAtOnceDataTypes | mmc::kTrackAtOnceRawType)),
      Entry(Feature::DvdMinusWrite, disc.is_sequential_dvd_minus(),
            mmc::WriteTrackAtOnce(dvd_minus, 0)),
      Empty(Feature::PseudoOverwrite, disc.has_pseudo_overwrite()),
      Entry(Feature::DvdPlusRDualLayer, disc.profile == DvdPlusRDualLayer, writes),
      Empty(Feature::BdWrite, disc.Is(BdR, BdRe)),
  };
}

std::vector<FeatureDescriptor> Features(const DriveTraits& traits, const Disc& disc,
                                        Profile current) {
  using enum mmc::FeatureBits;
  const mmc::Mechanism mechanism{.type = mmc::Mechanism::Type::Tray,
                                 .load = traits.can_close_tray,
                                 .eject = true,
                                 .lock = true};
  // The order matters until the version is set below, because that line finds its entry by index.
  std::vector<FeatureDescriptor> features = {
      Entry(Feature::ProfileList, true, ProfileList(traits, current)),
      Entry(Feature::Core, true, mmc::WriteCore(mmc::PhysicalInterface::SerialAtapi)),
      Entry(Feature::RemovableMedium, true, mmc::WriteMechanism(mechanism)),
      Entry(Feature::RandomReadable, disc.present() && !disc.is_blank(),
            mmc::WriteRandomReadable(kSectorSize, static_cast<uint16_t>(disc.packet_size()))),
      Entry(Feature::CdRead, disc.is_cd(), mmc::WriteFeatureBits(kReadsCdText)),
      Entry(Feature::DvdRead, disc.is_dvd(), mmc::WriteDvdRead(true)),
      Empty(Feature::BdRead, disc.is_bd()),
      Entry(Feature::RealTimeStreaming, disc.present(),
            mmc::WriteFeatureBits(kStreamWriting | kWriteSpeedPerformance | kModePage2A |
                                  kWriteSpeedSelection | kReadBufferCapacityBlock)),
  };
  // Index 2 is the RemovableMedium entry. This has to happen before the sort, which may move
  // entries.
  features[2].version = mmc::kFirstMechanismVersionWithLoad;
  if (traits.can_write)
    std::ranges::copy(WritingFeatures(traits, disc), std::back_inserter(features));
  // A drive limited to track-at-once does not list CdMastering at all, rather than listing it as
  // not current.
  if (traits.can_write && !traits.track_at_once_only) {
    constexpr uint32_t kLongestCueSheet = 400 * 8;  // entries the drive keeps, 8 bytes each
    features.push_back(
        Entry(Feature::CdMastering, disc.Is(CdR, CdRw),
              mmc::WriteCdMastering({.underrun_protection = traits.underrun_protection,
                                     .session_at_once = true,
                                     .raw = true,
                                     .test_write = traits.can_test_write,
                                     .rewritable = true,
                                     .rw_sub_channel = true,
                                     .maximum_cue_sheet = kLongestCueSheet})));
  }
  // The writing features were appended behind the reading ones, so only this sort puts the answer
  // in ascending order of feature code.
  std::ranges::sort(features, {}, &FeatureDescriptor::code);
  return features;
}

// A drive that cannot write takes every disc for a pressed one.
Profile CurrentProfile(const DriveTraits& traits, const Disc& disc) {
  // An absent disc keeps its own profile, so it is never reported as pressed. Only the profile is
  // replaced: Features still judges the real disc, blank or not.
  if (traits.can_write || !disc.present()) return disc.profile;
  return disc.is_cd() ? CdRom : disc.is_dvd() ? DvdRom : BdRom;
}

}  // namespace

Reply GetConfiguration(const Request& request) {
  using mmc::FeatureSelection;
  const auto asked = mmc::GetConfigurationRequest::Parse(request.cdb);
  // Checked before the conversion below, so that selection holds one of the values the loop knows
  // how to handle.
  Require(asked.selection <= ToNumber(FeatureSelection::One), Sense::InvalidFieldInCdb);
  const FeatureSelection selection{asked.selection};

  const DriveTraits& traits = request.drive.traits;
  // Without a medium a default Disc is described, not whatever request.disc refers to.
  const Disc disc = request.has_medium() ? request.disc : Disc{};
  const Profile current = CurrentProfile(traits, disc);
  mmc::Configuration configuration{.current_profile = current};
  for (FeatureDescriptor& feature : Features(traits, disc, current)) {
    const uint16_t first = asked.first_feature;
    // The starting number is a lower bound, except with One, where it must match exactly. If no
    // feature has that number, the answer carries no features but still gives the current profile.
    if (feature.code < first || (selection == FeatureSelection::One && feature.code != first))
      continue;
    if (selection == FeatureSelection::Current && !feature.current) continue;
    configuration.features.push_back(std::move(feature));
  }
  return configuration.Write();
}

}  // namespace vorx::test
