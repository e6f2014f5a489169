#pragma once

#include <memory>
#include <vector>

#include "modules/mastering/iso9660/hierarchy.h"

namespace vorx::iso9660 {

// In bytes. The sizes of a directory do not depend on where anything lies, so it is measured for
// the layout and written once all is placed.
struct MeasuredDirectory {
  size_t records = 0;
  size_t continuation = 0;
};

// `entries` are the directory's in their recorded order.
MeasuredDirectory MeasureDirectory(const Directory& directory, const HierarchyOptions& options,
                                   const std::vector<Entry>& entries);

// Has the plan encode a measured and placed directory when the image reaches it.
void PutDirectory(mastering::ImagePlan& plan, const Directory& directory,
                  std::shared_ptr<const Hierarchy> hierarchy);

// The record of a directory, without identifier and system use.
DirectoryRecord DescribeDirectory(const Directory& directory);

}  // namespace vorx::iso9660
