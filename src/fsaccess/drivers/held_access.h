#pragma once

#include "vorx/block_access.h"
#include "vorx/helpers.h"

namespace vorx {

// A block access that is either lent, and then outlives this object, or handed over to it.
class HeldAccess {
 public:
  HeldAccess(IVorxFileSystemBlockAccess& lent) : access_(&lent) {}
  HeldAccess(VorxPtr<IVorxFileSystemBlockAccess> owned)
      : access_(owned.get()), owned_(std::move(owned)) {}

  // Null when a null access was handed over.
  IVorxFileSystemBlockAccess* get() const { return access_; }
  bool HasTrack(int32_t index) const {
    return access_ != nullptr && index >= 0 && index < access_->GetTrackCount();
  }

 private:
  IVorxFileSystemBlockAccess* access_;
  VorxPtr<IVorxFileSystemBlockAccess> owned_;
};

}  // namespace vorx
