// What the tracks and entries of a caller have, by the interface version it was built against.
#pragma once

#include "core/versions/interface_version.h"

namespace vorx {

enum class TrackLayout { Of5039, Of55915, Current };

class TrackAbilities {
 public:
  explicit TrackAbilities(InterfaceVersion caller = ExpectedVersion()) : caller_(caller) {}

  // Of the track and of every entry below it.
  TrackLayout layout() const {
    if (caller_.Fold() < 5500) return TrackLayout::Of5039;
    return caller_ < InterfaceVersion(5, 5, 9, 15) ? TrackLayout::Of55915 : TrackLayout::Current;
  }

  bool HasFlagWord() const { return caller_.Fold() >= 5512; }
  bool NamesMediumType() const { return caller_.Fold() >= 5543; }
  bool HasItemValues() const { return caller_.Fold() >= 5544; }
  bool HasSecondTree() const { return caller_ >= InterfaceVersion(5, 5, 9, 0); }
  bool HasVolumeTexts() const { return caller_ > InterfaceVersion(5, 5, 9, 25); }
  // Older callers knew UDF only as DVD-Video has it: revision 1.02 on a physical partition.
  bool KnowsOtherUdfSettings() const { return caller_ >= InterfaceVersion(6, 0, 0, 13); }
  bool KnowsOtherUdfModes() const { return caller_ > InterfaceVersion(6, 0, 0, 13); }
  bool HasDesiredUdfSettings() const { return caller_ >= InterfaceVersion(6, 6, 0, 13); }

 private:
  InterfaceVersion caller_;
};

}  // namespace vorx
