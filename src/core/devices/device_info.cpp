/*
 * Fills the records that describe a drive from the recorder object and from questions to its
 * driver. DescribeDevice() starts from a zeroed record, writes what stays the same while the drive
 * is attached, and leaves the rest to UpdateDeviceInfo(), which also refreshes records made
 * earlier. That one sets the base values first and then has ReadFromDriver() add to them, with the
 * medium filter held by a helper during the reads. DescribeDriver() is separate and only
 * translates driver properties into the numbering of the extended record.
 */
#include "core/devices/device_info.h"

#include <algorithm>
#include <optional>

#include "core/api/vorx_api.h"
#include "core/devices/medium_filter.h"
#include "core/devices/speed_info.h"
#include "core/devices/underrun_protection.h"
#include "core/errors/error_texts.h"
#include "core/tracked_memory.h"
#include "core/versions/medium_masks.h"
#include "foundation/bytes/endian.h"
#include "platform/code_page.h"
#include "support/text/text.h"

namespace vorx {
namespace {

// The capabilities that are one property being non-zero.
constexpr std::pair<DriveProperty, uint32_t> kPlainCapabilities[] = {
    {DriveProperty::CanReadCdText, VORX_CAP_READ_CD_TEXT},
    {DriveProperty::CdTextWriting, VORX_CAP_WRITE_CD_TEXT},
    {DriveProperty::CanWriteVariablePauses, VORX_CAP_VARIABLE_PAUSES},
    {DriveProperty::IsImageRecorder, VORX_CAP_IMAGE_RECORDER},
    {DriveProperty::UnderrunTechnology, VORX_CAP_UNDERRUN_PROTECTION},
    {DriveProperty::CanAudioMaster, VORX_CAP_AUDIO_MASTER},
    {DriveProperty::CanAudioMasterQuality, VORX_CAP_AUDIO_MASTER_QR},
    {DriveProperty::Overburn, VORX_CAP_OVERBURN},
    {DriveProperty::SpeedControl, VORX_CAP_SPEED_CONTROL},
    {DriveProperty::Dvd30mm, VORX_CAP_MINIMUM_RADIUS},
    {DriveProperty::SpeedTest, VORX_CAP_SPEED_PROBE},
    {DriveProperty::UltraRaw96, VORX_CAP_RAW_96},
};

// Starts from the table of simple properties and adds the bits that need more than a non-zero
// value. The dual layer bits depend on `writable` as well, so the caller must have read the medium
// types first.
uint32_t ReadCapabilities(CDRDriver& driver, DISC_MEDIA_TYPE writable) {
  constexpr int32_t kNoBookTypes = 0xFF;
  const int32_t book_types = driver.GetProperty(DriveProperty::BookTypeAbilities);
  const InterfaceKind bus = driver.GetInterfaceKind();

  uint32_t bits = 0;
  for (const auto& [property, bit] : kPlainCapabilities) {
    if (driver.GetProperty(property) != 0) bits |= bit;
  }
  // The property is a set of bits, so other disc-at-once abilities without the cue sheet one do
  // not count.
  if (driver.GetProperty(DriveProperty::DaoAbilities) & dao_ability::kCueSheet) {
    bits |= VORX_CAP_DISC_AT_ONCE;
  }
  if (bus == InterfaceKind::Ide) bits |= VORX_CAP_BUS_ATAPI;
  if (bus == InterfaceKind::Scsi) bits |= VORX_CAP_BUS_SCSI;
  // Both 0 and 0xFF stand for a drive that cannot set the book type.
  if (book_types != 0 && book_types != kNoBookTypes) bits |= VORX_CAP_SET_BOOK_TYPE;
  if (HasAny(writable, DISC_MEDIA_TYPE::DVD_P_R9) &&
      driver.GetProperty(DriveProperty::DualLayerOptions) != 0) {
    bits |= VORX_CAP_DUAL_LAYER_OPTIONS;
  }
  // The property must be exactly 1 here; another non-zero value does not set the bit, unlike the
  // properties in the table.
  if (HasAny(writable, DISC_MEDIA_TYPE::DVD_M_R9) &&
      driver.GetProperty(DriveProperty::CanLayerJump) == 1) {
    bits |= VORX_CAP_LAYER_JUMP;
  }
  return bits;
}

uint32_t ReadExtraFlags(CDRDriver& driver) {
  uint32_t flags = 0;
  if (driver.GetProperty(DriveProperty::CanLightScribe)) flags |= VORX_EXTRA_LABELLING;
  if (HasCprmFeature(driver)) flags |= VORX_EXTRA_CPRM;
  if (driver.GetProperty(DriveProperty::CanLabelFlash)) flags |= VORX_EXTRA_DATA_SIDE_LABELLING;
  return flags;
}

int32_t ReadDeviceType(CRecorderInfo& recorder) {
  if (recorder.IsRecorder()) return VORX_DEVICE_TYPE_RECORDER;
  // The question may fail on a drive that is merely a reader, and that failure must not stay on
  // the error list.
  const ScopedErrorRollback quiet;
  return recorder.HasCapability(DriveProperty::IsDvdReader) ? VORX_DEVICE_TYPE_DVD_READER
                                                            : VORX_DEVICE_TYPE_CD_READER;
}

// Empty where the drive has only the general term for it.
std::string ReadProtectionName(CDRDriver& driver) {
  // Without the property there is no protection to name, so the driver's text is not even asked
  // for.
  if (driver.GetProperty(DriveProperty::UnderrunTechnology) == 0) return {};
  const std::string name = driver.GetText(DriveProperty::UnderrunTechnologyName).value_or("");
  return name == kDefaultProtectionName ? "" : name;
}

// Answers how ready the drive is. The driver's last error is that of its latest failure, however
// long ago it was, so the drive is asked: before the reads, and after them when it was ready.
DriveError ReadFromDriver(VORX_DEVICE_INFO& info, CDRDriver& driver, VORX_MEDIA_TYPE media) {
  const DriveError readiness = driver.TestUnitReady();
  // For VORX_MEDIA_NONE and for the image recorder both speed fields keep what the record held
  // before.
  if (media != VORX_MEDIA_NONE && !driver.IsImageRecorder()) {
    info.read_speeds = FillSpeedInformation(driver, SpeedKind::Read, media);
    info.write_speeds = FillSpeedInformation(driver, SpeedKind::Write, media);
  }
  CopyText(info.underrun_protection, ReadProtectionName(driver));

  MediumTypes types;
  driver.GetMediumTypes(types);
  info.writable_media = MediumMaskToAPIBits(types.writable);
  info.readable_media = MediumMaskToAPIBits(types.readable);
  // Added with |= because UpdateDeviceInfo() has already put VORX_CAP_ALWAYS_SET there; an
  // assignment would lose it.
  info.capabilities |= ReadCapabilities(driver, types.writable);

  int32_t buffer_size = 0;
  // A failed query leaves the size as it was: 0 in a new record, the earlier value in one that is
  // being updated.
  if (driver.QueryProperty(DriveProperty::BufferSize, &buffer_size) == DriveError::Ok) {
    info.buffer_size = buffer_size;
  }
  CopyText(info.firmware, driver.GetText(DriveProperty::FirmwareVersion).value_or(""));
  // A failure from before the reads is kept as it is. Only a drive that was ready is asked again,
  // which catches a disc or drive that went away during the reads.
  return readiness == DriveError::Ok ? driver.TestUnitReady() : readiness;
}

// Lets through only values that the record defines, so that a driver's unknown mode reads as 0:
// with {4, 5, 8}, 5 stays 5 and 7 becomes 0.
uint32_t OneOfOrZero(int32_t value, std::initializer_list<int32_t> known) {
  return std::ranges::count(known, value) > 0 ? value : 0;
}

}  // namespace

bool HasCprmFeature(CDRDriver& driver) {
  std::optional<mmc::FeatureDescriptor> feature;
  // Success alone is not enough: the driver can answer Ok and leave the descriptor empty, which
  // means that the feature is absent.
  return driver.GetFeature(mmc::Feature::DvdCprm, feature) == DriveError::Ok && feature;
}

// Works on a new record and on one that a caller has held for some time, so it must not rely on
// the fields being zero. It leaves name, address, type, driver name, extra flags and adapter
// alone.
void UpdateDeviceInfo(VORX_DEVICE_INFO& info, CRecorderInfo& recorder, VORX_MEDIA_TYPE media) {
  const int32_t letter = recorder.GetDriveLetterIndex();
  // Index 4 gives 'e'; a negative index, for a drive without a letter, gives the terminator.
  info.drive_letter = letter >= 0 ? static_cast<char>('a' + letter) : '\0';
  info.capabilities = VORX_CAP_ALWAYS_SET;
  info.zero = 0;
  // Without a driver nothing below writes these texts, and an updated record would go on showing
  // the old ones.
  std::ranges::fill(info.underrun_protection, '\0');
  std::ranges::fill(info.firmware, '\0');

  CDRDriver* driver = recorder.GetDriver();
  // A callback may list the drives in the middle of a burn, whose filter must outlast that.
  std::optional<MediaTypeFilterHelper> filter;
  // The helper is given the filter that is already set, so the reads run under the current choice.
  // It stays empty without a driver and for the image recorder, whose filter says which medium it
  // holds.
  if (driver && !driver->IsImageRecorder()) filter.emplace(&recorder, GetMediumFilter(*driver));
  const DriveError readiness = driver ? ReadFromDriver(info, *driver, media) : DriveError::NoDrive;
  // An empty drive is still a working one, so a missing disc is reported as OK. A missing driver
  // goes through ToDeviceState() as NoDrive.
  info.state = IsNoMedium(readiness) ? VORX_DEVICE_OK : ToDeviceState(readiness);
}

VORX_DEVICE_INFO DescribeDevice(CRecorderInfo& recorder, VORX_MEDIA_TYPE media, uint32_t flags,
                                const char16_t* tag) {
  VORX_DEVICE_INFO info = {};
  CopyText(info.name, ConvertToNarrow(recorder.GetName()));
  info.host = recorder.host();
  info.target = recorder.target();
  info.type = ReadDeviceType(recorder);
  // The record holds only a pointer, so the converted text is handed to the API object to keep; a
  // temporary would be gone when this statement ends.
  info.driver_name = GetVorxAPI().KeepText(ConvertToNarrow(recorder.identity().driver_name));
  CDRDriver* driver = recorder.GetDriver();
  if ((flags & VORX_LIST_EXTRA_FLAGS) && driver != nullptr && !driver->IsImageRecorder()) {
    info.extra_flags = ReadExtraFlags(*driver);
  }
  UpdateDeviceInfo(info, recorder, media);

  // The adapter is written in one of two forms, and the record does not say which: whoever reads
  // it must know the flags it was made with. The long form is a tracked copy of its own, labelled
  // with `tag`.
  if (flags & VORX_LIST_LONG_ADAPTER_NAME) {
    info.adapter.long_form = {.name = CopyStringToTrackedNarrow(recorder.GetDeviceBus(), tag)};
  } else {
    CopyText(info.adapter.short_name, ConvertToNarrow(recorder.GetDeviceBus()));
  }
  return info;
}

VORX_EXTENDED_DEVICE_INFO DescribeDriver(CDRDriver& driver) {
  // The record numbers the driver's bits from 1, and closes the gap in those of CD-TEXT.
  constexpr int32_t kDaoBits = 0x3F;
  constexpr int32_t kTaoBits = 0x1F;
  constexpr int32_t kLowCdTextBits = 0x07;
  constexpr int32_t kHighCdTextBit = 0x40;
  const int32_t cd_text = driver.GetProperty(DriveProperty::CdTextWriting);
  const int32_t speed_control = driver.GetProperty(DriveProperty::SpeedControl);

  VORX_EXTENDED_DEVICE_INFO info = {};
  // Moved up by one because bit 0 is not used in the record: abilities 0x05 become 0x0A. The mask
  // drops higher bits that the record does not define.
  info.disc_at_once_abilities = (driver.GetProperty(DriveProperty::DaoAbilities) & kDaoBits) << 1;
  info.track_at_once_abilities = (driver.GetProperty(DriveProperty::TaoAbilities) & kTaoBits) << 1;
  // Bits 0 to 2 move to 1 to 3, and bit 6 moves to 4, directly after them: 0x45 gives 0x0A | 0x10
  // = 0x1A.
  info.cd_text_modes = (cd_text & kLowCdTextBits) << 1 | (cd_text & kHighCdTextBit) >> 2;
  // The driver's 2 is the record's 3, while 4, 5 and 8 are the same in both. A driver's own 3 is
  // not in the list and becomes 0.
  info.speed_control = speed_control == 2 ? 3 : OneOfOrZero(speed_control, {4, 5, 8});
  info.raw_96_modes = OneOfOrZero(driver.GetProperty(DriveProperty::UltraRaw96), {1, 2, 3});
  info.overburn_modes = OneOfOrZero(driver.GetProperty(DriveProperty::Overburn), {15, 16});
  // There is room for one name, and that of the speed test wins when a drive has both
  // technologies.
  if (driver.GetProperty(DriveProperty::SpeedTest) != 0) {
    CopyText(info.speed_technology, driver.GetText(DriveProperty::SpeedTestName).value_or(""));
  } else if (speed_control != 0) {
    CopyText(info.speed_technology, driver.GetText(DriveProperty::SpeedControlName).value_or(""));
  }
  return info;
}

}  // namespace vorx
