/*
 * Reads the description that an image file carries and turns it into ImageContents. ReadImageFile
 * finds the first chunk through the footer, and DescriptionReader walks the chunks from there,
 * adding tracks, sessions and disc properties as they come. Some results depend on several chunks,
 * so cue sheets, disc-at-once data and HFS data are held in members until a later chunk or
 * Finish() uses them. Errors travel as ReadFailure to ReadImageFile, which puts them on the error
 * list and returns nothing. A file without the footer becomes a plain image of one track, unless
 * its extension claims the engine's own format.
 */
#include "imagecopy/image/image_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "contracts/compilation/image_formats.h"
#include "formats/image/image_file.h"
#include "foundation/paths/path_syntax.h"
#include "imagecopy/image/image_errors.h"
#include "imagecopy/image/image_track_layout.h"
#include "platform/text_case.h"
#include "support/errors/error_list.h"

namespace vorx {
namespace {

using image::ChunkId;
namespace chunk = image::chunk;

constexpr uint32_t kRawSubChannelBlock = 2448;  // a block with all 96 sub-channel bytes

// Carries the error code from any depth of the reading to ReadImageFile, where it is caught; it
// does not leave this code.
struct ReadFailure {
  ImageReadError code;
};

// The medium type that an "MTYP" chunk asks the compilation for, given the tracks read so far.
ImageMediumChoice ChooseMedium(uint32_t recorded, const std::vector<ImageTrack>& tracks) {
  using enum DISC_MEDIA_TYPE;
  constexpr uint32_t kWholeMediumMask = 0x8000;  // DVD-R DL, asked for as a mask as it is
  constexpr uint32_t kRecordableDvdOrCd = 0x1C;
  constexpr uint32_t kBluRayRecordable = static_cast<uint32_t>(BD_ANY_R);
  constexpr uint32_t kHdDvdRecordable = static_cast<uint32_t>(HD_DVD_R);
  // Widens a single recorded type to its family, so DVD_P_R also admits DVD_P_R9. The whole value
  // is compared, so a value that combines several types passes through unchanged.
  const auto mask = [](uint32_t medium) {
    switch (medium) {
      case static_cast<uint32_t>(DVD_M_RW):
      case static_cast<uint32_t>(DVD_M_R): return DVD_M;
      case static_cast<uint32_t>(DVD_P_R):
      case static_cast<uint32_t>(DVD_P_R9): return DVD_P_R | DVD_P_R9;
      default: return static_cast<DISC_MEDIA_TYPE>(medium);
    }
  };
  // Tracks count only if their chunk came before this one. For DVD and CD types one track is
  // enough if its session is open; the Blu-ray and HD DVD types need more than one.
  const bool several = tracks.size() > 1;
  const bool one_in_open_session =
      tracks.size() == 1 && (tracks[0].record.recording_state & recording_state::kInOpenSession);
  if (recorded == kWholeMediumMask) return {.is_mask = true, .value = DVD_M_R9};
  if ((recorded & (static_cast<uint32_t>(DVD_ANY) | kRecordableDvdOrCd)) != 0 &&
      (several || one_in_open_session)) {
    return {.is_mask = true, .value = mask(recorded)};
  }
  if ((recorded & (kBluRayRecordable | kHdDvdRecordable)) != 0 && several) {
    return {.is_mask = true, .value = mask(recorded)};
  }
  return {.is_mask = false, .value = static_cast<DISC_MEDIA_TYPE>(recorded)};
}

DaoInfoRecord ToDaoInfoRecord(const image::DiscAtOnceSession& session) {
  DaoInfoRecord record;
  // The size covers the header and the tracks present, so it varies with the session.
  record.size = static_cast<uint32_t>(DaoInfoRecord::kHeaderSize +
                                      session.tracks.size() * sizeof(DaoInfoRecord::Track));
  record.catalog_number = session.catalog_number;
  record.toc_type = static_cast<DISC_TOC_TYPE>(session.toc_type);
  record.finalized = session.finalized;
  record.first_track = session.first_track;
  record.last_track = session.last_track;
  for (size_t i = 0; i < session.tracks.size(); ++i) {
    const image::DiscAtOnceSession::Track& from = session.tracks[i];
    DaoInfoRecord::Track& to = record.tracks[i];
    to.isrc = from.isrc;
    to.block_size = from.block_size;
    to.mode = from.mode;
    to.configuration = from.configuration;
    to.first_index = from.first_index;
    to.last_index = from.last_index;
    to.index0_position = from.index0_position;
    to.index1_position = from.index1_position;
    to.end_position = from.end_position;
  }
  return record;
}

// An entry of a "CUES" chunk has its index in BCD, which is turned into a plain number here: 0x12
// gives 1 * 10 + 2 = 12. Entries of the other cue chunks keep their fields as they are.
DaoLayoutInfo ToDaoLayoutInfo(ChunkId id, const image::CueEntry& entry) {
  if (id == chunk::kCues) {
    return InitCueRecord(
        entry.control_adr, entry.track_number,
        static_cast<uint32_t>((entry.index_bcd >> 4) * 10 + (entry.index_bcd & 0xF)),
        entry.address);
  }
  DaoLayoutInfo line;
  line.control_adr = entry.control_adr;
  line.track_bcd = entry.track_bcd;
  line.index_bcd = entry.index_bcd;
  line.recording_state = entry.recording_state;
  line.address = entry.address;
  line.extension_size = entry.extension_size;
  line.track_number = entry.track_number;
  line.block_count = entry.block_count;
  line.indexed_length = entry.indexed_length;
  return line;
}

bool HasImageExtension(PFile& file) {
  const char16_t* name = file.GetFileName();
  return name && EqualsNoCase(ExtensionOf(std::u16string_view(name)), image::kExtension);
}

// The file's bytes at a position: each read is one seek and one read, and a short one fails.
class ImageFileReader {
 public:
  explicit ImageFileReader(PFile& file, uint64_t size) : file_(file), size_(size) {}

