// The packs of CD-TEXT are the standard's, laid out once in formats.
#pragma once

#include "formats/cd/cd_text.h"

namespace vorx {

using cd::CdTextPack;

}  // namespace vorx
