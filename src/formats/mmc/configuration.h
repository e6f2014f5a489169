// GET CONFIGURATION's answer, its feature descriptors (MMC-6 5.2, 6.6.2) and those of their
// contents that are in use.
#pragma once

#include "formats/mmc/answer.h"
#include "formats/mmc/codes.h"

namespace vorx::mmc {

struct FeatureDescriptor {
  uint16_t code = 0;
  uint8_t version = 0;
  bool persistent = false;
  bool current = false;  // it applies to the medium in the drive
  Bytes data;            // behind the descriptor's four-byte head
};

struct Configuration {
  Profile current_profile = Profile::None;
  std::vector<FeatureDescriptor> features;

  // Nothing for an answer shorter than its header. A descriptor whose data the answer cuts short
  // keeps what there is.
  static std::optional<Configuration> Parse(ByteView answer);
  Bytes Write() const;

  const FeatureDescriptor* Find(Feature feature) const;
};

// The profile list's entries.
struct ProfileDescriptor {
  Profile profile = Profile::None;
  bool current = false;
};
std::vector<ProfileDescriptor> ParseProfileList(ByteView data);
Bytes WriteProfileList(const std::vector<ProfileDescriptor>& profiles);

// The physical interface standard of the core feature.
enum class PhysicalInterface : uint32_t {
  Unspecified = 0,
  Scsi = 1,
  Atapi = 2,
  FireWire1995 = 3,
  FireWireA = 4,
  FibreChannel = 5,
  FireWireB = 6,
  SerialAtapi = 7,
  Usb = 8,
};
PhysicalInterface ParseCoreInterface(ByteView data);
Bytes WriteCore(PhysicalInterface standard);

// The removable medium feature.
struct Mechanism {
  enum class Type : uint8_t { Caddy = 0, Tray = 1, PopUp = 2, Changer = 4, Cartridge = 5 };
  Type type = Type::Tray;
  bool load = false;  // from version 2 on
  bool eject = false;
  bool prevent_jumper = false;
  bool lock = false;
};
Mechanism ParseMechanism(ByteView data);
Bytes WriteMechanism(const Mechanism& mechanism);
inline constexpr uint8_t kFirstMechanismVersionWithLoad = 2;

// What the write features of CD track-at-once and DVD-R say in their first byte.
struct WriteAbilities {
  bool underrun_protection = false;
  bool test_write = false;
  bool rewritable = false;  // CD-RW, or a DVD-RW
  bool raw_sub_channel = false;
  bool dual_layer = false;  // DVD-R only
};
WriteAbilities ParseWriteAbilities(ByteView data);
uint8_t WriteAbilitiesByte(const WriteAbilities& abilities);
// CD track-at-once, with the data types that it writes as a bit each.
Bytes WriteTrackAtOnce(const WriteAbilities& abilities, uint16_t data_types);
inline constexpr uint16_t kTrackAtOnceDataTypes = 0x2F00;

// CD mastering: writing a session at once and raw, and the longest cue sheet.
struct CdMastering {
  bool underrun_protection = false;
  bool session_at_once = false;
  bool raw_multi_session = false;
  bool raw = false;
  bool test_write = false;
  bool rewritable = false;
  bool rw_sub_channel = false;     // R to W in the lead-in: CD-TEXT
  uint32_t maximum_cue_sheet = 0;  // 24 bits
};
CdMastering ParseCdMastering(ByteView data);
Bytes WriteCdMastering(const CdMastering& feature);
// The data types of CD track-at-once, as their bits: raw audio, for one.
inline constexpr uint16_t kTrackAtOnceRawType = 0x0001;

// The random readable feature: the block size, and the blocks read as one.
Bytes WriteRandomReadable(uint32_t block_size, uint16_t blocking);

// The incremental streaming writable feature: the data block types as a bit each, and the link
// sizes.
struct IncrementalStreaming {
  uint16_t block_types = 0;
  bool underrun_protection = false;
  std::vector<uint8_t> link_sizes;
};
Bytes WriteIncrementalStreaming(const IncrementalStreaming& feature);
inline constexpr uint16_t kMode1BlockTypes = 0x0100;

// The features whose data are a byte of these bits.
enum FeatureBits : uint8_t {
  kWritesDisc = 0x01,  // DVD+R, DVD+RW and DVD+R dual layer
  kBlanks = 0x01,      // rigid overwrite
  // Real-time streaming.
  kStreamWriting = 0x01,
  kWriteSpeedPerformance = 0x02,
  kModePage2A = 0x04,
  kWriteSpeedSelection = 0x08,
  kReadBufferCapacityBlock = 0x10,
  kReadsCdText = 0x01,  // CD read: READ TOC/PMA/ATIP gives the CD-TEXT of the lead-in
};
// 0 for data without the byte.
uint8_t ParseFeatureBits(ByteView data);
Bytes WriteFeatureBits(uint8_t bits);
Bytes WriteDvdRead(bool dual_layer);
// The data of a feature with all its fields at zero.
Bytes WriteEmptyFeature(Feature feature);

}  // namespace vorx::mmc