  std::vector<uint8_t> Read(uint64_t position, uint64_t count) const {
    // Written as a subtraction so that a huge count from the file cannot wrap the sum of position
    // and count. The first test keeps the subtraction itself from wrapping. Coming before the
    // resize, the check also limits the allocation to the file's size.
    if (position > size_ || count > size_ - position) throw ReadFailure{ImageReadError::File};
    std::vector<uint8_t> bytes;
    try {
      bytes.resize(count);
    } catch (const std::bad_alloc&) {
      throw ReadFailure{ImageReadError::Resource};
    }
    if (file_.Seek(SeekOrigin::Start, static_cast<int64_t>(position)) != kFileOk) {
      throw ReadFailure{ImageReadError::File};
    }
    // PFile reads in pieces of 32 bits.
    constexpr uint64_t kPiece = uint64_t{1} << 30;
    // A read of 2.5 GiB takes pieces of 1, 1 and 0.5 GiB; a count of 0 reads nothing and gives an
    // empty vector.
    for (uint64_t done = 0; done < count; done += kPiece) {
      const auto piece = static_cast<uint32_t>(std::min(kPiece, count - done));
      if (!file_.ReadExactly(bytes.data() + done, piece)) throw ReadFailure{ImageReadError::File};
    }
    return bytes;
  }

  uint64_t size() const { return size_; }

 private:
  PFile& file_;
  uint64_t size_;
};

// The walk over the chunks, which keeps what the order of the chunks decides.
class DescriptionReader {
 public:
  // Both arguments are kept by reference and have to outlive the reader.
  DescriptionReader(const ImageFileReader& file, ImageContents& image)
      : file_(file), image_(image) {}

  void Read(uint64_t first_chunk) {
    uint64_t position = first_chunk;
    // Each round moves forward by at least a chunk header, so the walk ends at the end chunk or
    // fails when a header no longer fits in the file.
    for (;;) {
      const std::optional<image::ChunkHeader> header =
          image::ParseChunkHeader(file_.Read(position, image::kChunkHeaderSize));
      const uint64_t body = position + image::kChunkHeaderSize;
      // The header was read in full, so body is not beyond the file's size and the subtraction
      // cannot wrap. Checking here covers chunks that are skipped as well.
      if (header->size > file_.size() - body) throw ReadFailure{ImageReadError::File};
      if (header->id == chunk::kEnd) break;
      ReadChunk(header->id, body, header->size);
      position = body + header->size;
    }
    Finish();
  }

