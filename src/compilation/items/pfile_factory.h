#pragma once

#include <memory>

#include "foundation/files/pfile.h"
#include "foundation/reference_counter.h"

namespace vorx {

class CBaseIsoItemInfo;

// Changes an item's content on its way to the disc.
class ICodingPFileFactoryInterface : public CReferenceCounter {
 public:
  // The file to read in place of `content`; null on failure.
  virtual std::unique_ptr<PFile> CreatePFile(std::unique_ptr<PFile> content,
                                             CBaseIsoItemInfo& item) = 0;
};

}  // namespace vorx
