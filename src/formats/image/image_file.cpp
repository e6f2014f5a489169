/*
 * Reads and writes the description of a disc image, a run of chunks that a footer at the file's
 * end points to. ParseFooter() gives the first chunk's offset, ParseChunkHeader() the id and size
 * of each, and the id then selects the parser for the body. Several kinds of chunk come in older
 * and newer layouts, which the parsers turn into the same structures. The writers make one layout
 * per kind, and DescriptionWriter joins their bodies and closes the run with an end chunk and a
 * footer. Numbers are big-endian, except for the track index of HFS data.
 */
#include "formats/image/image_file.h"

#include <algorithm>

#include "foundation/bytes/endian.h"

namespace vorx::image {
namespace {

constexpr ChunkId kNewFooterId = MakeChunkId("VOR5");
constexpr ChunkId kOldFooterId = MakeChunkId("VORX");

namespace cue {
constexpr size_t kControl = 0;
constexpr size_t kTrack = 1;
constexpr size_t kIndex = 2;
constexpr size_t kRecordingState = 3;
constexpr size_t kAddress = 4;
constexpr size_t kExtensionSize = 8;
constexpr size_t kTrackNumber = 12;
constexpr size_t kBlockCount = 20;
constexpr size_t kIndexedLength = 24;
// Of the old form, whose time is in BCD.
constexpr size_t kMinute = 5;
constexpr size_t kSecond = 6;
constexpr size_t kFrame = 7;
constexpr int32_t kFramesPerSecond = 75;
constexpr int32_t kPauseSeconds = 2;  // 00:02:00 is block 0
}  // namespace cue

namespace dao {
// The 4 bytes before it hold the body's size, which the writer fills in and the parser does not
// read. Byte 17, between the 13 characters and the type, is written as 0.
constexpr size_t kCatalogNumber = 4;
constexpr size_t kTocType = 18;
constexpr size_t kFinalized = 19;
constexpr size_t kFirstTrack = 20;
constexpr size_t kLastTrack = 21;
// Of a track entry.
constexpr size_t kIsrc = 0;
constexpr size_t kBlockSize = 12;
constexpr size_t kMode = 14;
constexpr size_t kConfiguration = 15;
constexpr size_t kFirstIndex = 16;
constexpr size_t kLastIndex = 17;
// Three positions in a row, of 4 or 8 bytes each depending on the chunk's id, so only the first
// has a fixed place.
constexpr size_t kPositions = 18;
}  // namespace dao

namespace track {
constexpr size_t kOffset = 0;
// The kOld offsets belong to layouts with a 4-byte offset and length. The others have 8 bytes for
// each, which moves all that follows.
constexpr size_t kOldLength = 4;
constexpr size_t kOldDataMode = 8;
constexpr size_t kOldTrackMode = 10;
constexpr size_t kOldStart = 12;
constexpr size_t kOldState = 16;
constexpr size_t kLength = 8;
constexpr size_t kDataMode = 16;
constexpr size_t kTrackMode = 18;
constexpr size_t kStart = 20;
constexpr size_t kState = 24;
constexpr size_t kBlockCount = 28;
}  // namespace track

constexpr size_t kWordSize = 4;
constexpr size_t kTocTypeSize = 2;
constexpr size_t kHfsIndexSize = 4;

// 0x59 gives 59. Digits above 9 are not refused: 0xAA gives 110.
int FromBcd(uint8_t digits) { return (digits >> 4) * 10 + (digits & 0x0F); }

int32_t OldCueAddress(ByteView entry) {
  const int32_t seconds = FromBcd(entry.U8(cue::kMinute)) * 60 + FromBcd(entry.U8(cue::kSecond));
  // 01:00:10 is block (60 - 2) * 75 + 10 = 4360. Times before 00:02:00 give negative blocks, down
  // to -150 for 00:00:00, hence the signed result.
  return (seconds - cue::kPauseSeconds) * cue::kFramesPerSecond + FromBcd(entry.U8(cue::kFrame));
}

// The fields that the first `size` bytes hold; the others keep their defaults.
CueEntry ParseCueEntry(ByteView entry, size_t size) {
  // The address is stored as a signed number in 32 bits: 0xFFFFFF6A is block -150.
  CueEntry parsed{.control_adr = entry.U8(cue::kControl),
                  .track_bcd = entry.U8(cue::kTrack),
                  .index_bcd = entry.U8(cue::kIndex),
                  .recording_state = entry.U8(cue::kRecordingState),
                  .address = static_cast<int32_t>(entry.Be32(cue::kAddress))};
  // Each larger form begins with the smaller one, so the tests add up: a full entry passes both.
  // The 4 bytes after the track number are skipped.
  if (size >= CueEntry::kMiddleSize) {
    parsed.extension_size = entry.Be32(cue::kExtensionSize);
    parsed.track_number = entry.Be32(cue::kTrackNumber);
  }
  if (size >= CueEntry::kFullSize) {
    parsed.block_count = entry.Be32(cue::kBlockCount);
    parsed.indexed_length = entry.Be32(cue::kIndexedLength);
  }
  return parsed;
}

// This form has a time in place of the block address and no recording state, which keeps its
// default. The track number is worked out from the BCD byte.
CueEntry ParseOldCueEntry(ByteView entry) {
  const uint8_t track = entry.U8(cue::kTrack);
  return {.control_adr = entry.U8(cue::kControl),
          .track_bcd = track,
          .index_bcd = entry.U8(cue::kIndex),
          .address = OldCueAddress(entry),
          .track_number = static_cast<uint32_t>(FromBcd(track))};
}

// Returns 0 for an id that has no cue entries. Callers must test for it, as they divide by the
// size and step by it.
size_t CueEntrySize(ChunkId id) {
  switch (id) {
    case chunk::kCues: return CueEntry::kOldSize;
    case chunk::kCuex: return CueEntry::kShortSize;
    case chunk::kCuey: return CueEntry::kMiddleSize;
    case chunk::kCuez: return CueEntry::kFullSize;
    default: return 0;
  }
}

template <size_t kSize>
std::array<char, kSize> TextField(ByteView bytes, size_t at) {
  // Copies the field as it is stored: fillers stay, and no null is added after the last character.
  std::array<char, kSize> text{};
  const ByteView field = bytes.Sub(at, kSize);
  std::copy(field.begin(), field.end(), text.begin());
  return text;
}

DiscAtOnceSession::Track ParseDaoTrack(ByteView entry, bool wide) {
  // The fields up to the positions are alike in both forms; `wide` only selects the size of the
  // positions.
  DiscAtOnceSession::Track parsed{.isrc = TextField<12>(entry, dao::kIsrc),
                                  .block_size = entry.Be16(dao::kBlockSize),
                                  .mode = entry.U8(dao::kMode),
                                  .configuration = entry.U8(dao::kConfiguration),
                                  .first_index = entry.U8(dao::kFirstIndex),
                                  .last_index = entry.U8(dao::kLastIndex)};
  const ByteView positions = entry.Sub(dao::kPositions);
  if (wide) {
    parsed.index0_position = positions.Be64(0);
    parsed.index1_position = positions.Be64(8);
    parsed.end_position = positions.Be64(16);
  } else {
    parsed.index0_position = positions.Be32(0);
    parsed.index1_position = positions.Be32(4);
    parsed.end_position = positions.Be32(8);
  }
  return parsed;
}

TrackEntry ParseTrackEntry(ByteView entry, size_t size) {
  // The size alone selects the layout, so it must come from TrackEntrySize() and differ between
  // the forms.
  if (size == TrackEntry::kSize) {
    return {.file_offset = entry.Be64(track::kOffset),
            .length = entry.Be64(track::kLength),
            .data_mode = entry.Be16(track::kDataMode),
            .track_mode = entry.Be16(track::kTrackMode),
            .start_block = entry.Be32(track::kStart),
            .recording_state = entry.Be32(track::kState),
            .block_count = entry.Be32(track::kBlockCount)};
  }
  // The short forms; the oldest has neither start nor state, which the view reads as 0.
  const ByteView fields = entry.Sub(0, size);
  return {.file_offset = fields.Be32(track::kOffset),
          .length = fields.Be32(track::kOldLength),
          .data_mode = fields.Be16(track::kOldDataMode),
          .track_mode = fields.Be16(track::kOldTrackMode),
          .start_block = fields.Be32(track::kOldStart),
          .recording_state = fields.Be32(track::kOldState)};
}

void Append(std::vector<uint8_t>& out, ByteView bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

template <size_t kBytes>
void AppendBigEndian(std::vector<uint8_t>& out, uint64_t value) {
  std::array<uint8_t, kBytes> field{};
  WriteBigEndian<kBytes>(field.data(), value);
  Append(out, field);
}

void AppendText(std::vector<uint8_t>& out, std::string_view text) {
  Append(out, ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace

// `tail` must end where the file ends, as both forms are found from their last byte. The offset is
// returned as stored; the tail alone cannot tell whether a chunk lies there.
std::optional<uint64_t> ParseFooter(ByteView tail) {
  // The new form is tried first: its last 8 bytes are its offset, and the old form's test would
  // take the upper half of that for an id.
  if (tail.size() >= kFooterSize) {
    const ByteView footer = tail.Sub(tail.size() - kFooterSize);
    if (footer.Be32(0) == kNewFooterId) return footer.Be64(4);
  }
  if (tail.size() >= kOldFooterSize) {
    const ByteView footer = tail.Sub(tail.size() - kOldFooterSize);
    if (footer.Be32(0) == kOldFooterId) return footer.Be32(4);
  }
  return std::nullopt;
}

std::array<uint8_t, kFooterSize> WriteFooter(uint64_t first_chunk) {
  std::array<uint8_t, kFooterSize> footer{};
  WriteBigEndian32(footer.data(), kNewFooterId);
  WriteBigEndian64(footer.data() + 4, first_chunk);
  return footer;
}

std::optional<ChunkHeader> ParseChunkHeader(ByteView bytes) {
  if (!bytes.Contains(0, kChunkHeaderSize)) return std::nullopt;
  // The size is that of the body alone, without this header. It is not compared with `bytes`,
  // which may end right after the header.
  return ChunkHeader{.id = bytes.Be32(0), .size = bytes.Be32(4)};
}

std::vector<CueEntry> ParseCueEntries(ChunkId id, ByteView body) {
  const size_t size = CueEntrySize(id);
  // An unknown id gives no entries; going on would divide by 0 below.
  if (size == 0) return {};
  std::vector<CueEntry> entries;
  entries.reserve(body.size() / size);
  // Stops at the last whole entry, so a body with a few bytes too many still gives all entries
  // before them.
  for (size_t at = 0; body.Contains(at, size); at += size) {
    const ByteView entry = body.Sub(at, size);
    entries.push_back(id == chunk::kCues ? ParseOldCueEntry(entry) : ParseCueEntry(entry, size));
  }
  return entries;
}

// Writes only the fields that the short form holds, in the layout of chunk::kCuex. Extension size,
// track number and lengths are lost.
std::vector<uint8_t> WriteShortCueEntries(const std::vector<CueEntry>& entries) {
  std::vector<uint8_t> body;
  body.reserve(entries.size() * CueEntry::kShortSize);
  for (const CueEntry& entry : entries) {
    body.insert(body.end(),
                {entry.control_adr, entry.track_bcd, entry.index_bcd, entry.recording_state});
    // The cast keeps the bits of a negative address, which ParseCueEntry() turns back into the
    // same number.
    AppendBigEndian<4>(body, static_cast<uint32_t>(entry.address));
  }
  return body;
}

namespace {

size_t DaoTrackSize(ChunkId id) {
  // Must agree with the `wide` flag that ParseDaoParts() passes on, since both follow from the
  // same id.
  return id == chunk::kDaox ? DiscAtOnceSession::kTrackSize : DiscAtOnceSession::kOldTrackSize;
}

// The header, and the tracks that the body holds of the `count` that it names.
std::optional<DiscAtOnceSession> ParseDaoParts(ChunkId id, ByteView body, size_t* count) {
  if (id != chunk::kDaoi && id != chunk::kDaox) return std::nullopt;
  if (!body.Contains(0, DiscAtOnceSession::kHeaderSize)) return std::nullopt;
  DiscAtOnceSession session{.catalog_number = TextField<13>(body, dao::kCatalogNumber),
                            .toc_type = body.U8(dao::kTocType),
                            .finalized = body.U8(dao::kFinalized),
                            .first_track = body.U8(dao::kFirstTrack),
                            .last_track = body.U8(dao::kLastTrack)};
  // Computed as int, so a last track below the first gives zero or less instead of wrapping:
  // tracks 5 to 3 make -1, which counts as none.
  const int named = session.last_track - session.first_track + 1;
  *count = named > 0 ? static_cast<size_t>(named) : 0;
  const size_t track_size = DaoTrackSize(id);
  // Cannot go below zero, as the header's presence was checked above. A track that is cut off at
  // the end is not counted.
  const size_t held = (body.size() - DiscAtOnceSession::kHeaderSize) / track_size;
  // `*count` keeps the number that the header names, while only as many tracks are parsed as the
  // body holds and the limit allows. The strict caller compares the two through the body's size.
  const size_t parsed = std::min({*count, held, DiscAtOnceSession::kMostTracks});
  session.tracks.reserve(parsed);
  for (size_t i = 0; i < parsed; ++i) {
    const ByteView entry = body.Sub(DiscAtOnceSession::kHeaderSize + i * track_size, track_size);
    session.tracks.push_back(ParseDaoTrack(entry, id == chunk::kDaox));
  }
  return session;
}

}  // namespace

// The strict form: the body must be exactly as long as its header says. One that names tracks 1 to
// 3 needs the header and three entries, no byte more or less, so a session returned from here has
// all its tracks.
std::optional<DiscAtOnceSession> ParseDiscAtOnceSession(ChunkId id, ByteView body) {
  size_t count = 0;
  std::optional<DiscAtOnceSession> session = ParseDaoParts(id, body, &count);
  if (!session || count == 0 || count > DiscAtOnceSession::kMostTracks) return std::nullopt;
  if (body.size() != DiscAtOnceSession::kHeaderSize + count * DaoTrackSize(id)) return std::nullopt;
  return session;
}

// The lenient form, for bodies that are cut short or have a wrong count. It fails only for another
// id or an incomplete header, and may return a session with no tracks.
std::optional<DiscAtOnceSession> ParseDiscAtOnceSessionPart(ChunkId id, ByteView body) {
  size_t count = 0;
  return ParseDaoParts(id, body, &count);
}

// Makes the wide layout, so the body belongs in a chunk with the id kDaox. The number of tracks
// must match first_track to last_track, or ParseDiscAtOnceSession() refuses the result.
std::vector<uint8_t> WriteDiscAtOnceSession(const DiscAtOnceSession& session) {
  std::vector<uint8_t> body;
  const size_t size =
      DiscAtOnceSession::kHeaderSize + session.tracks.size() * DiscAtOnceSession::kTrackSize;
  body.reserve(size);
  // The size counts the whole body, these 4 bytes included.
  AppendBigEndian<4>(body, size);
  AppendText(body, {session.catalog_number.data(), session.catalog_number.size()});
  // The leading 0 fills byte 17, so that the type lands at dao::kTocType.
  body.insert(body.end(),
              {0, session.toc_type, session.finalized, session.first_track, session.last_track});
  for (const DiscAtOnceSession::Track& track : session.tracks) {
    AppendText(body, {track.isrc.data(), track.isrc.size()});
    AppendBigEndian<2>(body, track.block_size);
    body.insert(body.end(), {track.mode, track.configuration, track.first_index, track.last_index});
    AppendBigEndian<8>(body, track.index0_position);
    AppendBigEndian<8>(body, track.index1_position);
    AppendBigEndian<8>(body, track.end_position);
  }
  return body;
}

// Returns 0 for an id without track entries, to be tested as with CueEntrySize().
size_t TrackEntrySize(ChunkId id) {
  switch (id) {
    case chunk::kTinf: return TrackEntry::kOldSize;
    case chunk::kEtnf: return TrackEntry::kExtendedSize;
    case chunk::kEtn2: return TrackEntry::kSize;
    default: return 0;
  }
}

std::vector<TrackEntry> ParseTrackEntries(ChunkId id, ByteView body) {
  const size_t size = TrackEntrySize(id);
  if (size == 0) return {};
  std::vector<TrackEntry> entries;
  entries.reserve(body.size() / size);
  // A piece of an entry at the end is left out.
  for (size_t at = 0; body.Contains(at, size); at += size) {
    entries.push_back(ParseTrackEntry(body.Sub(at, size), size));
  }
  return entries;
}

// Writes the layout with 8-byte offsets and lengths, which is read back only under the id
// chunk::kEtn2. The order of the fields must follow the offsets in namespace track.
std::vector<uint8_t> WriteTrackEntries(const std::vector<TrackEntry>& entries) {
  std::vector<uint8_t> body;
  body.reserve(entries.size() * TrackEntry::kSize);
  for (const TrackEntry& entry : entries) {
    AppendBigEndian<8>(body, entry.file_offset);
    AppendBigEndian<8>(body, entry.length);
    AppendBigEndian<2>(body, entry.data_mode);
    AppendBigEndian<2>(body, entry.track_mode);
    AppendBigEndian<4>(body, entry.start_block);
    AppendBigEndian<4>(body, entry.recording_state);
    AppendBigEndian<4>(body, entry.block_count);
  }
  return body;
}

// The body of kToct is 2 bytes and that of other ids 4. Bytes after the value are ignored, and a
// shorter body gives nothing.
std::optional<uint32_t> ParseWord(ChunkId id, ByteView body) {
  const size_t size = id == chunk::kToct ? kTocTypeSize : kWordSize;
  if (!body.Contains(0, size)) return std::nullopt;
  return size == kTocTypeSize ? body.Be16(0) : body.Be32(0);
}

// Uses the same widths as ParseWord(), so what is written under an id can be read under it.
std::vector<uint8_t> WriteWord(ChunkId id, uint32_t value) {
  std::vector<uint8_t> body;
  if (id == chunk::kToct) {
    AppendBigEndian<kTocTypeSize>(body, value);
  } else {
    AppendBigEndian<kWordSize>(body, value);
  }
  return body;
}

std::optional<HfsData> ParseHfsData(ByteView body) {
  if (!body.Contains(0, kHfsIndexSize)) return std::nullopt;
  // The index is little-endian, unlike the other numbers here; the data starts right after its 4
  // bytes.
  return HfsData{.track_index = body.Le32(0), .data = body.Sub(kHfsIndexSize)};
}

// Writes what ParseChunkHeader() reads: the id, the size of the body without these 8 bytes, then
// the body. Chunks stand in the order of the calls.
void DescriptionWriter::Add(ChunkId id, ByteView body) {
  AppendBigEndian<4>(bytes_, id);
  AppendBigEndian<4>(bytes_, body.size());
  Append(bytes_, body);
}

// Call it once, after the last Add(): the end chunk has an empty body, the footer must be the very
// last bytes, and the buffer is moved out to the caller.
std::vector<uint8_t> DescriptionWriter::Finish() {
  Add(chunk::kEnd, {});
  Append(bytes_, WriteFooter(first_chunk_));
  return std::move(bytes_);
}

}  // namespace vorx::image
