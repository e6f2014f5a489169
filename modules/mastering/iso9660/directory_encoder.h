#pragma once

#include <memory>
#include <vector>

#include "modules/mastering/iso9660/hierarchy.h"

namespace vorx::iso9660 {

struct EncodedDirectory {
  std::vector<uint8_t> records;       // whole sectors
  std::vector<uint8_t> continuation;  // for the blocks directly behind them
};

// The sizes of the result do not depend on where anything lies, so a first call measures a
// directory and a second one, when all is placed, writes it.
EncodedDirectory EncodeDirectory(const Directory& directory, const Hierarchy& hierarchy);

// Has the plan encode a measured and placed directory when the image reaches it.
void PutDirectory(mastering::ImagePlan& plan, const Directory& directory,
                  std::shared_ptr<const Hierarchy> hierarchy);

// The record of a directory, without identifier and system use.
DirectoryRecord DescribeDirectory(const Directory& directory);

}  // namespace vorx::iso9660
