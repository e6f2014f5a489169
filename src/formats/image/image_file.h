// The engine's own disc-image format. A file holds the sector data of its tracks, then a
// description area of chunks (a 4-character id, a 32-bit body size, the body) that ends with an
// "END!" chunk, then a footer that gives the offset of the first chunk. Every number is big-endian,
// the track index of an "HFSI" body aside.
//
// A description holds, per session in order: a cue-sheet chunk and a disc-at-once chunk, or a
// track-list chunk; then an "SINF" chunk. The disc-wide chunks may stand anywhere before "END!".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/bytes/byte_view.h"

namespace vorx::image {

inline constexpr std::u16string_view kExtension = u".vrn";

// The footer, at the very end of the file: "VOR5" and a 64-bit offset of the first chunk, or, in
// the older form, "VORX" and a 32-bit offset.
inline constexpr size_t kFooterSize = 12;
inline constexpr size_t kOldFooterSize = 8;

// The first chunk's offset from the file's start, from the file's last bytes (at most
// kFooterSize of them). None when they hold no footer.
std::optional<uint64_t> ParseFooter(ByteView tail);
std::array<uint8_t, kFooterSize> WriteFooter(uint64_t first_chunk);

using ChunkId = uint32_t;
constexpr ChunkId MakeChunkId(const char (&text)[5]) {
  return static_cast<ChunkId>(static_cast<uint8_t>(text[0])) << 24 |
         static_cast<ChunkId>(static_cast<uint8_t>(text[1])) << 16 |
         static_cast<ChunkId>(static_cast<uint8_t>(text[2])) << 8 |
         static_cast<ChunkId>(static_cast<uint8_t>(text[3]));
}

namespace chunk {
// A session written at once: a cue sheet, then its disc-at-once description.
inline constexpr ChunkId kCues = MakeChunkId("CUES");  // entries with times in BCD
inline constexpr ChunkId kCuex = MakeChunkId("CUEX");  // 8 bytes of each cue line
inline constexpr ChunkId kCuey = MakeChunkId("CUEY");  // 16 bytes
inline constexpr ChunkId kCuez = MakeChunkId("CUEZ");  // whole cue lines
inline constexpr ChunkId kDaoi = MakeChunkId("DAOI");  // 32-bit file positions
inline constexpr ChunkId kDaox = MakeChunkId("DAOX");  // 64-bit file positions
// A session written track at once: its track list.
inline constexpr ChunkId kTinf = MakeChunkId("TINF");
inline constexpr ChunkId kEtnf = MakeChunkId("ETNF");
inline constexpr ChunkId kEtn2 = MakeChunkId("ETN2");  // 64-bit offsets and lengths
inline constexpr ChunkId kSinf = MakeChunkId("SINF");  // closes a session: its track count
// Of the whole disc.
inline constexpr ChunkId kDinf = MakeChunkId("DINF");  // 0 to close the disc
inline constexpr ChunkId kToct = MakeChunkId("TOCT");  // the TOC type in its low byte
inline constexpr ChunkId kCdtx = MakeChunkId("CDTX");  // CD-TEXT packs as recorded
inline constexpr ChunkId kHfsi = MakeChunkId("HFSI");  // HFS data of one track
inline constexpr ChunkId kLbrk = MakeChunkId("LBRK");  // the last block of layer 0
inline constexpr ChunkId kMtyp = MakeChunkId("MTYP");  // the medium type's bits
inline constexpr ChunkId kPktw = MakeChunkId("PKTW");  // the packet-writing word
inline constexpr ChunkId kEnd = MakeChunkId("END!");
}  // namespace chunk

inline constexpr size_t kChunkHeaderSize = 8;

struct ChunkHeader {
  ChunkId id = 0;
  uint32_t size = 0;  // of the body
};

// Nothing unless `bytes` holds a whole header.
std::optional<ChunkHeader> ParseChunkHeader(ByteView bytes);

// One line of a cue sheet: an index of a track, or a point of the lead-in or lead-out. The file
// forms store the first 8 or 16 bytes of its 76, or all of them.
struct CueEntry {
  static constexpr size_t kShortSize = 8;         // "CUEX"
  static constexpr size_t kMiddleSize = 16;       // "CUEY"
  static constexpr size_t kFullSize = 76;         // "CUEZ"
  static constexpr size_t kOldSize = 8;           // "CUES"
  static constexpr uint32_t kExtensionSize = 68;  // the bytes after the first 8

