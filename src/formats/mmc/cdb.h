// Command descriptor blocks: builders for the driver, and parsers of the fields a drive reads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/mmc/codes.h"
#include "foundation/bytes/byte_view.h"
#include "foundation/bytes/endian.h"

namespace vorx::mmc {

// A command descriptor block, of the size that its operation code implies. Fields are big-endian.
class Cdb {
 public:
  explicit Cdb(Opcode opcode);

  Cdb& U8(size_t at, uint8_t value) { return Put<1>(at, value); }
  Cdb& U16(size_t at, uint16_t value) { return Put<2>(at, value); }
  Cdb& U24(size_t at, uint32_t value) { return Put<3>(at, value); }
  Cdb& U32(size_t at, uint32_t value) { return Put<4>(at, value); }

  std::span<const uint8_t> bytes() const { return {bytes_.data(), size_}; }

 private:
  template <size_t kWidth>
  Cdb& Put(size_t at, uint32_t value) {
    WriteBigEndian<kWidth>(&bytes_[at], value);
    return *this;
  }

  std::array<uint8_t, 12> bytes_{};
  size_t size_;
};

// 6, 10 or 12, by the group of the operation code.
size_t CdbSize(Opcode opcode);
Opcode OpcodeOf(ByteView cdb);

// The allocation length of the commands that ask: the most that the drive may answer. Nothing
// for the other commands.
std::optional<uint16_t> AllocationLengthOf(ByteView cdb);

// READ TRACK INFORMATION addresses a track by these.
enum class TrackAddress : uint8_t { Block = 0, Number = 1, Session = 2, FirstOpenFrom = 5 };

// GET CONFIGURATION's selections.
enum class FeatureSelection : uint8_t { All = 0, Current = 1, One = 2 };

// Each `size` is the allocation length.
Cdb MakeInquiry(uint8_t size);
Cdb MakeGetConfiguration(FeatureSelection selection, uint16_t feature, uint16_t size);
Cdb MakeModeSense(ModePage page, uint16_t size);
Cdb MakeReadDiscInformation(uint16_t size);
Cdb MakeReadTrackInformation(TrackAddress addressing, uint32_t number, uint16_t size);
Cdb MakeReadToc(TocFormat format, uint8_t track_or_session, bool msf, uint16_t size);
Cdb MakeReadDiscStructure(DiscStructure format, uint8_t layer, uint32_t address, bool blu_ray,
                          uint16_t size);
Cdb MakeReadCapacity();
Cdb MakeReadFormatCapacities(uint16_t size);
Cdb MakeRequestSense(uint8_t size);
// Descriptors of the write speeds for the medium in the drive.
Cdb MakeGetWriteSpeeds(uint16_t descriptors);

// What a drive reads of the commands that ask.
struct InquiryRequest {
  bool vital_product_data = false;
  static InquiryRequest Parse(ByteView cdb);
};
struct GetConfigurationRequest {
  uint8_t selection = 0;  // a FeatureSelection, or a reserved value
  uint16_t first_feature = 0;
  static GetConfigurationRequest Parse(ByteView cdb);
};
struct ModeSenseRequest {
  uint8_t page_control = 0;  // 0 for the current values
  uint8_t page = 0;
  static ModeSenseRequest Parse(ByteView cdb);
};
struct ReadDiscInformationRequest {
  uint8_t data_type = 0;  // 0 for the standard disc information
  static ReadDiscInformationRequest Parse(ByteView cdb);
};
struct ReadTrackInformationRequest {
  bool first_open = false;  // the first open track from the one addressed
  TrackAddress addressing = TrackAddress::Block;
  uint32_t address = 0;
  static ReadTrackInformationRequest Parse(ByteView cdb);
};
struct ReadTocRequest {
  bool msf = false;
  uint8_t format = 0;  // a TocFormat, or a reserved value
  uint8_t track_or_session = 0;
  static ReadTocRequest Parse(ByteView cdb);
};
struct ReadDiscStructureRequest {
  bool blu_ray = false;
  uint8_t media_type = 0;  // 0 for DVD and HD DVD, 1 for Blu-ray, others reserved
  uint32_t address = 0;
  uint8_t layer = 0;
  uint8_t format = 0;  // a DiscStructure
  static ReadDiscStructureRequest Parse(ByteView cdb);
};
struct GetPerformanceRequest {
  uint16_t descriptors = 0;
  uint8_t type = 0;  // kWriteSpeedType for the write speeds
  static GetPerformanceRequest Parse(ByteView cdb);
};
inline constexpr uint8_t kWriteSpeedType = 0x03;

// The commands that act. Each has a builder for the driver and a parser for a drive.
struct StartStopUnitCommand {
  bool immediate = false;
  bool load_eject = false;  // with `start`, loads the disc; without, ejects it
  bool start = false;
  Cdb Write() const;
  static StartStopUnitCommand Parse(ByteView cdb);
};
struct PreventAllowRemovalCommand {
  bool persistent = false;
  bool prevent = false;
  Cdb Write() const;
  static PreventAllowRemovalCommand Parse(ByteView cdb);
};

// READ (10), WRITE (10) and WRITE (12).
struct BlockTransfer {
  Opcode opcode = Opcode::Read10;
  uint32_t block = 0;
  uint32_t count = 0;      // 16 bits in the ten-byte commands
  bool streaming = false;  // WRITE (12): media with defect management skip their verification
  Cdb Write() const;
  // Also the block and count of READ (12) and READ CD; nothing for the other commands.
  static std::optional<BlockTransfer> Parse(ByteView cdb);
};

// READ CD, in blocks of the parts that `fields` selects.
struct ReadCdCommand {
  enum Field : uint8_t {
    kSync = 0x80,
    kSubHeader = 0x40,
    kHeader = 0x20,
    kUserData = 0x10,
    kEdcEcc = 0x08,
    kErrorFlags = 0x06,  // the C2 error information
  };
  enum class SectorType : uint8_t {
    Any = 0,
    Audio = 1,
    Mode1 = 2,
    Mode2 = 3,
    Form1 = 4,
    Form2 = 5
  };

