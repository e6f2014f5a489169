// The media that the driver knows, by MMC profile.
#pragma once

#include "formats/mmc/codes.h"
#include "support/media_type.h"

namespace vorx::mmc {

// Media that are recorded alike.
enum class Recording {
  None,       // pressed, or of a kind that this driver only reads
  Cd,         // track-at-once, by the write parameters page
  DvdMinus,   // in packets or at once, by the write parameters page
  DvdPlusR,   // sequential, without parameters
  BdR,        // likewise, and it may be formatted for pseudo-overwrite
  Overwrite,  // anywhere, once formatted
};

struct MediumKind {
  Profile profile = Profile::None;
  DISC_MEDIA_TYPE type = DISC_MEDIA_TYPE::NONE;  // for Blu-ray, that of one layer
  Recording recording = Recording::None;

  bool is_cd() const { return HasAny(type, DISC_MEDIA_TYPE::CD_FAMILY); }
  bool is_dvd() const { return HasAny(type, DISC_MEDIA_TYPE::DVD_FAMILY); }
  bool is_bd() const { return HasAny(type, DISC_MEDIA_TYPE::BD_ANY); }
  bool is_rewritable() const { return HasAny(type, DISC_MEDIA_TYPE::REWRITABLE); }
  // The other media ignore the page, so on them a test write would be a real one.
  bool has_write_parameters() const {
    return recording == Recording::Cd || recording == Recording::DvdMinus;
  }
  // The blocks that are recorded together.
  int32_t unit() const { return is_cd() ? 1 : is_bd() ? 32 : 16; }
};

// Of type NONE for a profile that is not known.
MediumKind KindOf(Profile profile);

// The type of a Blu-ray kind with that many layers; other types as they are.
DISC_MEDIA_TYPE WithLayers(DISC_MEDIA_TYPE type, int layers);

}  // namespace vorx::mmc
