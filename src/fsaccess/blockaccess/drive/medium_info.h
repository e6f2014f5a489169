// The extensions that tell what kind of disc a drive holds.
#pragma once

#include "contracts/drive/drive_driver.h"
#include "contracts/file_system/extension_collector.h"
#include "vorx/block_access_extensions.h"

namespace vorx {

class CVorxBAExtMediumInfo final : public ExtensionImpl<IVorxBAExtMediumInfo> {
 public:
  explicit CVorxBAExtMediumInfo(CDRDriver& driver) : driver_(driver) {}

  void GetMediumFeatures(IVorxMediumSetReceiver<VorxMediumFeatureSpecifier>* receiver) override;
  VorxMediumTypeSpecifier GetMediumType() override;
  void ExpandMediumType(VorxMediumTypeSpecifier type,
                        IVorxMediumSetReceiver<VorxMediumTypeSpecifier>* receiver) override;

 private:
  CDRDriver& driver_;
};

class CVorxBAExtMediumInfo2 final : public ExtensionImpl<IVorxBAExtMediumInfo2> {
 public:
  explicit CVorxBAExtMediumInfo2(CDRDriver& driver) : driver_(driver) {}

  uint32_t GetMediumAttribute() override { return driver_.GetProperty(DriveProperty::LayerCount); }
  bool IsMediumType(VorxMediumTypeSpecifier type) override;

 private:
  CDRDriver& driver_;
};

class CVorxBAExtLayer0Information final : public ExtensionImpl<IVorxBAExtLayer0Info> {
 public:
  explicit CVorxBAExtLayer0Information(CDRDriver& driver) : driver_(driver) {}

  FSResult GetLayer0Size(uint64_t* blocks) override;

 private:
  CDRDriver& driver_;
};

}  // namespace vorx
