// The numbers of MMC-6 that the driver uses.
#pragma once

#include <cstdint>

namespace vorx::mmc {

// User data of one block on DVD and BD, and of a mode 1 CD sector. ReadBlocks and WriteZeros count
// in this unit; the READ CD functions take the block size from the mode or the raw sector.
inline constexpr uint32_t kBlockSize = 2048;

// First byte of a command block. Its top three bits imply the length of the block: 0x2A falls in a
// 10-byte group and 0xAA in a 12-byte one, so Write10 and Write12 need different layouts.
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
  Blank = 0xA1,
  Write12 = 0xAA,
  GetPerformance = 0xAC,
  ReadDiscStructure = 0xAD,
  SetStreaming = 0xB6,
  SetCdSpeed = 0xBB,
  ReadCd = 0xBE,
  SendDiscStructure = 0xBF,
};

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
  DvdRLayerJump = 0x16,
  DvdPlusRw = 0x1A,
  DvdPlusR = 0x1B,
  DvdPlusRDualLayer = 0x2B,
  BdRom = 0x40,
  BdR = 0x41,
  BdRe = 0x43,
  HdDvdRom = 0x50,
};

enum class Feature : uint16_t {
  ProfileList = 0x0000,
  Core = 0x0001,
  RemovableMedium = 0x0003,
  IncrementalWriting = 0x0021,
  CdTrackAtOnce = 0x002D,
  DvdMinusWrite = 0x002F,
  PseudoOverwrite = 0x0038,
};

enum class ModePage : uint8_t { WriteParameters = 0x05, Capabilities = 0x2A };

enum class DiscStructure : uint8_t { Physical = 0x00, Copyright = 0x01, LayerBoundary = 0x20 };

// Close sends these values unchanged as the function field of CLOSE TRACK SESSION, so they must
// not be renumbered.
enum class CloseOperation : uint8_t {
  SuspendFormat = 0,  // DVD+RW
  Track = 1,
  Session = 2,  // on CD and DVD-R, the write parameters say whether the disc stays open
  FinalizeDvdMinus = 3,
  FinalizeToMinimalRadius = 5,  // DVD+R
  Finalize = 6,                 // DVD+R and BD-R
};

enum class FormatType : uint8_t { Default = 0x00, DvdPlusRw = 0x26, BdReWithoutSpares = 0x31 };

}  // namespace vorx::mmc
