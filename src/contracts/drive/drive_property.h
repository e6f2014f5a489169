// The numbered properties of a drive driver. Unless marked, a property is a read-only integer, and
// one that asks a question is non-zero for yes. Speeds are in KB/s. A driver that does not know a
// property answers UnknownProperty, which GetProperty() turns into 0.
#pragma once

#include <cstdint>

namespace vorx {

enum class DriveProperty : int32_t {
  // Identity
  ProductName = 1,       // text
  DeviceBus = 2,         // text: the adapter that the drive is attached to
  FirmwareVersion = 21,  // text
  VendorName = 35,       // text
  IsImageRecorder = 89,
  Host = 153,  // -1 for the image recorder
  Target = 154,
  DisplayName = 266,        // text
  DeviceName = 402,         // text: "CdRom" and a number
  HostBus = 408,            // text: the bus that the adapter is attached to
  IsUnknownRecorder = 214,  // the number of the class that it was taken for
  RecorderClassName = 215,  // text
  BusType = 218,    // how it was decided: 0 default, 1 by INQUIRY, 2 set to SCSI, 3 set to ATAPI
  IsPresent = 270,  // settable: 0 tells the driver that the drive was unplugged

  // Abilities
  CanEject = 8,
  CanLoad = 9,        // 1 when it can close its tray
  DaoAbilities = 11,  // dao_ability bits: how the medium in question can be written at once
  TaoAbilities = 12,  // tao_ability bits: what track-at-once can record
  CanSimulate = 14,   // with the medium in the drive
  CanWrite = 15,
  KeepsDiscAfterSimulation = 28,  // 1 when the disc need not be taken out before the real write
  Overburn = 97,                  // low four bits: how it can; set to 1 to allow it by default
  CdTextWriting = 99,             // cd_text_ability bits
  CanReadCdText = 104,
  ReloadNeeds = 109,  // reload_need bits
  BufferSize = 149,   // KB
  CanWriteVariablePauses = 151,
  IsChanger = 176,
  CanReadSessionState = 190,
  IsDvdReader = 209,
  NeedsDriverUpdate = 221,
  CanLayerJump = 314,
  CanLightScribe = 288,
  CanLabelFlash = 411,
  DvdWriteQuality = 322,

  // Speeds
  WriteSpeed = 6,      // the current one
  NextWriteSpeed = 7,  // in and out: the next below the one given
  MaxReadSpeed = 39,
  BestWriteSpeed = 40,      // for the medium in the drive
  NextReadSpeed = 41,       // in and out
  SelectedWriteSpeed = 44,  // settable; kMaxSpeed for the fastest
  ReadSpeeds = 80,          // list
  WriteSpeeds = 81,         // list
  ActualWriteSpeed = 135,
  BaseSpeed = 174,  // bytes per second of 1x, for the filtered medium
  MaxWriteSpeed = 205,

  ReaderMode = 43,  // see CDRDriver::EnterReaderMode()

  // The medium
  MediumFilter = 192,         // settable DISC_MEDIA_TYPE: the media that questions are about
  CheckSupportedMedia = 206,  // settable
  Erasability = 59,           // erasability bits
  RewritableInfo = 161,       // can be queried, without a value, when the drive can erase
  LeadInReserve = 173,        // blocks of a transfer's size that take no room in the data area
  DiscFlags = 238,            // disc_flag bits
  LastBlockOfLayer0 = 281,    // the last that is possible
  HasLightScribeMedium = 289,
  HasLabelFlashMedium = 412,
  RecordedLayerBreak = 298,
  LayerCount = 308,
  ReservedFreeBlocks = 315,
  IsPseudoOverwrite = 320,  // 1 for a BD-R formatted for it
  FreeBlocks = 505,
  MediumProtection = 570,
  CapacityWithoutSpares = 573,
  NextWritableBlock = 711,
  // A rewritable disc with a single track gets virtual sessions. virtual_session bits; 0 for
  // others.
  VirtualMultisession = 202,
  // Where the next session of such a disc begins. When it ends, its first 32 blocks are copied to
  // the start of the disc. While packets are written, setting this also empties the drive's cache.
  VirtualSessionStart = 203,  // settable pointer to a uint32_t, which is read at once

  // Writing
  OutputFile = 24,          // image recorder: settable PFile*; queries as 1 while none is attached
  SimulationFile = 25,      // likewise, for a recorder that simulates into a file
  HasOutputFile = 139,      // image recorder: settable; as a pointer, the attached PFile
  OutputIsIso = 216,        // settable
  Progress = 31,            // settable CProgress*, for long commands on the burning thread
  Dvd30mm = 217,            // settable: pad a DVD to 30 mm for old players
  ReserveTrack = 246,       // setting it reserves a track of that many blocks
  BookTypeAbilities = 240,  // bits; 0 or 255 for none
  BookType = 241,           // settable
  BookTypeMode = 260,  // settable: 0 DVD-ROM, 253 automatic, 254 the medium's own, 255 as it is
  DvdVideoRecording = 261,        // settable
  BluRayVideoRecording = 467,     // settable
  KeepVirtualSessions = 278,      // settable
  LayerBreak = 280,               // settable: the last block of layer 0
  VideoLayerBreak = 291,          // settable
  ShortLeadOut = 290,             // settable, blocks
  DualLayerOptions = 297,         // settable bits
  AdpTyExtents = 323,             // settable const std::vector<AdpTyExtent>*; null clears them
  DefectManagement = 405,         // settable
  SpareAreas = 407,               // settable
  DefectManagementRequest = 413,  // settable
  StreamRecording = 414,          // settable
  WillCloseEmptyDisc = 462,       // settable
  TracksChanged = 466,            // settable
  ReadRetries = 574,              // settable
  QualityMode = 575,              // settable
  QualityModeBusy = 576,

