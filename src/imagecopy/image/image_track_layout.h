// The CD layout of an image's tracks: their properties, the sessions they form, and how long
// the sessions and the disc are. Addresses are blocks; the first track's pre-gap begins at -150.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "imagecopy/image/image_reader.h"

namespace vorx {

// Appends the tracks of a session written at once, from its disc-at-once description and cue
// lines. False, with every track of the image removed, when a track lies outside the file
// (`file_size`), its positions run backwards, its mode is no mode, a cue line names an index above
// 99, or the description would be the first one of an image that already holds tracks.
bool BuildDiscAtOnceTracks(ImageContents& image, const DaoInfoRecord& session,
                           const std::vector<DaoLayoutInfo>& cues, uint64_t file_size);

// Completes the properties of every track whose mode the description did not give, and the pre-
// gaps from the start addresses. False when a track's mode is no mode.
bool FinishTrackLayout(ImageContents& image);

// Where an index of a track begins; nothing for an index above 99 or a track or index that the
// image lacks.
std::optional<int32_t> GetImageTrackStart(const ImageContents& image, int32_t track_number,
                                          int32_t index);

// The layout that an image of the disc would give its tracks: each where the disc has it and as
// long, in the disc's sessions. Nothing when the disc holds no track, or one of no mode or before
// the first address.
std::optional<ImageContents> LayoutOfDisc(const CTrackInfo& disc);

// A track counts at least 300 blocks. Sessions are counted from 0.
int64_t GetImageSessionLength(const ImageContents& image, size_t session);
// With the lead-out and lead-in between sessions.
int64_t GetImageTotalBlocks(const ImageContents& image);

// The pause that a track of mode `next` needs after one of mode `previous`; nothing when either
// is neither audio, mode 1 nor mode 2 with headers.
std::optional<int32_t> GetTransitionPregap(TRACKMODE previous, TRACKMODE next);

// The first track of a session (from 0), by its position in the track list.
std::optional<size_t> GetFirstTrackOfSession(const ImageContents& image, size_t session);
// The session of the track at `position`.
std::optional<size_t> GetSessionOfTrack(const ImageContents& image, size_t position);

// The TOC type of a session (from 0).
DISC_TOC_TYPE GetSessionKind(const ImageContents& image, size_t session);

// Whether the mode has headers of mode 2: TOC type 0x20 is written for such a track.
bool IsMode2Kind(TRACKMODE mode);

// A snapshot of the layout, as a disc description. `from_plain_image` takes the disc's closing
// from `close_disc`, as the compilation of a plain image decides it.
std::unique_ptr<CTrackInfo> CreateImageTrackInfo(const ImageContents& image,
                                                 bool from_plain_image = false,
                                                 bool close_disc = true);

}  // namespace vorx
