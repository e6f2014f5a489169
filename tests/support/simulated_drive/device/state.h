// All that a simulated drive remembers. It is stored as it lies in memory, so it holds no pointer
// and no field wider than 32 bits: 32-bit and 64-bit processes then agree on its layout.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include "formats/mmc/mode_pages.h"
#include "tests/support/simulated_drive/device/refusal.h"

namespace vorx::test {

inline constexpr uint32_t kSectorSize = 2048;
inline constexpr uint32_t kRawSectorSize = 2352;
inline constexpr uint8_t kDataControl = 0x04;
inline constexpr uint32_t kAnyBlock = UINT32_MAX;

template <typename T, uint32_t kCapacity>
class FixedList {
 public:
  uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == kCapacity; }
  T* begin() { return items_.data(); }
  T* end() { return begin() + size_; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return begin() + size_; }
  T& operator[](uint32_t index) { return items_[index]; }
  const T& operator[](uint32_t index) const { return items_[index]; }
  T& back() { return items_[size_ - 1]; }
  const T& back() const { return items_[size_ - 1]; }

  void clear() { size_ = 0; }
  void pop_back() { --size_; }
  void push_back(const T& item) { insert(end(), item); }
  void insert(T* position, const T& item) {
    if (full()) throw std::length_error("a list of the simulated drive is full");
    std::copy_backward(position, end(), end() + 1);
    *position = item;
    ++size_;
  }
  void erase(T* position) {
    std::copy(position + 1, end(), position);
    --size_;
  }

 private:
  uint32_t size_ = 0;
  std::array<T, kCapacity> items_{};
};

// A CD track, a DVD RZone or fragment, or a BD sequential recording range.
struct Track {
  uint32_t start = 0;
  uint32_t size = 0;      // the last, open-ended track reaches to the end of the disc
  uint32_t recorded = 0;  // readable blocks, padding included
  uint32_t session = 1;
  bool reserved = false;
  bool closed = false;
  bool mode2 = false;
  uint8_t control = kDataControl;  // of the Q sub-channel: audio, copying, pre-emphasis
  uint32_t pregap = 0;             // blocks of index 0 in front of `start`
  std::array<char, 12> isrc{};     // none while it begins with 0

  bool audio() const { return (control & kDataControl) == 0; }

  uint32_t next_writable() const { return start + recorded; }
  uint32_t end() const { return start + size; }
};

// An index above 1 of a track: where it begins.
struct IndexMark {
  uint8_t track = 0;
  uint8_t index = 0;
  uint32_t block = 0;
};

// A part of a session written at once, as its cue sheet entry announced it. Its end is where the
// next part begins.
struct CuePart {
  int32_t block = 0;
  uint8_t track = 0;  // 0 for the lead-in, 0xAA for the lead-out
  uint8_t index = 0;
  uint8_t data_form = 0;
  uint32_t host_block_size = 0;  // 0 for what the drive makes itself
};

// A session written at once, from SEND CUE SHEET until its last block is recorded.
struct AtOnceSession {
  bool active = false;
  bool raw = false;  // the host sends every block with its sub-channels, lead-in included
  int32_t next = 0;  // the next block that the host must send
  int32_t lead_in_start = 0;
  uint32_t session = 1;
  // Written raw: where the host's Q channel has come to.
  uint8_t track = 0;
  uint8_t index = 0;
  int32_t pause_start = 0;
  bool in_lead_out = false;
  FixedList<CuePart, 400> parts;
};

struct Disc {
  Profile profile = Profile::None;
  uint32_t capacity = 0;
  uint32_t overburn = 0;  // blocks that can be recorded behind the capacity
  uint32_t layers = 1;
  uint32_t layer0_capacity = 0;
  bool layer_break_set = false;
  bool finalized = false;
  bool formatted = false;          // overwritable media; on BD-R, for pseudo-overwrite
  bool formatting = false;         // DVD+RW: the background format runs
  uint8_t format_quarters = 0;     // and how far it has come; it advances when it is asked about
  bool minimally_blanked = false;  // DVD-RW: it can be written disc-at-once only
  // DVD-RW in restricted overwrite: no write begins behind this block, so the disc has no holes.
  uint32_t overwritten_end = 0;
  FixedList<Track, 128> tracks;  // unless finalized, the last one is the open-ended track
  // Of audio CDs.
  std::array<char, 13> catalog_number{};  // none while it begins with 0
  FixedList<IndexMark, 512> index_marks;
  uint32_t cd_text_packs = 0;     // in FILE.cdt
  bool cd_text_complete = false;  // the packs began to repeat
  std::array<uint8_t, 18> first_cd_text_pack{};
  AtOnceSession at_once;

