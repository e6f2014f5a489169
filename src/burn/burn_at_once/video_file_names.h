// The names of a VIDEO_TS folder as burn-at-once orders and continues them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorx::burn_at_once {

// The most a VOB file holds: 1 GiB less one block. More goes on in the next VOB name.
inline constexpr uint64_t kVobLimit = 0x3FFFF800;

enum class VideoFileKind { Other = 0, Vob = 1, Ifo = 2, Bup = 3 };

// By the last three characters, ignoring case.
VideoFileKind KindOf(std::u16string_view name);
bool IsVideoFile(std::u16string_view name);
// VIDEO_TS.IFO, VIDEO_TS.VOB and VIDEO_TS.BUP.
bool IsVideoManagerFile(std::u16string_view name);
// The nn of VTS_nn_m.EXT; 0 for anything else, the video manager's files included.
int32_t TitleSetNumberOf(std::u16string_view name);

// Whether `a` is delivered before `b`: VIDEO_TS.VOB; per title set its VOBs (the menu first),
// its IFO and its BUP; VIDEO_TS.IFO and VIDEO_TS.BUP last.
bool VideoFileOrderLess(std::u16string_view a, std::u16string_view b);

// The VOB that continues `name` (VTS_01_1.VOB gives VTS_01_2.VOB); empty after VTS_nn_9.VOB and
// for anything that is not a title set's VOB.
std::u16string NextVobName(std::u16string_view name);

// The title set's IFO (VTS_01_0.IFO for VTS_01_1.VOB), or VIDEO_TS.IFO for the video manager.
std::u16string IfoNameFor(std::u16string_view name);
// The same name with the other of the two extensions IFO and BUP, in capitals.
std::u16string PartnerOf(std::u16string_view name);

}  // namespace vorx::burn_at_once
