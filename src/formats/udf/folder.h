// Reads the contents of a folder (ECMA-167 4/14.4).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/udf/fields.h"

namespace vorx::udf {

struct FileIdentifier {
  std::u16string name;
  uint8_t characteristics = 0;
  Address entry;
};

// The identifiers but those of the parent and of deleted files. Nothing when one is damaged, and
// when the parent's is missing (ECMA-167 4/8.6).
std::optional<std::vector<FileIdentifier>> ParseFolder(ByteView contents);

}  // namespace vorx::udf
