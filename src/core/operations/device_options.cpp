#include "core/operations/device_options.h"

#include "core/api/vorx_api.h"
#include "core/devices/device_handle.h"
#include "core/errors/error_texts.h"
#include "platform/format.h"
#include "support/errors/text_error.h"

namespace vorx {
namespace {

using enum DriveProperty;
using Answer = std::optional<int32_t>;

constexpr int32_t kEccBlock = 16;  // a DVD changes its layer only between two of these
constexpr int32_t kDualLayerOptionInForce = 0x02;

// Values of BookTypeMode.
constexpr int32_t kModeDvdRom = 0;
constexpr int32_t kModeAutomatic = 253;
constexpr int32_t kModeOfMedium = 254;
constexpr int32_t kModeUnchanged = 255;

// Values of BookType, and bits of BookTypeAbilities.
constexpr int32_t kBookDvdRom = 0;
constexpr int32_t kNoBookType = 0xFF;
constexpr int32_t kFirstChoiceAbility = 0x04;
constexpr int32_t kSecondChoiceAbility = 0x01;

// The two kinds of defect management that can be asked for; anything else leaves it to the drive.
constexpr int32_t KnownDefectManagement(int32_t value) {
  return value == 1 || value == 2 ? value : 0;
}

Answer Query(CDRDriver& driver, DriveProperty property) {
  int32_t value = 0;
  return driver.QueryProperty(property, &value) == DriveError::Ok ? Answer(value) : std::nullopt;
}

Answer QueryKeepingError(CDRDriver& driver, DriveProperty property) {
  int32_t value = 0;
  const DriveError error = driver.QueryProperty(property, &value);
  KeepDriveResult(error);
  return error == DriveError::Ok ? Answer(value) : std::nullopt;
}

int32_t Set(CDRDriver& driver, DriveProperty property, int32_t value) {
  return KeepDriveResult(driver.SetProperty(property, value));
}

// ---- Book types ----

Answer ReadBookTypeAbilities(CDRDriver& driver) {
  const Answer abilities = Query(driver, BookTypeAbilities);
  return abilities != kNoBookType ? abilities : std::nullopt;
}

int32_t ToBookTypeMode(int32_t book_type) {
  switch (book_type) {
    case VORX_BOOK_TYPE_OF_MEDIUM: return kModeOfMedium;
    case VORX_BOOK_TYPE_DVD_ROM: return kModeDvdRom;
    case VORX_BOOK_TYPE_UNCHANGED: return kModeUnchanged;
    default: return kModeAutomatic;
  }
}

int32_t ApplyBookType(CDRDriver& driver, int32_t book_type) {
  const Answer abilities = ReadBookTypeAbilities(driver);
  if (!abilities) return KeepDriveResult(DriveError::InvalidParameter);
  const int32_t result = Set(driver, BookTypeMode, ToBookTypeMode(book_type));
  if (result != VORX_DEVICE_OK) return result;
  for (const int32_t ability : {kFirstChoiceAbility, kSecondChoiceAbility}) {
    if (*abilities & ability) return Set(driver, BookType, ability);
  }
  return Set(driver, BookType, *abilities);
}

Answer IsBookTypeDvdRom(CDRDriver& driver) {
  if (!ReadBookTypeAbilities(driver)) return std::nullopt;
  const Answer book_type = QueryKeepingError(driver, BookType);
  if (!book_type || book_type == kNoBookType) return std::nullopt;
  return book_type == kBookDvdRom;
}

// ---- Layers ----

// The caller counts the blocks of the first layer; the driver takes the address of its last.
int32_t SetLayerSize(CDRDriver& driver, DriveProperty property, int32_t blocks) {
  AddTextError(FormatStringW(u"Set LAST LBA of layer 1 to: %i\n", blocks), kApiErrorSource,
               __LINE__);
  if (blocks % kEccBlock != 0) {
    AddTextError(u"Layerbreak not after multiple of 16", kApiErrorSource, __LINE__);
    return VORX_DEVICE_ERROR;
  }
  return Set(driver, property, blocks > 0 ? blocks - 1 : blocks);
}

Answer GetLayerSize(CDRDriver& driver, DriveProperty property) {
  const Answer last_block = Query(driver, property);
  return last_block ? Answer(static_cast<int32_t>(*last_block + 1u)) : std::nullopt;
}

// ---- Locks ----

CDriveLocker& Locker() { return GetVorxAPI().GetDriveLocker(); }

int32_t KeepLockResult(DriveLockResult result) {
  switch (result) {
    case DriveLockResult::Ok: return VORX_DEVICE_OK;
    case DriveLockResult::HeldByOther: return KeepDriveResult(DriveError::DriveInUse);
    default: return KeepDriveResult(DriveError::Failed);
  }
}

int32_t CountDriveLock(DriveLockResult result, bool on) {
  if (result == DriveLockResult::Ok) GetVorxAPI().CountDriveLock(on);
  return KeepLockResult(result);
}

int32_t LockTray(CDRDriver& driver, bool on) {
  // A burn or an erase keeps its tray shut, and unlocks it when it ends.
  const bool left_to_burn = !on && Locker().IsInScope(driver, TrayLocked);
  const DriveError error = left_to_burn ? DriveError::Ok : driver.LockMedium(on);
  if (error == DriveError::Ok) GetVorxAPI().CountTrayLock(on);
  return KeepDriveResult(error);
}

int32_t SetAndCompare(CDRDriver& driver, DriveProperty property, int32_t value) {
  const int32_t result = Set(driver, property, value);
  if (result != VORX_DEVICE_OK) return result;
  return Query(driver, property) == value ? VORX_DEVICE_OK : VORX_DEVICE_ERROR;
}

int32_t SetValue(CDRDriver& driver, int32_t option, int32_t value) {
  const bool on = value != 0;
  switch (option) {
    case VORX_DEVICE_OPTION_BOOK_TYPE: return ApplyBookType(driver, value);
    case VORX_DEVICE_OPTION_NEXT_BOOK_TYPE: return Set(driver, BookTypeMode, ToBookTypeMode(value));
    case VORX_DEVICE_OPTION_LAYER_BREAK: return SetLayerSize(driver, LayerBreak, value);
    case VORX_DEVICE_OPTION_LAYER_JUMP_ADDRESS: return SetLayerSize(driver, VideoLayerBreak, value);
    case VORX_DEVICE_OPTION_DEFECT_MANAGEMENT:
    case VORX_DEVICE_OPTION_NEXT_DEFECT_MANAGEMENT:
      if (!on) return VORX_DEVICE_ERROR;
      return Set(driver, DefectManagementRequest, KnownDefectManagement(value));
    case VORX_DEVICE_OPTION_STREAM_RECORDING: return SetAndCompare(driver, StreamRecording, value);
    case VORX_DEVICE_OPTION_READ_RETRIES: return Set(driver, ReadRetries, value);
    case VORX_DEVICE_OPTION_DRIVE_LOCK:
      return CountDriveLock(Locker().LockForCaller(driver, on), on);
    case VORX_DEVICE_OPTION_TRAY_LOCK: return LockTray(driver, on);
    case VORX_DEVICE_OPTION_BURN_LOCK: return CountDriveLock(Locker().LockForBurn(driver, on), on);
    case VORX_DEVICE_OPTION_MEDIUM_CHANGE_LOCK:
      return KeepLockResult(Locker().SetMCNLockForCaller(driver, on));
    case VORX_DEVICE_OPTION_KEEP_ALIVE_LOCK:
      return CountDriveLock(Locker().SetBurnLockForCaller(driver, on), on);
    case VORX_DEVICE_OPTION_SPEED_PROBE: return Set(driver, SpeedTestWanted, value);
    case VORX_DEVICE_OPTION_SPEED_CONTROL: return Set(driver, SpeedControlWanted, value);
    case VORX_DEVICE_OPTION_DUAL_LAYER_OPTIONS: return Set(driver, DualLayerOptions, value);
    default: return VORX_DEVICE_ERROR;
  }
}

}  // namespace

int32_t SetDeviceOption(CDRDriver& driver, int32_t option, std::optional<int32_t> value) {
  if (option == VORX_DEVICE_OPTION_NO_OPERATION) return VORX_DEVICE_OK;
  if (option == VORX_DEVICE_OPTION_QUALITY_MODE) return Set(driver, QualityMode, value.value_or(0));
  return value ? SetValue(driver, option, *value) : VORX_DEVICE_ERROR;
}

std::optional<int32_t> GetDeviceOption(CDRDriver& driver, int32_t option) {
  const auto is_set = [&](DriveProperty property) { return driver.GetProperty(property) != 0; };
  const auto is_held = [&](uint32_t flag) { return (Locker().GetLockFlags(driver) & flag) != 0; };
  switch (option) {
    case VORX_DEVICE_OPTION_BOOK_TYPE: return IsBookTypeDvdRom(driver);
    case VORX_DEVICE_OPTION_NEXT_BOOK_TYPE: {
      const Answer mode = QueryKeepingError(driver, BookTypeMode);
      return mode ? Answer(mode == kModeDvdRom) : std::nullopt;
    }
    case VORX_DEVICE_OPTION_LAYER_BREAK: return GetLayerSize(driver, LayerBreak);
    case VORX_DEVICE_OPTION_LAYER_JUMP_ADDRESS: return GetLayerSize(driver, RecordedLayerBreak);
    case VORX_DEVICE_OPTION_DEFECT_MANAGEMENT: return Query(driver, DefectManagement);
    case VORX_DEVICE_OPTION_NEXT_DEFECT_MANAGEMENT:
      return KnownDefectManagement(driver.GetProperty(DefectManagementRequest));
    case VORX_DEVICE_OPTION_STREAM_RECORDING: return Query(driver, StreamRecording);
    case VORX_DEVICE_OPTION_READ_RETRIES: return Query(driver, ReadRetries);
    case VORX_DEVICE_OPTION_QUALITY_MODE:
      return Query(driver, QualityModeBusy) == 0 ? Query(driver, QualityMode) : std::nullopt;
    case VORX_DEVICE_OPTION_DRIVE_LOCK: return is_held(lock_flag::kDrive);
    case VORX_DEVICE_OPTION_TRAY_LOCK: {
      const Answer locked = QueryKeepingError(driver, TrayLocked);
      return locked ? Answer(locked != 0) : std::nullopt;
    }
    case VORX_DEVICE_OPTION_BURN_LOCK: return is_held(lock_flag::kBurn);
    case VORX_DEVICE_OPTION_MEDIUM_CHANGE_LOCK: return is_set(MediumChangeLock);
    case VORX_DEVICE_OPTION_KEEP_ALIVE_LOCK: return is_set(BurnLock);
    case VORX_DEVICE_OPTION_SPEED_PROBE: return is_set(SpeedTestWanted);
    case VORX_DEVICE_OPTION_SPEED_CONTROL: return is_set(SpeedControlWanted);
    case VORX_DEVICE_OPTION_DUAL_LAYER_OPTIONS:
      return driver.GetProperty(DualLayerOptions) & kDualLayerOptionInForce;
    case VORX_DEVICE_OPTION_MEDIUM_PROTECTION: return driver.GetProperty(MediumProtection);
    default: return std::nullopt;
  }
}

}  // namespace vorx
