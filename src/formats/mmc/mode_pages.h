// MODE SENSE (10)'s answer and the capabilities page (MMC-6 7.2, and that of MMC-3 for the
// page), and INQUIRY's standard data (SPC-4 6.4.2).
#pragma once

#include <string>
#include <string_view>

#include "formats/mmc/answer.h"
#include "formats/mmc/codes.h"

namespace vorx::mmc {

struct ModeSenseAnswer {
  ModePage code{};
  Bytes page;  // with its two-byte head, without the mode parameter header

  // Nothing when the answer ends before the page's head.
  static std::optional<ModeSenseAnswer> Parse(ByteView answer);
  // With a mode parameter header and no block descriptors.
  Bytes Write() const;
};

// The mode parameter list of MODE SELECT (10): a header whose mode data length is reserved, no
// block descriptors, and one page, whose head has no bit besides the code. Nothing for a list of
// another shape.
inline constexpr size_t kModeHeaderSize = 8;
struct ModeSelectPage {
  ModePage code{};
  ByteView page;  // with its head
};
Bytes WriteModeSelectList(ByteView page);
std::optional<ModeSelectPage> ParseModeSelectList(ByteView list);

// Speeds in kB/s of 1000 bytes.
struct CapabilitiesPage {
  enum Reads : uint8_t {
    kReadsCdR = 0x01,
    kReadsCdRw = 0x02,
    kReadsMethod2 = 0x04,
    kReadsDvdRom = 0x08,
    kReadsDvdR = 0x10,
    kReadsDvdRam = 0x20
  };
  enum Writes : uint8_t {
    kWritesCdR = 0x01,
    kWritesCdRw = 0x02,
    kTestWrite = 0x04,
    kWritesDvdR = 0x10,
    kWritesDvdRam = 0x20
  };
  enum Abilities : uint8_t {
    kMode2Form1 = 0x10,
    kMode2Form2 = 0x20,
    kMultiSession = 0x40,
    kUnderrunProtection = 0x80
  };
  // Of reading audio.
  enum CdDa : uint8_t { kReadsCdDa = 0x01, kAccurateStream = 0x02 };
  enum Mechanism : uint8_t { kLock = 0x01, kLocked = 0x02, kEject = 0x08, kTray = 0x20 };

  uint8_t reads = 0;
  uint8_t writes = 0;
  uint8_t abilities = 0;
  uint8_t cd_da = 0;
  uint8_t mechanism = 0;
  uint16_t maximum_read_speed = 0;
  uint16_t buffer_kib = 0;
  uint16_t current_read_speed = 0;
  uint16_t maximum_write_speed = 0;  // from before there was a table
  uint16_t current_write_speed = 0;
  std::vector<uint32_t> write_speeds;

  static CapabilitiesPage Parse(ByteView page);
  Bytes Write() const;  // with its head
};

// The write parameters page, which CD-R/RW and sequential DVD-R/RW obey.
struct WriteParametersPage {
  enum class WriteType : uint8_t { Incremental = 0, TrackAtOnce = 1, SessionAtOnce = 2, Raw = 3 };
  // The types of data block: raw ones, with the sub-channels that follow the 2352 bytes, and
  // the data modes.
  enum BlockType : uint8_t {
    kRaw = 0,              // audio, 2352 bytes
    kRawWithPq = 1,        // and 16 bytes of P and Q
    kRawWithPackedPw = 2,  // and 96 bytes of P to W, a channel after the other
    kRawWithRawPw = 3,     // and 96 bytes of P to W as on the disc
    kMode1 = 8,
    kMode2 = 9,
    kForm1 = 10,
    kForm1WithSubHeader = 11,
    kMode2WithSubHeader = 13
  };
  // The track modes: the control nibble of the track's Q sub-channel.
  // Audio takes kAudioTrack with the bits of copying and pre-emphasis.
  enum TrackMode : uint8_t {
    kAudioTrack = 0,
    kPreEmphasis = 1,
    kCopyPermitted = 2,
    kCdDataTrack = 4,
    kDvdTrack = 5
  };
  // MULTI-SESSION: whether the next session may follow, once this one is closed.
  enum MultiSession : uint8_t {
    kNoNextSession = 0,
    kNextSessionForbidden = 1,
    kReserved = 2,
    kNextSessionAllowed = 3
  };
  // The session format of the disc's table of contents.
  enum SessionFormat : uint8_t { kCdRom = 0x00, kCdI = 0x10, kCdRomXa = 0x20 };

  bool underrun_protection = false;
  bool link_size_valid = false;
  bool test_write = false;
  WriteType write_type = WriteType::TrackAtOnce;
  uint8_t multi_session = kNoNextSession;
  bool fixed_packets = false;
  bool copy = false;
  uint8_t track_mode = 0;
  uint8_t block_type = 0;
  uint8_t link_size = 0;
  uint8_t host_application_code = 0;
  uint8_t session_format = 0;
  uint32_t packet_size = 0;                  // blocks
  uint16_t audio_pause = 0;                  // blocks
  std::array<uint8_t, 16> catalog_number{};  // MCVAL, then 13 digits; see NumberField()
  std::array<uint8_t, 16> isrc{};            // TCVAL, then 12 characters
  std::array<uint8_t, 4> sub_header{};  // in front of bare form 1 blocks, where the page has it
  Bytes vendor_specific;
  uint8_t length = kLength;  // of the page behind its head, as the drive gave it

  static constexpr uint8_t kLength = 0x32;
  static constexpr uint8_t kShortestLength = 14;  // of drives from before the sub-header

  // Nothing for a page that ends before the audio pause, or whose head gives another length.
  static std::optional<WriteParametersPage> Parse(ByteView page);
  Bytes Write() const;  // with its head
};

// The catalogue number and ISRC fields of the write parameters page: a valid bit, then the
// characters. Nothing for a field whose bit is clear.
std::array<uint8_t, 16> NumberField(std::string_view number);
std::optional<std::string> NumberOfField(const std::array<uint8_t, 16>& field, size_t length);

// A performance descriptor of SET STREAMING: the speeds, as data in a time, for blocks up to
// `end_block`.
struct StreamingDescriptor {
  bool restore_defaults = false;
  bool exact = false;
  bool random_access = false;
  uint8_t rotation_control = 0;
  uint32_t start_block = 0;
  uint32_t end_block = 0;
  uint32_t read_kilobytes = 0;
  uint32_t read_milliseconds = 0;
  uint32_t write_kilobytes = 0;
  uint32_t write_milliseconds = 0;

  static constexpr size_t kSize = 28;
  // Nothing for a list of another size.
  static std::optional<StreamingDescriptor> Parse(ByteView list);
  Bytes Write() const;
};

inline constexpr uint8_t kInquirySize = 36;
struct InquiryData {
  enum : uint8_t { kMultimediaDevice = 0x05 };
  uint8_t device_type = kMultimediaDevice;  // the peripheral device type
  bool removable = true;
  uint8_t version = 0;
  bool normal_aca = true;
  bool hierarchical_support = true;
  uint8_t response_format = 2;
  std::string_view vendor;  // as recorded, with their padding
  std::string_view product;
  std::string_view revision;

  static InquiryData Parse(ByteView answer);
  Bytes Write() const;  // the 36 bytes of the standard data
};

}  // namespace vorx::mmc