 private:
  std::vector<uint8_t> Body(uint64_t body, uint32_t size) const { return file_.Read(body, size); }

  void ReadChunk(ChunkId id, uint64_t body, uint32_t size) {
    switch (id) {
      case chunk::kTinf:
      case chunk::kEtnf:
      case chunk::kEtn2: return ReadTrackList(id, Body(body, size));
      case chunk::kCues:
      case chunk::kCuex:
      case chunk::kCuey:
      case chunk::kCuez: return ReadCueSheet(id, Body(body, size));
      case chunk::kDaoi:
      case chunk::kDaox: return ReadDiscAtOnce(id, Body(body, size));
      case chunk::kSinf:
        // Each such chunk adds one session, in the order of the file.
        if (const auto count = Word(id, body, size)) image_.sessions.push_back(*count);
        return;
      case chunk::kDinf:
        if (const auto word = Word(id, body, size)) {
          // A word of 0 asks for finalizing. This replaces what a track list before it decided,
          // and Finish() may still change it.
          image_.finalize = *word == 0;
          disc_word_seen_ = true;
        }
        return;
      case chunk::kToct:
        if (const auto word = Word(id, body, size)) {
          image_.toc_type = static_cast<DISC_TOC_TYPE>(*word & 0xFF);
          image_.toc_type_set = true;
        }
        return;
      case chunk::kLbrk:
        if (const auto word = Word(id, body, size)) image_.layer0_last_block = *word;
        return;
      case chunk::kMtyp:
        if (const auto word = Word(id, body, size)) {
          image_.recorded_medium = *word;
          // Uses the tracks read up to this point, so the place of this chunk among the others
          // affects the result.
          image_.medium = ChooseMedium(*word, image_.tracks);
        }
        return;
      case chunk::kPktw:
        if (const auto word = Word(id, body, size)) image_.packet_word = *word;
        return;
      case chunk::kCdtx: image_.cd_text = Body(body, size); return;
      case chunk::kHfsi: return ReadHfsData(Body(body, size));
      default: return;  // the walk goes on at its end
    }
  }

  // "SINF" and "DINF" of another size are skipped; the others need their word and skip the rest.
  std::optional<uint32_t> Word(ChunkId id, uint64_t body, uint32_t size) const {
    constexpr uint32_t kWordSize = 4;
    if ((id == chunk::kSinf || id == chunk::kDinf) && size != kWordSize) return std::nullopt;
    // A chunk of 12 bytes has its first 4 read; the walk passes over the other 8 because it goes
    // by the header's size.
    return image::ParseWord(id, Body(body, std::min(size, kWordSize)));
  }

  void ReadTrackList(ChunkId id, const std::vector<uint8_t>& body) {
    if (!cues_.empty()) BuildItems();
    const std::vector<image::TrackEntry> entries = image::ParseTrackEntries(id, body);
    // Set anew for each list, so the last entry of the latest list decides.
    last_session_ = LastSessionState::None;
    constexpr size_t kNone = SIZE_MAX;
    size_t open_length = kNone;  // the track whose length the next entry gives
    for (size_t i = 0; i < entries.size(); ++i) {
      const image::TrackEntry& entry = entries[i];
      const bool last = i + 1 == entries.size();
      ImageTrackRecord record{.file_offset = entry.file_offset,
                              .length = entry.length,
                              .data_mode = entry.data_mode,
                              .track_mode = entry.track_mode,
                              .start_block = entry.start_block,
                              .recording_state = entry.recording_state,
                              .block_count = entry.block_count};
      if (open_length != kNone) SettleOpenLength(open_length, entry);
      open_length = kNone;
      // An empty or reserved track may come without a length. The last entry of a list takes it
      // from its own block count, 100 blocks of 2048 bytes giving 204800, and fails if that count
      // is 0. An earlier entry has to wait for the start of the next one.
      if ((entry.recording_state & recording_state::kEmptyOrReserved) && entry.length == 0) {
        if (last) {
          if (entry.block_count == 0) throw ReadFailure{ImageReadError::OpenLength};
          record.length = uint64_t{entry.block_count} * BlockSizeOf(entry.track_mode);
        } else {
          // The track has not been appended yet, so the present size is the position it is about
          // to get.
          open_length = image_.tracks.size();
        }
      }
      if (last) {
        last_session_ = (entry.recording_state & recording_state::kInOpenSession)
                            ? LastSessionState::Open
                            : LastSessionState::Closed;
      }
      if (entry.recording_state & recording_state::kOpenTrack) image_.open_track = true;
      // Once an open track is seen, the flag stays set and each later entry clears finalize again.
      if (image_.open_track) image_.finalize = false;
      AppendTrack(record, open_length != kNone);
    }
    track_list_read_ = true;
  }

