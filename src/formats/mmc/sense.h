// Sense data in the fixed or the descriptor format (SPC-4 4.5).
#pragma once

#include "formats/mmc/answer.h"

namespace vorx::mmc {

struct SenseData {
  uint8_t key = 0;
  uint8_t code = 0;  // the additional sense code
  uint8_t qualifier = 0;
  std::optional<uint16_t> progress;  // of a format or an erase, in 65536ths

  // Zeros from data in any other format.
  static SenseData Parse(ByteView data);
  // In the fixed format.
  Bytes Write() const;
};

enum SenseKey : uint8_t {
  kRecovered = 0x1,
  kNotReady = 0x2,
  kMediumError = 0x3,
  kHardwareError = 0x4,
  kIllegalRequest = 0x5,
  kUnitAttention = 0x6,
  kDataProtect = 0x7,
  kBlankCheck = 0x8,
  kAbortedCommand = 0xB,
};

inline constexpr size_t kFixedSenseSize = 18;

// The conditions that the commands here end in: sense key, additional sense code and qualifier, a
// byte each (MMC-6 annex F).
enum class Condition : uint32_t {
  None = 0,
  RecoveredWithRetries = 0x011701,
  BecomingReady = 0x020401,
  InitializingCommandRequired = 0x020402,
  FormatInProgress = 0x020404,
  OperationInProgress = 0x020407,
  LongWriteInProgress = 0x020408,
  IncompatibleMedium = 0x023000,
  NoMediumTrayClosed = 0x023A01,
  NoMediumTrayOpen = 0x023A02,
  WriteError = 0x030C00,
  LossOfStreaming = 0x030C09,
  UnrecoveredReadError = 0x031100,
  EraseFailure = 0x035100,
  SessionFixationError = 0x037200,
  PowerCalibrationError = 0x037303,
  InternalFailure = 0x044400,
  ParameterListLengthError = 0x051A00,
  InvalidOpcode = 0x052000,
  BlockOutOfRange = 0x052100,
  InvalidAddressForWrite = 0x052102,
  InvalidFieldInCdb = 0x052400,
  InvalidFieldInParameters = 0x052600,
  CommandSequenceError = 0x052C00,
  CannotReadIncompatibleFormat = 0x053002,
  CannotWriteIncompatibleFormat = 0x053005,
  CannotFormatIncompatibleMedium = 0x053006,
  MediumNotFormatted = 0x053010,
  RemovalPrevented = 0x055302,
  EndOfUserArea = 0x056300,
  IllegalModeForTrack = 0x056400,
  IncompleteTrackInSession = 0x057203,
  UnfinishedReservedTrack = 0x057204,
  NoMoreReservations = 0x057205,
  MediumMayHaveChanged = 0x062800,
  PowerOnOrReset = 0x062900,
};

constexpr uint8_t KeyOf(Condition condition) { return static_cast<uint32_t>(condition) >> 16; }
inline SenseData SenseOf(Condition condition) {
  const auto value = static_cast<uint32_t>(condition);
  return {KeyOf(condition), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

}  // namespace vorx::mmc
