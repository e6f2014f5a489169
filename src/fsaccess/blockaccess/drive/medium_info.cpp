#include "fsaccess/blockaccess/drive/medium_info.h"

namespace vorx {
namespace {

using Media = DISC_MEDIA_TYPE;
using Type = VorxMediumTypeSpecifier;
using Feature = VorxMediumFeatureSpecifier;

// By rising bit.
constexpr std::pair<Media, Type> kTypes[] = {
    {Media::DVD_M_RW, Type::DvdMinusRw},
    {Media::DVD_M_R, Type::DvdMinusR},
    {Media::DVD_P_RW, Type::DvdPlusRw},
    {Media::DVD_P_R, Type::DvdPlusR},
    {Media::DVD_ROM, Type::DvdRom},
    {Media::DVD_RAM, Type::DvdRam},
    {Media::CDR, Type::CdR},
    {Media::CDRW, Type::CdRw},
    {Media::CDROM, Type::CdRom},
    {Media::DVD_M_R9, Type::DvdMinusRDualLayer},
    {Media::DVD_P_R9, Type::DvdPlusRDualLayer},
    {Media::BD_ROM, Type::BdRom},
    {Media::BD_R, Type::BdR},
    {Media::BD_RE, Type::BdRe},
    {Media::BD_R_DL, Type::BdRDualLayer},
    {Media::BD_RE_DL, Type::BdReDualLayer},
    {Media::HD_DVD_ROM, Type::HdDvdRom},
    {Media::HD_DVD_R, Type::HdDvdR},
    {Media::HD_DVD_RW, Type::HdDvdRw},
    {Media::HD_DVD_RAM, Type::HdDvdRam},
    {Media::HD_DVD_R_DL, Type::HdDvdRDualLayer},
};

Type ReadMediumType(CDRDriver& driver) {
  MediumTypes types;
  if (driver.GetMediumTypes(types) != DriveError::Ok) return Type::None;
  for (const auto& [bit, type] : kTypes) {
    if (HasAny(types.in_drive, bit)) return type;
  }
  return Type::None;
}

// Empty for what is no group.
std::vector<Type> MembersOf(Type group) {
  using enum VorxMediumTypeSpecifier;
  switch (group) {
    case AnyDvd: return {RecordableDvd, DvdRom};
    case RecordableDvd:
      return {DvdMinusR, DvdMinusRw, DvdPlusR, DvdPlusRw, DvdRam, DvdPlusRDualLayer};
    case AnyCd: return {RecordableCd, CdRom};
    case RecordableCd: return {CdR, CdRw};
    case AnyBd: return {RecordableBd, BdRom};
    case RecordableBd: return {BdR, BdRe, BdRDualLayer, BdReDualLayer};
    case AnyHdDvd: return {RecordableHdDvd, HdDvdRom};
    case RecordableHdDvd: return {HdDvdR, HdDvdRw, HdDvdRam, HdDvdRDualLayer};
    default: return {};
  }
}

void Expand(Type type, std::vector<Type>& media) {
  const std::vector<Type> members = MembersOf(type);
  if (members.empty()) media.push_back(type);
  for (const Type member : members) Expand(member, media);
}

template <typename Specifier>
void HandOver(std::vector<Specifier> list, IVorxMediumSetReceiver<Specifier>* receiver) {
  list.push_back(Specifier::None);
  if (receiver) receiver->Receive(list.data());
}

}  // namespace

void CVorxBAExtMediumInfo::GetMediumFeatures(IVorxMediumSetReceiver<Feature>* receiver) {
  std::vector<Feature> features;
  if (driver_.GetProperty(DriveProperty::VirtualMultisession))
    features.push_back(Feature::Overwritable);
  const int32_t flags = driver_.GetProperty(DriveProperty::DiscFlags);
  if (flags & (disc_flag::kWritable | disc_flag::kRewritable))
    features.push_back(Feature::Writable);
  if (flags & disc_flag::kRewritable) features.push_back(Feature::Rewritable);
  if (flags & (disc_flag::kFixed | disc_flag::kPressed)) features.push_back(Feature::Closed);
  if (mmc::Profile profile = mmc::Profile::None;
      driver_.GetCurrentProfile(profile) == DriveError::Ok &&
      profile == mmc::Profile::DvdRwSequential)
    features.push_back(Feature::SequentialDvdRw);
  HandOver(std::move(features), receiver);
}

Type CVorxBAExtMediumInfo::GetMediumType() { return ReadMediumType(driver_); }

void CVorxBAExtMediumInfo::ExpandMediumType(Type type, IVorxMediumSetReceiver<Type>* receiver) {
  std::vector<Type> media;
  Expand(type, media);
  HandOver(std::move(media), receiver);
}

bool CVorxBAExtMediumInfo2::IsMediumType(Type type) {
  return type != Type::None && ReadMediumType(driver_) == type;
}

FSResult CVorxBAExtLayer0Information::GetLayer0Size(uint64_t* blocks) {
  constexpr int32_t kTimeout = 180000;
  *blocks = 0;
  if (driver_.SetTimeout(kTimeout) != DriveError::Ok) return FSResult::NotSupported;
  int32_t size = 0;
  if (driver_.QueryProperty(DriveProperty::LastBlockOfLayer0, &size) != DriveError::Ok) {
    DiscCapacity capacity;
    if (driver_.GetCapacity(capacity) != DriveError::Ok) return FSResult::NotSupported;
    size = capacity.total;
  }
  *blocks = size;
  return FSResult::Ok;
}

}  // namespace vorx
