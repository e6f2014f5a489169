// The reader of the engine's own image files (formats/image), and of plain files such as ISO
// images, which it takes as one track. It answers what an image compilation needs to know: the
// tracks with their file ranges and CD properties, the sessions, and the disc-wide values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "contracts/compilation/layout_records.h"
#include "contracts/compilation/transfer_item.h"
#include "contracts/drive/track_info.h"
#include "foundation/files/pfile.h"

namespace vorx {

// One track of an image.
struct ImageTrack {
  ImageTrackRecord record;
  // The bytes of the file that the track reads: from its pre-gap when it has one in the file.
  // They lie inside the file.
  uint64_t data_begin = 0;
  uint64_t data_end = 0;
  TrackProperties properties;
  std::vector<uint8_t> hfs_data;  // of an "HFSI" chunk, for a track that has one

  uint64_t DataLength() const { return data_end - data_begin; }
};

enum class LastSessionState : int32_t { None = 0, Closed = 1, Open = 2 };

// What a medium-type chunk asks of the compilation: the type itself, or a mask of types.
struct ImageMediumChoice {
  bool is_mask = false;
  DISC_MEDIA_TYPE value = DISC_MEDIA_TYPE::CD;
};

inline constexpr DISC_MEDIA_TYPE kImageDefaultMedium = DISC_MEDIA_TYPE::CD;

struct ImageContents {
  std::vector<ImageTrack> tracks;  // in file order
  std::vector<uint32_t> sessions;  // the track count of each; empty for a plain file
  // The file has no footer and is one track of a mode still unknown (TRM_ILLEGAL_MODE), whose
  // properties are not set; the compilation decides them and then calls FinishTrackLayout().
  bool plain = false;

  bool finalize = true;  // close the disc
  DISC_TOC_TYPE toc_type = DISC_TOC_TYPE::Unknown;
  bool toc_type_set = false;
  std::vector<DISC_TOC_TYPE> session_toc_types;  // of the sessions written at once
  std::array<char, 13> catalog_number{};
  bool has_dao_tracks = false;  // some session is written at once
  bool dao_append = false;      // more than one is
  bool dao_layout = false;      // some track's layout came from a disc-at-once description
  // The number of the first track. A cue sheet that no disc-at-once description follows gives it
  // the first track number of the last description read.
  uint8_t first_track_number = 1;
  bool open_track = false;
  LastSessionState last_session = LastSessionState::None;
  uint32_t layer0_last_block = 0;
  uint32_t packet_word = 0;
  std::optional<uint32_t> recorded_medium;  // of the "MTYP" chunk
  ImageMediumChoice medium{.is_mask = false, .value = kImageDefaultMedium};
  std::vector<uint8_t> cd_text;  // packs of 18 bytes as recorded
  bool writes_raw96 = false;     // some track has 96 bytes of sub-channel behind each block
};

// The error codes of reading an image (entries of CImgCompError).
enum class ImageReadError : int32_t {
  Resource = -1,  // memory for a track, a list entry or a buffer
  File = -2,      // a size query, a seek or a read failed or came short
  Layout = -3,    // a description whose sizes, ranges or modes are wrong, or no track
  NoFile = -4,
  Items = -5,       // the tracks of a session written at once could not be built
  OpenLength = -7,  // the last track of a list leaves its length open and has no block count
};

// Reads the file, which stays the caller's. Nothing on failure, with an entry on the calling
// thread's error list; a file without footer whose name ends in ".vrn" answers nothing and adds
// none. The table of contents costs one read for each chunk, whatever the number of tracks.
std::optional<ImageContents> ReadImageFile(PFile* file);

}  // namespace vorx
