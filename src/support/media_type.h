// The engine's medium mask. Callers of the C interface use other bits, which the core converts.
#pragma once

#include <cstdint>

#include "platform/flags.h"

namespace vorx {

// One bit for each kind of medium; a value with several bits is a set of kinds.
enum class DISC_MEDIA_TYPE : uint32_t {
  NONE = 0,

  CDR = 0x00001000,
  CDRW = 0x00002000,
  CDROM = 0x00004000,
  CD = CDR | CDRW,

  DVD_M_RW = 0x00000002,
  DVD_M_R = 0x00000004,
  DVD_P_RW = 0x00000008,
  DVD_P_R = 0x00000010,
  DVD_ROM = 0x00000020,
  DVD_RAM = 0x00000040,
  DVD_M_RW9 = 0x00000800,
  DVD_M_R9 = 0x00008000,
  DVD_P_R9 = 0x00040000,
  DVD_M = DVD_M_R | DVD_M_RW,
  DVD_P = DVD_P_R | DVD_P_RW,
  DVD_DL = DVD_M_R9 | DVD_M_RW9 | DVD_P_R9,
  DVD_ANY = DVD_M | DVD_P | DVD_RAM | DVD_DL,  // every recordable DVD: DVD_ROM is not in it

  BD_ROM = 0x00100000,
  BD_R = 0x00200000,
  BD_RE = 0x00400000,
  BD_R_DL = 0x00800000,
  BD_RE_DL = 0x01000000,
  BD_R_TL = 0x40000000,
  BD_RE_TL = 0x80000000,
  BD_R_QL = 0x00010000,
  BD_RE_QL = 0x00020000,
  BD_ANY_R = BD_R | BD_R_DL | BD_R_TL | BD_R_QL,
  BD_ANY_RE = BD_RE | BD_RE_DL | BD_RE_TL | BD_RE_QL,
  BD = BD_ANY_R | BD_ANY_RE,
  BD_ANY = BD | BD_ROM,

  HD_DVD_ROM = 0x02000000,
  HD_DVD_R = 0x04000000,
  HD_DVD_RW = 0x08000000,
  HD_DVD_RAM = 0x10000000,
  HD_DVD_R_DL = 0x20000000,
  HD_DVD_ANY_R = HD_DVD_R | HD_DVD_R_DL,
  HD_DVD = HD_DVD_ANY_R | HD_DVD_RW | HD_DVD_RAM,
  HD_DVD_ANY = HD_DVD | HD_DVD_ROM,

  // Groups that only the engine uses.
  CD_FAMILY = CD | CDROM,
  DVD_FAMILY = DVD_ANY | DVD_ROM,
  READ_ONLY = CDROM | DVD_ROM | BD_ROM | HD_DVD_ROM,
  REWRITABLE =
      CDRW | DVD_M_RW | DVD_M_RW9 | DVD_P_RW | DVD_RAM | BD_ANY_RE | HD_DVD_RW | HD_DVD_RAM,
  RECORDABLE = CD | DVD_ANY | BD | HD_DVD,
  ALL = RECORDABLE | READ_ONLY,
};
VORX_FLAG_OPERATORS(DISC_MEDIA_TYPE);

}  // namespace vorx