  // Protection against buffer underruns, and speed control by the drive
  UnderrunProtection = 138,  // settable
  UnderrunCounterKind = 159,
  UnderrunTechnology = 165,       // an id; 0 for none
  UnderrunTechnologyName = 172,   // text
  UnderrunState = 179,            // -1 when it cannot be switched
  NamedUnderrunTechnology = 259,  // the id that UnderrunTechnologyName belongs to
  SpeedControl = 180,
  SpeedControlOff = 181,
  SpeedControlName = 182,    // text
  SpeedControlWanted = 183,  // settable
  SpeedTest = 243,
  RunSpeedTest = 244,     // settable
  SpeedTestName = 245,    // text
  SpeedTestWanted = 251,  // settable

  // Special recording modes
  AudioMasterMode = 196,  // settable
  UltraRaw96 = 208,       // settable; 1 and 3 mean that it writes disc-at-once only that way
  CanVariRec = 210,
  VariRecLevel = 211,  // settable
  RawWriting = 212,
  SpecialMode = 232,  // settable; 0 leaves every special mode
  CanAudioMaster = 233,
  CanAudioMasterQuality = 234,
  AudioMasterSpeeds = 235,  // list
  VariRecSpeeds = 247,      // list
  NoUltraRaw96 = 256,
  PacketMode = 268,  // settable
  CanDvdVariRec = 294,
  DvdVariRecLevel = 295,   // settable
  DvdVariRecSpeeds = 296,  // list
  CueSheetMode = 461,      // settable

  // Track modes: each takes a TRACKMODE in and answers for it
  ModeBlockSize = 61,  // of the blocks that WriteSectors() takes in that mode; 0 when none
  // The mode in which such a track is written, track-at-once or at once: the one given, or one
  // that the driver makes of it; TRM_ILLEGAL_MODE when it cannot be written.
  TaoTrackMode = 64,
  DaoTrackMode = 65,
  // Bits of a track's blocks that the mode needs besides the data; 0 for every mode here.
  TaoTrackFlags = 67,
  DaoTrackFlags = 68,
  // The pause, in blocks, that a track written track-at-once gets. In: the previous track's mode
  // << 16 | this one's, TRM_ILLEGAL_MODE as the previous mode of the first track.
  MinPause = 75,
  MaxPause = 76,
  CanMixBlockSizes = 78,  // whether tracks written at once may differ in their block size

  // Reading audio
  AudioByteOrder = 30,  // 1 when ReadCd() gives the disc's samples most significant byte first
  CanReadAudio = 84,
  AudioReadingIsAccurate = 85,  // 1 when a read that starts anywhere gives the same samples

  // Locks and the tray
  TrayLocked = 262,
  BurnLock = 264,          // settable
  Busy = 265,              // settable
  EjectNow = 404,          // setting it to 1 opens the tray
  MediumChangeLock = 420,  // settable: keeps the system from reacting to a new medium
  EjectOnUnlock = 450,     // settable
  AskBeforeEject = 460,
  ReplacingMedium = 481,  // settable
};

inline constexpr int32_t kMaxSpeed = 0xFFFFFF;

namespace dao_ability {
inline constexpr int32_t kCueSheet = 0x01;   // CdWriting::CueSheet, or DVD-R/RW at once
inline constexpr int32_t kRaw = 0x02;        // CdWriting::Raw
inline constexpr int32_t kAppend = 0x04;     // onto a disc that has sessions
inline constexpr int32_t kLeaveOpen = 0x08;  // without closing the disc
inline constexpr int32_t kIndexes = 0x10;
inline constexpr int32_t kClosesDataDiscs = 0x20;
}  // namespace dao_ability

namespace tao_ability {
inline constexpr int32_t kSupported = 0x01;
inline constexpr int32_t kTrackFlag = 0x02;      // TrackPlan::control beyond kData: copy permission
inline constexpr int32_t kVariablePause = 0x04;  // pauses other than 150 blocks
inline constexpr int32_t kIndexMarks = 0x08;
inline constexpr int32_t kIsrc = 0x10;
}  // namespace tao_ability

// How the CD-TEXT of SessionPlan::cd_text reaches the lead-in.
namespace cd_text_ability {
inline constexpr int32_t kCueSheet = 0x01;  // with CdWriting::CueSheet
inline constexpr int32_t kRaw = 0x02;       // with CdWriting::Raw
}  // namespace cd_text_ability

namespace reload_need {
inline constexpr int32_t kEjectsAfterErase = 0x01;
inline constexpr int32_t kBeforeVerify = 0x04;
}  // namespace reload_need

namespace erasability {
inline constexpr int32_t kFull = 0x01;
inline constexpr int32_t kQuick = 0x02;
}  // namespace erasability

namespace virtual_session {
inline constexpr int32_t kOverwritable = 0x02;
inline constexpr int32_t kNeedsFormat = 0x04;
inline constexpr int32_t kSwitchable = 0x10;  // KeepVirtualSessions applies
}  // namespace virtual_session

namespace disc_flag {
inline constexpr int32_t kEmpty = 0x001;
inline constexpr int32_t kWritable = 0x002;
inline constexpr int32_t kRewritable = 0x010;
inline constexpr int32_t kFixed = 0x020;
inline constexpr int32_t kPressed = 0x100;
inline constexpr int32_t kNoDisc = 0x800;
}  // namespace disc_flag

// Sectors whose headers mark them as DVD-Video data.
struct AdpTyExtent {
  uint32_t first_block;
  uint32_t block_count;
  uint32_t value;
};

}  // namespace vorx
