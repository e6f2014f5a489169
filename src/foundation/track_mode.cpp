/*
 * Answers questions about track modes from one constant table, indexed by the mode's number. The
 * public functions each return one field of the row that LayoutOf() picks. The rows must therefore
 * stand in the order of the enumerators; the static_assert checks their number, not their order.
 */
#include "foundation/track_mode.h"

namespace vorx {
namespace {

using enum TrackDataKind;

// A size or offset of -1 means that the mode has no fixed one, so callers must test for it before
// computing with it.
struct Layout {
  TrackDataKind kind;
  int32_t block_size;
  int32_t user_data_offset;
  std::u16string_view name;
};

// By TRACKMODE.
// clang-format off
constexpr Layout kLayouts[] = {
    {Mode1, 2048,  0, u"TRM_DATA_MODE1"},
    {Mode2, 2056,  8, u"TRM_DATA_MODE2_FORM1_SUB"},
    {Mode2, 2048,  0, u"TRM_DATA_MODE2_FORM1_NOSUB"},
    {Mode2, 2336,  8, u"TRM_DATA_MODE2_2336"},
    {Mode2, 2352, -1, u"TRM_DATA_IDENTIFY_MODE1OR2"},
    {Mode1, 2352, 16, u"TRM_DATA_RAW_MODE1"},
    {Mode2, 2352, 24, u"TRM_DATA_RAW_MODE2"},
    {Audio, 2352,  0, u"TRM_AUDIO_NOPRE"},
    {Audio, 2352,  0, u"TRM_AUDIO_PRE"},
    {Mode1, 2368, 16, u"TRM_DATA_ULTRARAW_MODE1"},
    {Mode2, 2368, 24, u"TRM_DATA_ULTRARAW_MODE2"},
    {Mode2, 2368, 24, u"TRM_DATA_ULTRARAW_MODE2_FORM1"},
    {Audio, 2368,  0, u"TRM_AUDIO_ULTRARAW_NOPRE"},
    {Audio, 2368,  0, u"TRM_AUDIO_ULTRARAW_PRE"},
    {Mode2, 2332,  8, u"TRM_DATA_MODE2_2332"},
    {Mode1, 2448, 16, u"TRM_ULTRARAW96_MODE1"},
    {Audio, 2448,  0, u"TRM_AUDIO_ULTRARAW96"},
    {Mode2, 2448, 24, u"TRM_ULTRARAW96_MODE2"},
    {Mode2,   -1,  0, u"TRM_ILLEGAL_MODE"},
};
// clang-format on
static_assert(std::size(kLayouts) == TRM_ILLEGAL_MODE + 1);

constexpr Layout kUnknownLayout = {Mode2, 2048, 0, u""};

// TRACKMODE is unsigned, so the upper bound is the only check needed before indexing. A value read
// from a file may lie beyond it, such as 19, and gets the fallback row.
const Layout& LayoutOf(TRACKMODE mode) {
  return mode <= TRM_ILLEGAL_MODE ? kLayouts[mode] : kUnknownLayout;
}

}  // namespace

int32_t GetTrackModeBlockSize(TRACKMODE mode) { return LayoutOf(mode).block_size; }
int32_t GetTrackModeUserDataOffset(TRACKMODE mode) { return LayoutOf(mode).user_data_offset; }
TrackDataKind GetTrackModeDataKind(TRACKMODE mode) { return LayoutOf(mode).kind; }
std::u16string_view GetTrackModeName(TRACKMODE mode) { return LayoutOf(mode).name; }

}  // namespace vorx
