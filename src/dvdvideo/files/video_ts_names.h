// The files of a DVD-Video folder, known by their names alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorx {

class CBaseIsoItemInfo;

inline constexpr std::u16string_view kVideoTsFolder = u"VIDEO_TS";
inline constexpr std::u16string_view kVideoManagerIfo = u"VIDEO_TS.IFO";
inline constexpr std::u16string_view kVideoManagerVob = u"VIDEO_TS.VOB";
inline constexpr std::u16string_view kVideoManagerBup = u"VIDEO_TS.BUP";
// DVD-Video numbers title sets from 1 to 99, and the title VOBs of one from 1 to 9.
inline constexpr uint32_t kMaxTitleSets = 99;
inline constexpr uint32_t kMaxTitleVobs = 9;

// "VTS_nn_0.IFO", "VTS_nn_0.BUP", "VTS_nn_k.VOB" (k = 0 is the title set's menu).
std::u16string TitleSetIfoName(uint32_t title_set);
std::u16string TitleSetBupName(uint32_t title_set);
std::u16string TitleSetVobName(uint32_t title_set, uint32_t vob);

enum class VobClass : uint32_t { VideoManagerMenu = 0, TitleSetMenu = 1, Title = 2, Other = 3 };

// By the name, without regard to case.
VobClass ClassifyVideoTsVob(std::u16string_view name);
VobClass ClassifyVideoTsVob(const CBaseIsoItemInfo* item);

}  // namespace vorx
