/*
 * Describes the special write modes in one table and answers questions about them from its rows. A
 * mode without a row gets a made-up one that has no test property, and this absence is what marks
 * it as plain further on. A drive is asked through the row's test property and switched through
 * its control property, where 0 means off. Variants of a mode are tied together by their base and
 * told apart by their level.
 */
#include "core/devices/write_modes.h"

#include <algorithm>

#include "platform/code_page.h"

namespace vorx {
namespace {

using enum SpecialWriteMode::Trait;
using enum WriteMode;
using Property = DriveProperty;

// The variable-power modes come in five levels around these ids.
constexpr WriteMode kDaoVariRec{256};
// The sign carries meaning: PlainModeFor takes ids above 0 for disc-at-once and the others for
// track-at-once, so these variants, -258 to -254, stay negative.
constexpr WriteMode kTaoVariRec{-256};
constexpr WriteMode kDvdVariRec{456};

// Builds one of five neighbouring rows. For kDaoVariRec an offset of -2 gives id 254, base 256 and
// level 1, while offset 0 gives id 256, level 3 and the plain mode as base. Levels thus run from 1
// to 5, which leaves 0 free for switching off.
constexpr SpecialWriteMode VariRec(WriteMode middle, int32_t offset, std::string_view name) {
  constexpr int32_t kMiddleLevel = 3;
  const bool dvd = middle == kDvdVariRec;
  const bool tao = middle == kTaoVariRec;
  const WriteMode plain = tao ? TrackAtOnce : DiscAtOnce;
  return {
      .id = WriteMode{ToNumber(middle) + offset},
      .base = offset == 0 ? plain : middle,
      .name = name,
      .test = dvd ? Property::CanDvdVariRec : Property::CanVariRec,
      .control = dvd ? Property::DvdVariRecLevel : Property::VariRecLevel,
      .level = kMiddleLevel + offset,
      .traits =
          kHasSpeed | (tao ? 0u : kDiscAtOnce) | (middle == kDaoVariRec ? kAlwaysOffered : 0u),
      .speeds = dvd ? Property::DvdVariRecSpeeds : Property::VariRecSpeeds,
      .conditions = dvd ? -1 : 2,
  };
}

constexpr uint32_t kPacketTraits = kHasSpeed | kDiscAtOnce | kFlag3 | kAlwaysOffered;
constexpr uint32_t kAudioMasterTraits = kDiscAtOnce | kFlag2 | kAlwaysOffered;

// clang-format off
constexpr SpecialWriteMode kModes[] = {
    {CueSheet, DiscAtOnce, "CueSheet-Mode", Property::CueSheetMode, Property::CueSheetMode, 1,
     kDiscAtOnce | kFlag3 | kSeveralRecorders, {}, -1},
    {UltraRaw96, DiscAtOnce, "UltraRaw 96-Mode", Property::UltraRaw96, Property::UltraRaw96, 1,
     kHasSpeed | kDiscAtOnce | kFlag2 | kFlag3 | kSeveralRecorders | kAlwaysOffered, {}, -1},
    {AudioMaster, DiscAtOnce, "Audio-Master", Property::CanAudioMaster,
     Property::AudioMasterMode, 1, kAudioMasterTraits, {}, -2},
    {AudioMasterQuality, DiscAtOnce, "Audio-Master Q.R.", Property::CanAudioMasterQuality,
     Property::AudioMasterMode, 1, kAudioMasterTraits | kHasSpeed, Property::AudioMasterSpeeds, -2},
    {MountRainier, DiscAtOnce, "Mount-Rainier", Property::DaoAbilities, Property::PacketMode, 1,
     kPacketTraits, {}, -1},
    {FixedPackets, DiscAtOnce, "Fixed-Packetwr.", Property::DaoAbilities, Property::PacketMode, 2,
     kPacketTraits, {}, -1},
    VariRec(kDaoVariRec, -2, "DAO-VariRec Level-2"),
    VariRec(kDaoVariRec, -1, "DAO-VariRec Level-1"),
    VariRec(kDaoVariRec,  0, "DAO-VariRec  Level 0"),
    VariRec(kDaoVariRec, +1, "DAO-VariRec Level+1"),
    VariRec(kDaoVariRec, +2, "DAO-VariRec Level+2"),
    VariRec(kTaoVariRec, -2, "TAO-VariRec Level-2"),
    VariRec(kTaoVariRec, -1, "TAO-VariRec Level-1"),
    VariRec(kTaoVariRec,  0, "TAO-VariRec  Level 0"),
    VariRec(kTaoVariRec, +1, "TAO-VariRec  Level+1"),
    VariRec(kTaoVariRec, +2, "TAO-VariRec  Level+2"),
    VariRec(kDvdVariRec, -2, "DVD-VariRec Level-2"),
    VariRec(kDvdVariRec, -1, "DVD-VariRec Level-1"),
    VariRec(kDvdVariRec,  0, "DVD-VariRec  Level 0"),
    VariRec(kDvdVariRec, +1, "DVD-VariRec Level+1"),
    VariRec(kDvdVariRec, +2, "DVD-VariRec Level+2"),
};
// clang-format on

WriteMode PlainModeFor(WriteMode mode) { return ToNumber(mode) > 0 ? DiscAtOnce : TrackAtOnce; }

// The middle row is found by its own id, the other levels by their base. Mode 256 with level 1
// therefore finds row 254, but mode 254 with level 5 finds nothing, as no row has 254 as its base.
bool IsVariant(const SpecialWriteMode& row, WriteMode mode, int32_t level) {
  return (row.id == mode || row.base == mode) && row.level == level;
}

bool CanWritePlainDiscAtOnce(CDRDriver& driver) {
  const int32_t abilities = driver.GetProperty(Property::DaoAbilities);
  // A drive with kLeaveOpen is judged by kClosesDataDiscs alone. Any other is refused only if it
  // reports both raw writing and the cue sheet mode.
  if (abilities & dao_ability::kLeaveOpen) return abilities & dao_ability::kClosesDataDiscs;
  return !driver.GetProperty(Property::RawWriting) || !driver.GetProperty(Property::CueSheetMode);
}

}  // namespace

std::span<const SpecialWriteMode> GetSpecialWriteModes() { return kModes; }

SpecialWriteMode GetSpecialWriteMode(WriteMode mode) {
  const auto* row = std::ranges::find(kModes, mode, &SpecialWriteMode::id);
  if (row != std::end(kModes)) return *row;
  // The row for a mode outside the table. Its test, control and speeds stay empty and its level 0,
  // so ApplySpecialWriteMode has nothing to switch on for it.
  return {
      .id = mode,
      .base = PlainModeFor(mode),
      .name = mode == TrackAtOnce ? "Track-At-Once" : "Disc-At-Once",
      .traits = kHasSpeed | kSeveralRecorders | (mode != TrackAtOnce ? kDiscAtOnce : 0u) |
                (mode == DiscAtOnce ? kFlag3 : 0u),
      .conditions = -1,
  };
}

std::u16string GetSpecialWriteModeNameW(WriteMode mode) {
  return ConvertToWide(GetSpecialWriteModeName(mode));
}

DISC_MEDIA_TYPE GetSpecialWriteModeMedia(WriteMode mode) {
  if (mode == DiscAtOnce) return ~DISC_MEDIA_TYPE::NONE;
  // The middle level has disc-at-once as its base and must be compared by id; the other levels,
  // such as 458, lead to 456 through their base.
  const bool dvd = mode == kDvdVariRec || GetSpecialWriteModeBase(mode) == kDvdVariRec;
  return dvd ? DISC_MEDIA_TYPE::DVD_ANY : DISC_MEDIA_TYPE::CD;
}

bool IsSpecialWriteModeSupported(CDRDriver* driver, WriteMode mode) {
  const std::optional<DriveProperty> test = GetSpecialWriteModeTestProperty(mode);
  if (!test || driver == nullptr) return false;
  const int32_t answer = driver->GetProperty(*test);
  // For UltraRaw96 an answer of 1 is not enough, unlike for the other modes.
  return answer != 0 && !(mode == UltraRaw96 && answer == 1);
}

// Does not consult the row's test property, so a mode can be available here and still not be
// supported by the drive. Without a driver the table's trait decides, which the made-up rows of
// the plain modes lack.
bool IsSpecialWriteModeAvailable(CDRDriver* driver, WriteMode mode) {
  if (driver && mode == UltraRaw96) return driver->GetProperty(Property::NoUltraRaw96) <= 0;
  if (driver && mode == DiscAtOnce) return CanWritePlainDiscAtOnce(*driver);
  return GetSpecialWriteMode(mode).Has(kAlwaysOffered);
}

bool HasSpecialWriteModeTest(CDRDriver* driver) {
  return driver == nullptr || driver->GetProperty(Property::CanSimulate) > 0;
}

DriveError ApplySpecialWriteMode(CDRDriver* driver, WriteMode mode, bool enable) {
  // Comes before the row is looked at, so that choosing a plain mode also leaves a special one.
  if (driver != nullptr) driver->SetProperty(Property::SpecialMode, 0);
  const SpecialWriteMode row = GetSpecialWriteMode(mode);
  if (!row.test) return DriveError::Ok;
  if (driver == nullptr || driver->GetProperty(*row.test) == 0) return DriveError::ModeNotSupported;
  // Mode 254 sets its control property to 1 when enabled and to 0 when disabled.
  return driver->SetProperty(*row.control, enable ? row.level : 0);
}

WriteMode NormalizeSpecialWriteMode(WriteMode mode, int32_t level) {
  WriteMode result = mode;
  // The search goes on after a match, so the last fitting row wins. Disc-at-once with level 3 fits
  // both 256 and 456 and yields 456, where FindSpecialWriteModeByLevel stops at 256.
  for (const SpecialWriteMode& row : kModes) {
    if (IsVariant(row, mode, level) && row.Has(kDiscAtOnce) == IsSpecialWriteModeDAO(mode)) {
      result = row.id;
    }
  }
  return result;
}

WriteMode FindSpecialWriteModeByLevel(WriteMode mode, int32_t level) {
  for (const SpecialWriteMode& row : kModes) {
    if (IsVariant(row, mode, level)) return row.id;
  }
  // With no such level the sign of the id decides: 256 with level 7 becomes disc-at-once, -256
  // track-at-once.
  return PlainModeFor(mode);
}

}  // namespace vorx