  // A track of open length ends where the next one starts.
  void SettleOpenLength(size_t position, const image::TrackEntry& next) {
    ImageTrack& track = image_.tracks[position];
    const uint32_t start = track.record.start_block;
    if (next.start_block < start) throw ReadFailure{ImageReadError::Layout};
    // A track that starts at block 1000, followed by one at 1500 with 2048-byte blocks, gets 500 *
    // 2048 = 1024000 bytes. The product is made in 64 bits, since 32 would overflow on large
    // tracks.
    const uint64_t length = uint64_t{next.start_block - start} * BlockSizeOf(next.track_mode);
    track.record.length = length;
    track.data_end = track.data_begin + length;
    // AppendTrack left this check out for the track, as its end was not known then.
    CheckRange(track.data_begin, track.data_end);
  }

  static uint32_t BlockSizeOf(uint32_t mode) {
    // Tested before the cast, so that a mode number from the file that is out of range does not
    // reach the block size lookup.
    if (mode >= TRM_ILLEGAL_MODE) throw ReadFailure{ImageReadError::Layout};
    return static_cast<uint32_t>(GetTrackModeBlockSize(static_cast<TRACKMODE>(mode)));
  }

  void CheckRange(uint64_t begin, uint64_t end) const {
    // The first condition also catches an end that wrapped past 64 bits.
    if (begin > end || end > file_.size()) throw ReadFailure{ImageReadError::Layout};
  }

  void AppendTrack(const ImageTrackRecord& record, bool length_open) {
    const uint64_t begin = record.file_offset;
    const uint64_t length = record.length;
    // Without this test a huge length could wrap the end round to a small value that looks valid.
    if (length > UINT64_MAX - begin) throw ReadFailure{ImageReadError::Layout};
    if (!length_open) CheckRange(begin, begin + length);
    image_.tracks.push_back({.record = record, .data_begin = begin, .data_end = begin + length});
  }

  void ReadCueSheet(ChunkId id, const std::vector<uint8_t>& body) {
    // A new cue sheet replaces one that is still waiting.
    cues_.clear();
    for (const image::CueEntry& entry : image::ParseCueEntries(id, body)) {
      cues_.push_back(ToDaoLayoutInfo(id, entry));
    }
  }

  void ReadDiscAtOnce(ChunkId id, const std::vector<uint8_t>& body) {
    const std::optional<image::DiscAtOnceSession> session = image::ParseDiscAtOnceSession(id, body);
    if (!session) throw ReadFailure{ImageReadError::Layout};
    // Stored before the build, which combines this record with the waiting cue sheet. The cue
    // sheet therefore has to come before its disc-at-once chunk. It is cleared afterwards so that
    // the next such chunk does not build the same tracks again.
    dao_ = ToDaoInfoRecord(*session);
    if (!cues_.empty()) BuildItems();
    cues_.clear();
  }

  void ReadHfsData(const std::vector<uint8_t>& body) {
    const std::optional<image::HfsData> hfs = image::ParseHfsData(body);
    if (!hfs) throw ReadFailure{ImageReadError::Layout};
    // Kept with its track index until Finish(), because the track may be described only later in
    // the walk.
    hfs_.push_back({hfs->track_index, std::vector<uint8_t>(hfs->data.begin(), hfs->data.end())});
  }

