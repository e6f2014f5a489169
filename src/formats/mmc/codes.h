// The numbers of MMC-6: operation codes, profiles, features, mode pages and structure formats.
#pragma once

#include <cstdint>

namespace vorx::mmc {

// Of data blocks on every medium.
inline constexpr uint32_t kBlockSize = 2048;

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
  ReadSubChannel = 0x42,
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
  SendCueSheet = 0x5D,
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
  DvdRwDualLayer = 0x17,
  DvdPlusRw = 0x1A,
  DvdPlusR = 0x1B,
  DvdPlusRwDualLayer = 0x2A,
  DvdPlusRDualLayer = 0x2B,
  BdRom = 0x40,
  BdR = 0x41,
  BdRRandom = 0x42,
  BdRe = 0x43,
  HdDvdRom = 0x50,
};

// Profiles are numbered by family: CDs below DVDs, DVDs below Blu-ray discs.
constexpr bool IsDvdOrLater(Profile profile) { return profile >= Profile::DvdRom; }
constexpr bool IsBluRay(Profile profile) {
  return profile >= Profile::BdRom && profile <= Profile::BdRe;
}

enum class Feature : uint16_t {
  ProfileList = 0x0000,
  Core = 0x0001,
  RemovableMedium = 0x0003,
  RandomReadable = 0x0010,
  CdRead = 0x001E,
  DvdRead = 0x001F,
  RandomWritable = 0x0020,
  IncrementalWriting = 0x0021,
  Formattable = 0x0023,
  DvdPlusRw = 0x002A,
  DvdPlusR = 0x002B,
  RigidOverwrite = 0x002C,
  CdTrackAtOnce = 0x002D,
  CdMastering = 0x002E,
  DvdMinusWrite = 0x002F,
  PseudoOverwrite = 0x0038,
  DvdPlusRDualLayer = 0x003B,
  BdRead = 0x0040,
  BdWrite = 0x0041,
  RealTimeStreaming = 0x0107,
  DvdCprm = 0x010B,
};

enum class ModePage : uint8_t { WriteParameters = 0x05, Capabilities = 0x2A };

// READ TOC/PMA/ATIP's formats.
enum class TocFormat : uint8_t {
  Toc = 0,
  Sessions = 1,
  FullToc = 2,
  Pma = 3,
  Atip = 4,
  CdText = 5
};

// READ DISC STRUCTURE's formats.
enum class DiscStructure : uint8_t {
  Physical = 0x00,
  Copyright = 0x01,
  RecordingManagement = 0x0D,
  PreRecorded = 0x0E,
  HdDvdCopyright = 0x12,
  LayerBoundary = 0x20,
  ControlBlocks = 0x30,
  List = 0xFF,
};

enum class CloseOperation : uint8_t {
  SuspendFormat = 0,  // DVD+RW
  Track = 1,
  Session = 2,  // on CD and DVD-R, the write parameters say whether the disc stays open
  FinalizeDvdMinus = 3,
  FinalizeToMinimalRadius = 5,  // DVD+R
  Finalize = 6,                 // DVD+R and BD-R
};

enum class FormatType : uint8_t {
  Default = 0x00,
  DvdRwFull = 0x10,
  DvdRwQuickGrow = 0x13,  // lets the closed session of a DVD-RW in restricted overwrite grow
  DvdRwQuick = 0x15,
  DvdPlusRw = 0x26,
  BdReWithSpares = 0x30,
  BdReWithoutSpares = 0x31,
};

}  // namespace vorx::mmc
