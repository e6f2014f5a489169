#pragma once

#include <string>

#include "foundation/bytes/byte_view.h"

namespace vorx {

// The digest of RFC 1321 as 32 lower-case hexadecimal digits. For naming things, not for security.
std::string Md5Text(ByteView bytes);

}  // namespace vorx
