/*
 * Works out what a drive can do from its INQUIRY answer and a series of MMC feature descriptors.
 * ReadAbilities() asks for one feature after another, and the helpers add their part to the same
 * Abilities. The profile list has to come before the write features, which are masked by the
 * writable media found there. A feature that cannot be read turns into an empty descriptor.
 */
#include "modules/mmc/abilities.h"

#include "modules/mmc/medium/profiles.h"

namespace vorx::mmc {
namespace {

using enum DISC_MEDIA_TYPE;

FeatureDescriptor FeatureOrNothing(Device& device, Feature feature) {
  FeatureDescriptor descriptor;
  Attempt([&] { descriptor = ReadFeature(device, feature).value_or(FeatureDescriptor{}); });
  return descriptor;
}

void AddMedia(Abilities& abilities, ByteView profiles) {
  for (const ProfileDescriptor& profile : ParseProfileList(profiles)) {
    const MediumKind kind = KindOf(profile.profile);
    // Blu-ray profiles do not tell layers apart; a drive refuses a disc that has too many.
    DISC_MEDIA_TYPE types = NONE;
    for (const int layers : {1, 2, 3, 4}) types |= WithLayers(kind.type, layers);
    abilities.readable |= types;
    if (kind.recording != Recording::None) abilities.writable |= types;
  }
  // A drive lists a recordable profile only when it writes it, but reads the disc all the same.
  if (HasAny(abilities.readable, CDROM)) abilities.readable |= CD;
  if (HasAny(abilities.readable, DVD_ROM)) abilities.readable |= DVD_M | DVD_P;
  // Types with three or four layers come only from the listed profiles above.
  if (HasAny(abilities.readable, BD_ROM)) abilities.readable |= BD_R | BD_RE | BD_R_DL | BD_RE_DL;
}

void AddWriteFeature(Abilities& abilities, ByteView feature, DISC_MEDIA_TYPE media) {
  const WriteAbilities write = ParseWriteAbilities(feature);
  // Flags are only ever raised here, so the CD and the DVD call add up and either one is enough
  // for underrun protection.
  if (write.underrun_protection) abilities.underrun_protection = true;
  // Before AddMedia() has run, `writable` is NONE and this would add nothing.
  if (write.test_write) abilities.test_writable |= media & abilities.writable;
}

void AddMechanism(Abilities& abilities, const FeatureDescriptor& feature) {
  const Mechanism mechanism = ParseMechanism(feature.data);
  abilities.can_eject = mechanism.eject;
  // Descriptors of earlier versions do not tell about loading, so there a tray is taken to load
  // and other mechanisms are not.
  abilities.can_load = feature.version >= kFirstMechanismVersionWithLoad
                           ? mechanism.load
                           : mechanism.type == Mechanism::Type::Tray;
}

InterfaceKind InterfaceOf(PhysicalInterface standard) {
  using enum PhysicalInterface;
  switch (standard) {
    case Scsi: return InterfaceKind::Scsi;
    case Atapi:
    case SerialAtapi: return InterfaceKind::Ide;
    case FireWire1995:
    case FireWireA:
    case FireWireB: return InterfaceKind::FireWire;
    case Usb: return InterfaceKind::Usb;
    default: return InterfaceKind::Unknown;
  }
}

}  // namespace

Abilities ReadAbilities(Device& device) {
  // The one request made without Attempt(): its failure ends the whole reading.
  Abilities abilities{.identity = ReadInquiry(device)};
  abilities.bus = InterfaceOf(ParseCoreInterface(FeatureOrNothing(device, Feature::Core).data));
  AddMedia(abilities, FeatureOrNothing(device, Feature::ProfileList).data);
  AddWriteFeature(abilities, FeatureOrNothing(device, Feature::CdTrackAtOnce).data, CD);
  AddWriteFeature(abilities, FeatureOrNothing(device, Feature::DvdMinusWrite).data,
                  DVD_M | DVD_M_R9);
  abilities.cd_at_once = ParseCdMastering(FeatureOrNothing(device, Feature::CdMastering).data);
  AddMechanism(abilities, FeatureOrNothing(device, Feature::RemovableMedium));
  return abilities;
}

}  // namespace vorx::mmc
