/*
 * Looks up an MMC profile in a table to get its media type and way of recording, and turns a
 * one-layer Blu-ray type into that for a given number of layers.
 */
#include "modules/mmc/medium/profiles.h"

#include <algorithm>
#include <array>

namespace vorx::mmc {
namespace {

using enum DISC_MEDIA_TYPE;

// DVD-RW has two rows of the same type, which differ in the way the disc is recorded.
constexpr MediumKind kKinds[] = {
    {Profile::CdRom, CDROM, Recording::None},
    {Profile::CdR, CDR, Recording::Cd},
    {Profile::CdRw, CDRW, Recording::Cd},
    {Profile::DvdRom, DVD_ROM, Recording::None},
    {Profile::DvdR, DVD_M_R, Recording::DvdMinus},
    {Profile::DvdRam, DVD_RAM, Recording::Overwrite},
    {Profile::DvdRwOverwrite, DVD_M_RW, Recording::Overwrite},
    {Profile::DvdRwSequential, DVD_M_RW, Recording::DvdMinus},
    {Profile::DvdRDualLayer, DVD_M_R9, Recording::DvdMinus},
    {Profile::DvdRLayerJump, DVD_M_R9, Recording::None},
    {Profile::DvdPlusRw, DVD_P_RW, Recording::Overwrite},
    {Profile::DvdPlusR, DVD_P_R, Recording::DvdPlusR},
    {Profile::DvdPlusRDualLayer, DVD_P_R9, Recording::DvdPlusR},
    {Profile::BdRom, BD_ROM, Recording::None},
    {Profile::BdR, BD_R, Recording::BdR},
    {Profile::BdRe, BD_RE, Recording::Overwrite},
    {Profile::HdDvdRom, HD_DVD_ROM, Recording::None},
};

}  // namespace

MediumKind KindOf(Profile profile) {
  const auto kind = std::ranges::find(kKinds, profile, &MediumKind::profile);
  // An unknown profile keeps its number, while type and recording stay at their NONE defaults, so
  // nothing is recorded on such a disc.
  return kind != std::end(kKinds) ? *kind : MediumKind{.profile = profile};
}

DISC_MEDIA_TYPE WithLayers(DISC_MEDIA_TYPE type, int layers) {
  // Counts out of range go to the nearer end: 0 layers give index 0, 3 give index 2 and so
  // BD_R_TL, 6 give index 3.
  const int index = std::clamp(layers, 1, 4) - 1;
  if (type == BD_R) return std::array{BD_R, BD_R_DL, BD_R_TL, BD_R_QL}[index];
  if (type == BD_RE) return std::array{BD_RE, BD_RE_DL, BD_RE_TL, BD_RE_QL}[index];
  return type;
}

}  // namespace vorx::mmc