  // The sub-channels behind each block: 96 bytes of P to W as on the disc, 16 bytes of Q (its
  // 12 bytes and four of padding), or 96 bytes of R to W (CD-TEXT in the lead-in).
  enum SubChannel : uint8_t { kNoSubChannel = 0, kRawPw = 1, kFormattedQ = 2, kRw = 4 };
  static constexpr uint32_t kFormattedQSize = 16;

  SectorType expected = SectorType::Any;
  uint32_t block = 0;  // negative in the pause in front of block 0
  uint32_t count = 0;  // 24 bits
  uint8_t fields = 0;
  uint8_t sub_channel = kNoSubChannel;
  Cdb Write() const;
  static ReadCdCommand Parse(ByteView cdb);
};

// READ SUB-CHANNEL: the Q channel's current position, the catalogue number or a track's ISRC.
struct ReadSubChannelCommand {
  enum class Format : uint8_t { CurrentPosition = 1, CatalogNumber = 2, Isrc = 3 };
  bool msf = false;
  bool sub_q = true;   // without it, only the header answers
  uint8_t format = 0;  // a Format, or a reserved value
  uint8_t track = 0;   // of the ISRC
  uint16_t size = 0;   // the allocation length
  Cdb Write() const;
  static ReadSubChannelCommand Parse(ByteView cdb);
};

// SEND CUE SHEET: the cue sheet (formats/cd/cue_sheet.h) follows, `size` bytes.
struct SendCueSheetCommand {
  uint32_t size = 0;  // 24 bits
  Cdb Write() const;
  static SendCueSheetCommand Parse(ByteView cdb);
};

struct SynchronizeCacheCommand {
  bool immediate = false;
  Cdb Write() const;
  static SynchronizeCacheCommand Parse(ByteView cdb);
};
struct ModeSelectCommand {
  bool page_format = true;
  uint16_t list_size = 0;
  Cdb Write() const;
  static ModeSelectCommand Parse(ByteView cdb);
};
// In kB/s of 1000 bytes; 0xFFFF is the fastest.
struct SetCdSpeedCommand {
  uint16_t read = 0;
  uint16_t write = 0;
  Cdb Write() const;
  static SetCdSpeedCommand Parse(ByteView cdb);
};
struct SetStreamingCommand {
  uint8_t type = 0;  // 0 for a performance descriptor
  uint16_t list_size = 0;
  Cdb Write() const;
  static SetStreamingCommand Parse(ByteView cdb);
};
struct SendOpcInformationCommand {
  bool calibrate = true;
  Cdb Write() const;
  static SendOpcInformationCommand Parse(ByteView cdb);
};
// Reserves `blocks` for the next track, or, by address, begins a track at `address`.
struct ReserveTrackCommand {
  bool by_address = false;
  uint32_t address = 0;
  uint32_t blocks = 0;
  Cdb Write() const;
  static ReserveTrackCommand Parse(ByteView cdb);
};
struct SendDiscStructureCommand {
  uint8_t format = 0;  // a DiscStructure
  uint16_t list_size = 0;
  Cdb Write() const;
  static SendDiscStructureCommand Parse(ByteView cdb);
};
struct CloseTrackSessionCommand {
  bool immediate = false;
  uint8_t function = 0;  // a CloseOperation, or a reserved value
  uint16_t track = 0;
  Cdb Write() const;
  static CloseTrackSessionCommand Parse(ByteView cdb);
};
struct BlankCommand {
  enum class Type : uint8_t { WholeDisc = 0, Minimal = 1 };
  bool immediate = false;
  uint8_t type = 0;  // a Type, or another of the blanking types
  Cdb Write() const;
  static BlankCommand Parse(ByteView cdb);
};
// With a parameter list of format code 1, which WriteFormatList writes.
struct FormatUnitCommand {
  bool format_data = true;  // a parameter list follows
  bool complete_list = false;
  uint8_t list_format = kFormatListCode;
  uint8_t other_bits = 0;  // the protection and long list bits, which no list here uses
  Cdb Write() const;
  static FormatUnitCommand Parse(ByteView cdb);

  static constexpr uint8_t kFormatListCode = 1;
};

}  // namespace vorx::mmc
