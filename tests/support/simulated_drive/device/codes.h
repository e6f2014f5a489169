// Operation codes, sense codes and profiles of MMC-6. The simulated drive spells them out for
// itself, so that a wrong number in the driver cannot agree with a wrong number here.
#pragma once

#include <cstdint>

namespace vorx::test {

// The values are the first byte of a command block, which is how Execute counts and looks up
// commands.
enum class Opcode : uint8_t {
  TestUnitReady = 0x00,
  RequestSense = 0x03,
  FormatUnit = 0x04,
  Inquiry = 0x12,
  StartStopUnit = 0x1B,
  PreventAllowRemoval = 0x1E,
  ReadFormatCapacities = 0x23,
  ReadCapacity = 0x25,
  Read10 = 0x28,
  Write10 = 0x2A,
  SynchronizeCache = 0x35,
  ReadToc = 0x43,
  GetConfiguration = 0x46,
  ReadDiscInformation = 0x51,
  ReadTrackInformation = 0x52,
  ReserveTrack = 0x53,
  SendOpcInformation = 0x54,
  ModeSelect10 = 0x55,
  ModeSense10 = 0x5A,
  CloseTrackSession = 0x5B,
  ReadBufferCapacity = 0x5C,
  Blank = 0xA1,
  Read12 = 0xA8,
  Write12 = 0xAA,
  GetPerformance = 0xAC,
  ReadDiscStructure = 0xAD,
  SetStreaming = 0xB6,
  SetCdSpeed = 0xBB,
  ReadCd = 0xBE,
  SendDiscStructure = 0xBF,
};

// READ CD counts too, so FamilyOf folds it into Read10 and LogRefusal may drop it from a full log.
// LogRefusal passes a raw logged byte cast to Opcode; a byte that is none of the three simply
// gives false.
constexpr bool IsRead(Opcode opcode) {
  return opcode == Opcode::Read10 || opcode == Opcode::Read12 || opcode == Opcode::ReadCd;
}

// Sense key, additional sense code and qualifier, a byte each.
enum class Sense : uint32_t {
  None = 0,
  // Key 1, the only key under which Execute still runs the command: 0x011701 >> 16 is 1.
  RecoveredWithRetries = 0x011701,
  BecomingReady = 0x020401,
  FormatInProgress = 0x020404,
  OperationInProgress = 0x020407,
  LongWriteInProgress = 0x020408,
  IncompatibleMedium = 0x023000,
  // NotReadyReason picks between this and the next by the tray alone.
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

// DVD-RW has two profiles, one for each way of recording. BookType gives both 0x3, while SetStatus
// keeps the overwrite one apart from the random-access discs.
enum class Profile : uint16_t {
  None = 0x00,
  CdRom = 0x08,
  CdR = 0x09,
  CdRw = 0x0A,
  DvdRom = 0x10,
  DvdR = 0x11,
  DvdRam = 0x12,
  DvdRwOverwrite = 0x13,
  DvdRwSequential = 0x14,
  DvdRDualLayer = 0x15,
  DvdPlusRw = 0x1A,
  DvdPlusR = 0x1B,
  DvdPlusRDualLayer = 0x2B,
  BdRom = 0x40,
  BdR = 0x41,
  BdRe = 0x43,
};

// Ends the command with CHECK CONDITION.
struct Refusal {
  Sense sense;
};

// Execute catches the Refusal, logs it and answers with its sense. Nothing is undone on the way
// out, so a handler's checks belong ahead of its first change.
inline void Require(bool condition, Sense otherwise) {
  if (!condition) throw Refusal{otherwise};
}

}  // namespace vorx::test
