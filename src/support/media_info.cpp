/*
 * Answers questions about a set of media kinds from two constant tables, one of single kinds and
 * one of families. Each query walks a table in order and tests every row against the caller's
 * mask, so row order decides both which kind is preferred and how names are listed. Bits outside
 * ALL match no row and are ignored.
 */
#include "support/media_info.h"

#include <algorithm>
#include <bit>
#include <string_view>

namespace vorx {
namespace {

using enum DISC_MEDIA_TYPE;

// `type` must be a single bit, and every bit of ALL needs its row: GetYellowAndRedMarkerPos()
// relies on finding at least one.
struct Medium {
  DISC_MEDIA_TYPE type;
  std::u16string_view name;
  // In 2048-byte blocks, so 359,849 is 736,970,752 bytes.
  uint32_t blocks;
};

// In the order in which GetActualMediumType() prefers them.
// clang-format off
constexpr Medium kMedia[] = {
    {CDR,         u"CD-R",           359'849},  // 80 minutes
    {CDRW,        u"CD-RW",          359'849},
    {CDROM,       u"CD-ROM",         359'849},
    {DVD_M_R,     u"DVD-R",        2'298'496},
    {DVD_M_RW,    u"DVD-RW",       2'298'496},
    {DVD_P_R,     u"DVD+R",        2'295'104},
    {DVD_P_RW,    u"DVD+RW",       2'295'104},
    {DVD_RAM,     u"DVD-RAM",      2'236'704},
    {DVD_P_R9,    u"DVD+R DL",     4'173'824},
    {DVD_M_R9,    u"DVD-R DL",     4'171'712},
    {DVD_M_RW9,   u"DVD-RW DL",    4'171'712},
    {DVD_ROM,     u"DVD-ROM",      4'173'824},
    {BD_R,        u"BD-R",        12'219'392},
    {BD_RE,       u"BD-RE",       12'219'392},
    {BD_R_DL,     u"BD-R DL",     24'438'784},
    {BD_RE_DL,    u"BD-RE DL",    24'438'784},
    {BD_R_TL,     u"BD-R TL",     48'878'592},
    {BD_RE_TL,    u"BD-RE TL",    48'878'592},
    {BD_R_QL,     u"BD-R QL",     62'500'864},
    {BD_RE_QL,    u"BD-RE QL",    62'500'864},
    {BD_ROM,      u"BD-ROM",      24'438'784},
    {HD_DVD_R,    u"HD DVD-R",     7'324'208},  // 15 GB
    {HD_DVD_RW,   u"HD DVD-RW",    7'324'208},
    {HD_DVD_RAM,  u"HD DVD-RAM",   9'765'616},  // 20 GB
    {HD_DVD_R_DL, u"HD DVD-R DL", 14'648'432},  // 30 GB
    {HD_DVD_ROM,  u"HD DVD-ROM",  14'648'432},
};
// clang-format on

struct Family {
  // A mask that includes the family's read-only kind, so that a set of just CDROM still counts as
  // CD.
  DISC_MEDIA_TYPE members;
  std::u16string_view name;
};

constexpr Family kFamilies[] = {
    {CD_FAMILY, u"CD"}, {DVD_FAMILY, u"DVD"}, {BD_ANY, u"BD"}, {HD_DVD_ANY, u"HD DVD"}};

void AddName(std::u16string& names, std::u16string_view name) {
  if (!names.empty()) names += u", ";
  names += name;
}

}  // namespace

DISC_MEDIA_TYPE GetActualMediumType(DISC_MEDIA_TYPE types) {
  for (const Medium& medium : kMedia) {
    // The first row that matches wins: DVD_ROM | DVD_P_R gives DVD_P_R, whose row comes earlier.
    if (HasAny(types, medium.type)) return medium.type;
  }
  return NONE;
}

DISC_MEDIA_TYPE GetCompilationMediumType(DISC_MEDIA_TYPE types) {
  DISC_MEDIA_TYPE suited = NONE;
  for (const Family& family : kFamilies) {
    // The mask takes the read-only kind out again: CDROM alone gives CDR | CDRW.
    if (HasAny(types, family.members)) suited |= family.members & RECORDABLE;
  }
  return suited;
}

std::optional<uint32_t> GetNum2kBlocksOfMedium(DISC_MEDIA_TYPE types) {
  const std::optional<CapacityMarkers> markers = GetYellowAndRedMarkerPos(types);
  return markers ? std::optional(markers->red) : std::nullopt;
}

std::optional<CapacityMarkers> GetYellowAndRedMarkerPos(DISC_MEDIA_TYPE types) {
  // Past this check some row must match, so the starting values below are always replaced and
  // never reach the caller.
  if (!HasAny(types, ALL)) return std::nullopt;
  CapacityMarkers markers{.yellow = UINT32_MAX, .red = 0};
  for (const Medium& medium : kMedia) {
    if (!HasAny(types, medium.type)) continue;
    // CDR | DVD_P_R ends with yellow at 359,849 and red at 2,295,104. For a single kind both are
    // equal.
    markers.yellow = std::min(markers.yellow, medium.blocks);
    markers.red = std::max(markers.red, medium.blocks);
  }
  return markers;
}

std::u16string GetMediaTypeNames(DISC_MEDIA_TYPE types) {
  std::u16string names;
  for (const Medium& medium : kMedia) {
    if (HasAny(types, medium.type)) AddName(names, medium.name);
  }
  return names;
}

std::u16string GetTypeNameOfMedium(DISC_MEDIA_TYPE types) {
  // Masking with ALL keeps an unknown bit from making one kind look like several. An empty set has
  // no single bit and falls through to an empty string.
  if (std::has_single_bit(ToNumber(types & ALL))) return GetMediaTypeNames(types);
  std::u16string names;
  for (const Family& family : kFamilies) {
    if (HasAny(types, family.members)) AddName(names, family.name);
  }
  return names;
}

SupportedWriteModes GetSupWriteMode(DISC_MEDIA_TYPE types) {
  using enum SupportedWriteModes;
  if (!HasAny(types, ALL)) return None;
  // One kind outside the CD family is enough to drop Mode2, since the answer must hold for every
  // member: CDR gives it, CDR | DVD_P_R does not.
  const bool only_cds = HasAll(CD_FAMILY, types & ALL);
  return Mode1 | DiscAtOnce | TrackAtOnce | (only_cds ? Mode2 : None);
}

}  // namespace vorx
