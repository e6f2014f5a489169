#pragma once

#include <cstdint>

namespace vorx {

// What a drive driver answers. The numbers reach applications, and the message file has their
// texts.
enum class DriveError : int32_t {
  Ok = 0,
  Failed = -1,
  NotImplemented = -3,
  InvalidParameter = -4,
  UnknownProperty = -15,
  ModeNotSupported = -100,
  NoDrive = -600,  // no drive, or no connection to it

  CommandAborted = -1000,
  BufferUnderrun = -1013,
  DiscClosed = -1031,  // for good: it can be neither continued nor erased
  BecomingReady = -1033,
  MediumNotSupported = -1046,
  CannotLoadTray = -1066,
  MediumChanged = -1076,
  NoMedium = -1080,
  MediumRemovalPrevented = -1081,
  MediumUnformatted = -1087,
  RecoveredWithRetries = -1108,
  RecoveredWithCorrection = -1110,
  IllegalTrackMode = -1114,
  WriteError = -1135,
  NotErasable = -1154,  // also: the medium's kind cannot be told
  NoMediumTrayClosed = -1195,
  NoMediumTrayOpen = -1196,
  DriveInUse = -1197,  // another client holds its lock
  CannotMarkBusy = -1198,
  TrayMechanismFailed = -1204,
  WriteSpeedLowered = -1205,
  WriteSpeedRestored = -1206,
  // A condition of the recorder that its own log line explains. An entry with this code makes a
  // failed burn answer VORX_BURN_RECORDER_CONDITION.
  RecorderCondition = -1231,

  // Conditions that the engine does not tell apart; the error entry does.
  ReadError = -1300,
  AddressOutOfRange = -1301,
  InvalidWriteAddress = -1302,
  DiscFull = -1303,
  WriteProtected = -1304,
  IllegalRequest = -1305,
  HardwareError = -1306,
  PowerCalibrationError = -1307,
  CannotCloseSession = -1308,
  Timeout = -1309,
  BadDriveAnswer = -1310,
  TransportError = -1311,
  ImageFileError = -1320,
  ImageFormatNotSupported = -1321,
};

constexpr bool IsNoMedium(DriveError error) {
  return error == DriveError::NoMedium || error == DriveError::NoMediumTrayClosed ||
         error == DriveError::NoMediumTrayOpen;
}

}  // namespace vorx