  uint8_t control_adr = 0;
  uint8_t track_bcd = 0;  // or a point code
  uint8_t index_bcd = 0;
  uint8_t recording_state = 0;
  int32_t address = -150;  // a block
  uint32_t extension_size = kExtensionSize;
  uint32_t track_number = 0;  // binary; 0 when it is not given
  uint32_t block_count = 0;
  uint32_t indexed_length = 0;

  bool operator==(const CueEntry&) const = default;
};

// The entries of a cue-sheet chunk of `id`; a remainder shorter than an entry is ignored. Empty
// for an id that is no cue sheet.
std::vector<CueEntry> ParseCueEntries(ChunkId id, ByteView body);
// The "CUEX" body.
std::vector<uint8_t> WriteShortCueEntries(const std::vector<CueEntry>& entries);

// A session written at once.
struct DiscAtOnceSession {
  static constexpr size_t kHeaderSize = 22;
  static constexpr size_t kOldTrackSize = 30;  // "DAOI"
  static constexpr size_t kTrackSize = 42;     // "DAOX"
  static constexpr size_t kMostTracks = 156;   // that a reader's record has room for

  struct Track {
    std::array<char, 12> isrc{};
    uint16_t block_size = 0;
    uint8_t mode = 0;  // TRACKMODE
    uint8_t configuration = 0;
    uint8_t first_index = 0;
    uint8_t last_index = 0;
    uint64_t index0_position = 0;  // in the file
    uint64_t index1_position = 0;
    uint64_t end_position = 0;  // where the next track's data begins

    bool operator==(const Track&) const = default;
  };

  std::array<char, 13> catalog_number{};
  uint8_t toc_type = 0;
  uint8_t finalized = 0;
  uint8_t first_track = 0;
  uint8_t last_track = 0;
  std::vector<Track> tracks;  // first_track to last_track

  bool operator==(const DiscAtOnceSession&) const = default;
};

// Nothing unless the body's size is exactly that of the tracks that its track numbers name, and
// those fit in kMostTracks.
std::optional<DiscAtOnceSession> ParseDiscAtOnceSession(ChunkId id, ByteView body);
// The header and as many whole tracks as the body holds, up to those that its track numbers
// name: for a description that is shown rather than used.
std::optional<DiscAtOnceSession> ParseDiscAtOnceSessionPart(ChunkId id, ByteView body);
// The "DAOX" body. Its track numbers must match its tracks.
std::vector<uint8_t> WriteDiscAtOnceSession(const DiscAtOnceSession& session);

// A track of a session written track at once.
struct TrackEntry {
  static constexpr size_t kOldSize = 12;       // "TINF"
  static constexpr size_t kExtendedSize = 20;  // "ETNF"
  static constexpr size_t kSize = 32;          // "ETN2"

  uint64_t file_offset = 0;
  uint64_t length = 0;  // bytes
  uint16_t data_mode = 0;
  uint16_t track_mode = 0;  // TRACKMODE
  uint32_t start_block = 0;
  uint32_t recording_state = 0;
  uint32_t block_count = 0;  // for a track whose length is not recorded

  bool operator==(const TrackEntry&) const = default;
};

// The size of one entry of a track-list chunk; 0 for an id that is none.
size_t TrackEntrySize(ChunkId id);
// The entries of a track-list chunk; a remainder shorter than an entry is ignored. Empty for an
// id that is no track list.
std::vector<TrackEntry> ParseTrackEntries(ChunkId id, ByteView body);
std::vector<uint8_t> WriteTrackEntries(const std::vector<TrackEntry>& entries);  // "ETN2"

// The bodies of one number: "SINF", "DINF", "LBRK", "MTYP" and "PKTW" have 32 bits, "TOCT" 16.
// None when the body is shorter.
std::optional<uint32_t> ParseWord(ChunkId id, ByteView body);
std::vector<uint8_t> WriteWord(ChunkId id, uint32_t value);

// "HFSI": the data and the index of its track in the image's track list.
struct HfsData {
  uint32_t track_index = 0;  // stored least significant byte first
  ByteView data;
};
std::optional<HfsData> ParseHfsData(ByteView body);

// Puts chunks together into a description area and its footer.
class DescriptionWriter {
 public:
  // `first_chunk` is where the area will begin in the file: behind the track data.
  explicit DescriptionWriter(uint64_t first_chunk) : first_chunk_(first_chunk) {}

  void Add(ChunkId id, ByteView body);
  // The chunks, "END!" and the footer.
  std::vector<uint8_t> Finish();

 private:
  uint64_t first_chunk_;
  std::vector<uint8_t> bytes_;
};

}  // namespace vorx::image
