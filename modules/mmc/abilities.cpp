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
  constexpr size_t kDescriptorSize = 4;
  for (size_t at = 0; profiles.Contains(at, kDescriptorSize); at += kDescriptorSize) {
    const MediumKind kind = KindOf(Profile{profiles.Be16(at)});
    // Blu-ray profiles do not tell layers apart; a drive refuses a disc that has too many.
    DISC_MEDIA_TYPE types = NONE;
    for (const int layers : {1, 2, 3, 4}) types |= WithLayers(kind.type, layers);
    abilities.readable |= types;
    if (kind.recording != Recording::None) abilities.writable |= types;
  }
  // A drive lists a recordable profile only when it writes it, but reads the disc all the same.
  if (HasAny(abilities.readable, CDROM)) abilities.readable |= CD;
  if (HasAny(abilities.readable, DVD_ROM)) abilities.readable |= DVD_M | DVD_P;
  if (HasAny(abilities.readable, BD_ROM)) abilities.readable |= BD_R | BD_RE | BD_R_DL | BD_RE_DL;
}

void AddWriteFeature(Abilities& abilities, ByteView feature, DISC_MEDIA_TYPE media) {
  constexpr uint8_t kUnderrunFree = 0x40, kTestWrite = 0x04;
  if (feature.U8(0) & kUnderrunFree) abilities.underrun_protection = true;
  if (feature.U8(0) & kTestWrite) abilities.test_writable |= media & abilities.writable;
}

void AddMechanism(Abilities& abilities, const FeatureDescriptor& feature) {
  constexpr uint8_t kEject = 0x08, kLoad = 0x10, kTray = 1, kFirstVersionWithLoad = 2;
  const uint8_t bits = ByteView(feature.data).U8(0);
  abilities.can_eject = bits & kEject;
  abilities.can_load = feature.version >= kFirstVersionWithLoad ? bits & kLoad : bits >> 5 == kTray;
}

InterfaceKind InterfaceOf(uint32_t standard) {
  enum {
    kScsi = 1,
    kAtapi = 2,
    kFireWire = 3,
    kFireWireA = 4,
    kFireWireB = 6,
    kSerialAtapi = 7,
    kUsb = 8
  };
  switch (standard) {
    case kScsi: return InterfaceKind::Scsi;
    case kAtapi:
    case kSerialAtapi: return InterfaceKind::Ide;
    case kFireWire:
    case kFireWireA:
    case kFireWireB: return InterfaceKind::FireWire;
    case kUsb: return InterfaceKind::Usb;
    default: return InterfaceKind::Unknown;
  }
}

}  // namespace

Abilities ReadAbilities(Device& device) {
  Abilities abilities{.identity = ReadInquiry(device)};
  abilities.bus = InterfaceOf(ByteView(FeatureOrNothing(device, Feature::Core).data).Be32(0));
  AddMedia(abilities, FeatureOrNothing(device, Feature::ProfileList).data);
  AddWriteFeature(abilities, FeatureOrNothing(device, Feature::CdTrackAtOnce).data, CD);
  AddWriteFeature(abilities, FeatureOrNothing(device, Feature::DvdMinusWrite).data,
                  DVD_M | DVD_M_R9);
  AddMechanism(abilities, FeatureOrNothing(device, Feature::RemovableMedium));
  return abilities;
}

}  // namespace vorx::mmc
