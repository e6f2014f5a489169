// What a drive can do, whatever is in it.
#pragma once

#include "modules/mmc/protocol/queries.h"

namespace vorx::mmc {

struct Abilities {
  Inquiry identity;
  InterfaceKind bus = InterfaceKind::Unknown;
  DISC_MEDIA_TYPE readable = DISC_MEDIA_TYPE::NONE;
  DISC_MEDIA_TYPE writable = DISC_MEDIA_TYPE::NONE;
  DISC_MEDIA_TYPE test_writable = DISC_MEDIA_TYPE::NONE;
  bool underrun_protection = false;
  CdMastering cd_at_once;  // all false unless the drive writes CDs at once
  bool can_eject = false;
  bool can_load = false;
};

// Fails only when the drive does not answer INQUIRY; what else it does not tell, it cannot do.
Abilities ReadAbilities(Device& device);

}  // namespace vorx::mmc
