/*
 * Translates medium masks between the engine's bits and the API's through one table that serves
 * both directions. The Convert functions look for a row equal to the whole mask and fall back to
 * the MediumMask functions, which build the result row by row. The caller's version comes in
 * before that lookup: AnyDvdOf spells out the DVD group as a version knew it, and InCurrentTerms
 * rewrites or rejects a mask in an older caller's terms.
 */
#include "core/versions/medium_masks.h"

namespace vorx {
namespace {

using enum DISC_MEDIA_TYPE;

struct MediumRow {
  DISC_MEDIA_TYPE internal;
  VORX_MEDIA_TYPE api;
};

// The order counts: translating kind by kind, a row is skipped when earlier ones overlap it.
constexpr MediumRow kMedia[] = {
    {NONE, VORX_MEDIA_NONE},
    {CDR, VORX_MEDIA_CDR},
    {CDRW, VORX_MEDIA_CDRW},
    {CD, VORX_MEDIA_CD},
    {DVD_M_R, VORX_MEDIA_DVD_M_R},
    {DVD_M_RW, VORX_MEDIA_DVD_M_RW},
    {DVD_P_R, VORX_MEDIA_DVD_P_R},
    {DVD_P_RW, VORX_MEDIA_DVD_P_RW},
    {DVD_RAM, VORX_MEDIA_DVD_RAM},
    {DVD_M, VORX_MEDIA_DVD_M},
    {DVD_P, VORX_MEDIA_DVD_P},
    {DVD_ANY, VORX_MEDIA_DVD_ANY},
    {CDROM, VORX_MEDIA_CDROM},
    {DVD_ROM, VORX_MEDIA_DVD_ROM},
    {DVD_P_R9, VORX_MEDIA_DVD_P_R9},
    {DVD_M_R9, VORX_MEDIA_DVD_M_R9},
    {DVD_M_RW9, VORX_MEDIA_DVD_M_RW9},
    {BD_ROM, VORX_MEDIA_BD_ROM},
    {BD_R, VORX_MEDIA_BD_R},
    {BD_RE, VORX_MEDIA_BD_RE},
    {BD_R_DL, VORX_MEDIA_BD_R_DL},
    {BD_RE_DL, VORX_MEDIA_BD_RE_DL},
    {BD_R_TL, VORX_MEDIA_BD_R_TL},
    {BD_RE_TL, VORX_MEDIA_BD_RE_TL},
    {BD_R_QL, VORX_MEDIA_BD_R_QL},
    {BD_RE_QL, VORX_MEDIA_BD_RE_QL},
    {BD_ANY_R, VORX_MEDIA_BD_ANY_R},
    {BD_ANY_RE, VORX_MEDIA_BD_ANY_RE},
    {BD, VORX_MEDIA_BD},
    {BD_ANY, VORX_MEDIA_BD_ANY},
    {HD_DVD_ROM, VORX_MEDIA_HD_DVD_ROM},
    {HD_DVD_R, VORX_MEDIA_HD_DVD_R},
    {HD_DVD_RW, VORX_MEDIA_HD_DVD_RW},
    {HD_DVD_RAM, VORX_MEDIA_HD_DVD_RAM},
    {HD_DVD_R_DL, VORX_MEDIA_HD_DVD_R_DL},
    {HD_DVD_ANY_R, VORX_MEDIA_HD_DVD_ANY_R},
    {HD_DVD, VORX_MEDIA_HD_DVD},
    {HD_DVD_ANY, VORX_MEDIA_HD_DVD_ANY},
};

// What tells a kind from the others of its family. Such a kind shares the family's bit with them,
// so it is added although it overlaps.
constexpr VORX_MEDIA_TYPE kBitsWithinFamily =
    (VORX_MEDIA_CDR | VORX_MEDIA_CDRW | VORX_MEDIA_DVD_M_R | VORX_MEDIA_DVD_M_RW |
     VORX_MEDIA_DVD_P_R | VORX_MEDIA_DVD_P_RW) &
    ~(VORX_MEDIA_CD | VORX_MEDIA_DVD_M | VORX_MEDIA_DVD_P);

constexpr VORX_MEDIA_TYPE kManyLayerBluRay =
    VORX_MEDIA_BD_R_TL | VORX_MEDIA_BD_RE_TL | VORX_MEDIA_BD_R_QL | VORX_MEDIA_BD_RE_QL;

// The versions in which the groups grew.
constexpr InterfaceVersion kKnowsDvdRam{6, 0, 0, 10};
constexpr InterfaceVersion kKnowsDvdPlusDualLayer{6, 3, 0, 5};
constexpr InterfaceVersion kKnowsDvdMinusDualLayer{6, 6, 0, 7};
constexpr InterfaceVersion kKnowsBlueLaserDualLayer{7, 0, 5, 7};
constexpr InterfaceVersion kReservesManyLayerBits{7, 2, 8, 0};
constexpr InterfaceVersion kKnowsManyLayerBluRay{10, 1, 0, 0};

VORX_MEDIA_TYPE AnyDvdOf(const InterfaceVersion& caller) {
  VORX_MEDIA_TYPE mask = VORX_MEDIA_DVD_M | VORX_MEDIA_DVD_P;
  if (caller >= kKnowsDvdRam) mask |= VORX_MEDIA_DVD_RAM;
  if (caller >= kKnowsDvdPlusDualLayer) mask |= VORX_MEDIA_DVD_P_R9;
  if (caller >= kKnowsDvdMinusDualLayer) mask |= VORX_MEDIA_DVD_M_R9;
  return mask;
}

VORX_MEDIA_TYPE InCurrentTerms(VORX_MEDIA_TYPE mask, const InterfaceVersion& caller) {
  if (caller < kKnowsDvdMinusDualLayer) return mask == AnyDvdOf(caller) ? VORX_MEDIA_DVD_ANY : mask;
  if (caller < kKnowsBlueLaserDualLayer) {
    if (mask == (VORX_MEDIA_BD_R | VORX_MEDIA_BD_RE)) return VORX_MEDIA_BD;
    if (mask == (VORX_MEDIA_HD_DVD_R | VORX_MEDIA_HD_DVD_RW)) return VORX_MEDIA_HD_DVD;
    return mask;
  }
  const bool reserved = caller >= kReservesManyLayerBits && caller < kKnowsManyLayerBluRay;
  // In the reserved range one many-layer bit voids the whole mask, including the other kinds it
  // names.
  return reserved && (mask & kManyLayerBluRay) != 0 ? VORX_MEDIA_NONE : mask;
}

}  // namespace

VORX_MEDIA_TYPE MediumMaskToAPIBits(DISC_MEDIA_TYPE mask) {
  VORX_MEDIA_TYPE result = VORX_MEDIA_NONE;
  for (const MediumRow& row : kMedia) {
    if (!HasAll(mask, row.internal)) continue;
    if ((row.api & result) == 0 || (row.api & kBitsWithinFamily) != 0) result |= row.api;
  }
  return result;
}

DISC_MEDIA_TYPE MediumMaskFromAPIBits(VORX_MEDIA_TYPE mask) {
  DISC_MEDIA_TYPE result = NONE;
  for (const MediumRow& row : kMedia) {
    // A row needs all its bits in the mask. A group behind its kinds is left out once one of them
    // is in the result.
    if ((mask & row.api) == row.api && !HasAny(result, row.internal)) result |= row.internal;
  }
  return result;
}

VORX_MEDIA_TYPE ConvertMediumTypeToAPI(DISC_MEDIA_TYPE mask, const InterfaceVersion& caller) {
  // Must come before the lookup, whose DVD_ANY row holds the current group whatever the caller's
  // version.
  if (mask == DVD_ANY) return AnyDvdOf(caller);
  const auto* row = std::ranges::find(kMedia, mask, &MediumRow::internal);
  return row != std::end(kMedia) ? row->api : MediumMaskToAPIBits(mask);
}

DISC_MEDIA_TYPE ConvertMediumTypeFromAPI(VORX_MEDIA_TYPE mask, const InterfaceVersion& caller) {
  mask = InCurrentTerms(mask, caller);
  const auto* row = std::ranges::find(kMedia, mask, &MediumRow::api);
  return row != std::end(kMedia) ? row->internal : MediumMaskFromAPIBits(mask);
}

}  // namespace vorx