  void BuildItems() {
    if (!BuildDiscAtOnceTracks(image_, dao_, cues_, file_.size())) {
      throw ReadFailure{ImageReadError::Items};
    }
  }

  void Finish() {
    // Without any session chunk, one session takes the tracks that are there.
    if (image_.sessions.empty()) {
      image_.sessions.push_back(static_cast<uint32_t>(image_.tracks.size()));
    }
    for (auto& [index, data] : hfs_) {
      // Data for a track that does not exist is dropped without an error; of two for the same
      // track, the later one stays.
      if (index < image_.tracks.size()) image_.tracks[index].hfs_data = std::move(data);
    }
    if (!cues_.empty()) {
      image_.first_track_number = dao_.first_track;
      // A cue sheet still waiting at the end is built only when no other chunk gave any tracks.
      if (image_.tracks.empty()) BuildItems();
    }
    // The loop below reads the tracks' properties, so the layout has to be finished before it.
    if (!FinishTrackLayout(image_)) throw ReadFailure{ImageReadError::Layout};
    // The state of the last session is passed on only if a "DINF" word or an open track was seen;
    // otherwise last_session keeps the value it had.
    if (disc_word_seen_ || image_.open_track) {
      image_.last_session = track_list_read_ ? last_session_ : LastSessionState::None;
    }
    for (const ImageTrack& track : image_.tracks) {
      if (GetTrackModeDataKind(track.properties.mode) == TrackDataKind::Audio) {
        // One audio track is enough to finalize the disc, whatever the "DINF" word or an open
        // track said before.
        image_.finalize = true;
      }
      if (track.properties.block_size == kRawSubChannelBlock) image_.writes_raw96 = true;
    }
    if (image_.tracks.empty()) throw ReadFailure{ImageReadError::Layout};
  }

  const ImageFileReader& file_;
  ImageContents& image_;
  // The cue sheet that waits for its disc-at-once chunk.
  std::vector<DaoLayoutInfo> cues_;
  // The latest disc-at-once record; it stays default until such a chunk is read.
  DaoInfoRecord dao_;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> hfs_;
  LastSessionState last_session_ = LastSessionState::None;
  bool track_list_read_ = false;
  bool disc_word_seen_ = false;
};

void Report(ImageReadError code) {
  ERRAdd(CImgCompError(u"ImgComp", __LINE__, static_cast<int32_t>(code)));
}

// Takes the whole file as one track. The track mode is left for the caller to set, and the plain
// flag says so.
ImageContents PlainImage(uint64_t size) {
  ImageContents plain{.plain = true};
  plain.tracks.push_back(
      {.record = {.file_offset = 0, .length = size}, .data_begin = 0, .data_end = size});
  return plain;
}

}  // namespace

// Puts an error on the list for a null file or a failed read. The one empty result without an
// error of its own is a file with the engine's extension but no footer. Contents read in part are
// dropped on failure.
std::optional<ImageContents> ReadImageFile(PFile* file) {
  if (!file) {
    Report(ImageReadError::NoFile);
    return std::nullopt;
  }
  try {
    uint64_t size = 0;
    if (file->GetSize(&size) != kFileOk) throw ReadFailure{ImageReadError::File};
    const ImageFileReader reader(*file, size);
    // The footer lies at the file's size plus the negative offset from its end.
    if (size < image::kFooterSize) throw ReadFailure{ImageReadError::File};
    const std::optional<uint64_t> first_chunk =
        image::ParseFooter(reader.Read(size - image::kFooterSize, image::kFooterSize));
    if (!first_chunk) {
      if (HasImageExtension(*file)) return std::nullopt;
      return PlainImage(size);
    }
    ImageContents image;
    DescriptionReader(reader, image).Read(*first_chunk);
    return image;
  } catch (const ReadFailure& failure) {
    Report(failure.code);
  } catch (const std::bad_alloc&) {
    Report(ImageReadError::Resource);
  }
  return std::nullopt;
}

}  // namespace vorx