  bool present() const { return profile != Profile::None; }
  bool is_cd() const { return present() && profile <= Profile::CdRw; }
  bool is_bd() const { return profile >= Profile::BdRom; }
  bool is_dvd() const { return profile >= Profile::DvdRom && !is_bd(); }
  bool is_pressed() const { return Is(Profile::CdRom, Profile::DvdRom, Profile::BdRom); }
  bool is_dvd_plus_r() const { return Is(Profile::DvdPlusR, Profile::DvdPlusRDualLayer); }
  bool is_sequential_dvd_minus() const {
    return Is(Profile::DvdR, Profile::DvdRwSequential, Profile::DvdRDualLayer);
  }
  bool is_overwritable() const {
    return Is(Profile::DvdRam, Profile::DvdRwOverwrite, Profile::DvdPlusRw, Profile::BdRe);
  }
  bool is_erasable() const {
    return is_overwritable() || Is(Profile::CdRw, Profile::DvdRwSequential);
  }
  bool has_pseudo_overwrite() const { return profile == Profile::BdR && formatted; }
  // The other media ignore the write parameters page, its test-write bit included.
  bool obeys_write_parameters() const { return is_cd() || is_sequential_dvd_minus(); }
  // Nothing is recorded or reserved.
  bool is_blank() const {
    if (is_overwritable()) return !formatted;
    return !finalized && tracks.size() == 1 && tracks[0].recorded == 0;
  }
  // Blocks that are recorded together.
  uint32_t packet_size() const { return is_cd() ? 1 : is_bd() ? 32 : 16; }

  template <typename... Profiles>
  bool Is(Profiles... profiles) const {
    return ((profile == profiles) || ...);
  }
};

// A disc from its description; see simulated_drive.h. A pressed disc holds `image_blocks`.
// Throws std::invalid_argument.
Disc MakeDisc(std::string_view description, uint32_t image_blocks);

struct DriveTraits {
  bool can_write = true;
  bool can_close_tray = true;
  bool can_test_write = true;
  bool underrun_protection = true;
  // READ CD answers the samples of audio big-endian. MMC has no way to say so: a driver knows such
  // a drive by its INQUIRY product, kSwappingProduct.
  bool swaps_audio_bytes = false;
  // Only track-at-once: no SEND CUE SHEET, no raw writing, so no index marks and only the pause
  // that the drive makes between tracks.
  bool track_at_once_only = false;
};
inline constexpr std::string_view kSwappingProduct = "SWAPPING DRIVE";

// Makes commands fail that would have succeeded.
struct Fault {
  Opcode opcode = Opcode::Write10;  // Read10 and Write10 stand for every read and write
  Sense sense = Sense::WriteError;
  uint32_t block = kAnyBlock;  // only reads and writes that touch this block
  uint32_t times = 1;
  uint32_t skip = 0;  // matching commands that pass first
};

struct PendingFlip {
  uint32_t block;
  uint32_t offset;
};

struct RefusedCommand {
  std::array<uint8_t, 12> cdb;
  Sense sense;
};

// The fields of the write parameters mode page.
struct WriteParameters {
  using Type = mmc::WriteParametersPage::WriteType;

  Type type = Type::TrackAtOnce;
  bool test_write = false;
  bool underrun_protection = false;
  bool next_session_allowed = false;
  bool fixed_packets = false;
  uint8_t track_mode = mmc::WriteParametersPage::kCdDataTrack;
  uint8_t block_type = mmc::WriteParametersPage::kMode1;
  uint8_t session_format = 0;
  uint32_t packet_size = 0;
  std::array<uint8_t, 16> catalog_number{};  // as the page has them
  std::array<uint8_t, 16> isrc{};
};

// Blank discs that wait on the drive's spindle, so that a burn of several discs runs unattended.
struct DiscStack {
  static constexpr uint32_t kLongestMedium = 24;  // characters of a medium's description

  FixedList<std::array<char, kLongestMedium>, 16> media;  // the next first
  uint32_t unloaded = 0;                                  // discs put aside so far
};

struct DriveState {
  Disc disc;
  DiscStack stack;
  DriveTraits traits;
  bool plugged = true;
  bool gone = false;  // its object was destroyed: handles that outlive it find no drive
  bool tray_open = false;
  bool removal_prevented = false;
  bool cache_dirty = false;  // written, but not yet synchronized
  Sense attention = Sense::None;
  uint32_t process = 0;  // the latest that opened the drive

  Sense busy_reason = Sense::None;
  uint32_t busy_polls = 0;  // commands that are still turned away with `busy_reason`
  bool spun_down = false;   // until START STOP UNIT starts it

  WriteParameters parameters;
  uint32_t write_speed = 0;  // in kB/s of 1000 bytes; 0 until the host chooses
  uint32_t read_speed = 0;
  uint32_t test_written = 0;   // blocks of the test write in progress
  uint32_t test_reserved = 0;  // and the size reserved for it
  int32_t last_read = 0;       // where READ SUB-CHANNEL finds the head

  FixedList<Fault, 16> faults;
  FixedList<PendingFlip, 16> flips;
  Opcode forged_opcode = Opcode::TestUnitReady;
  FixedList<uint8_t, 256> forged_reply;
  FixedList<RefusedCommand, 64> refused;
  std::array<uint32_t, 256> command_counts{};
};
static_assert(std::is_trivially_copyable_v<DriveState> && alignof(DriveState) == 4);

}  // namespace vorx::test
