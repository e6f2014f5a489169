// The library's own track, over a caller's ISO_ITEM_RECORDs.
#pragma once

#include <string>

#include "contracts/compilation/data_compilation.h"
#include "vorx/helpers.h"
#include "vorx/iso_track.h"

namespace vorx {

struct BootInfoValues {
  uint32_t emulation = 0;
  uint32_t platform = 0;
  std::u16string id_text;
  std::u16string image_path;
  uint16_t sector_count = 0;
  uint16_t load_segment = 0;
};

class CCInterfaceIsoTrack : public VorxImplements<CVorxIsoTrack> {
 public:
  // The records stay the caller's. `name` may be null.
  CCInterfaceIsoTrack(ISO_ITEM_RECORD* root, const char16_t* name, uint32_t flags);
  explicit CCInterfaceIsoTrack(const ISO_TRACK_DESCRIPTION& description);

  // The track behind a caller's handle. Null for null, for a track of the caller's own making and
  // for the older layouts, which have no room for what is set through this.
  static CCInterfaceIsoTrack* FromHandle(CVorxIsoTrack* handle);

  void SetBootInfo(BootInfoValues values);
  void SetUDFRevision(uint32_t revision) { udf_revision_ = revision; }
  void SetUDFPartitionType(uint32_t type) { udf_partition_type_ = type; }

  CVorxIsoIterator* CreateIterator() override;
  CVorxIsoIterator* CreateSecondIterator() override;
  const VORX_WCHAR* GetName() override { return name_.c_str(); }
  void* QueryByName(const char* class_name) override;
  uint32_t GetUDFRevision() override { return udf_revision_; }
  uint32_t GetUDFPartitionType() override { return udf_partition_type_; }
  VORX_BOOL UsesJoliet() override { return HasFlag(VORX_ISO_JOLIET); }
  VORX_BOOL UsesMode2() override { return HasFlag(VORX_ISO_MODE2); }
  VORX_BOOL UsesRockRidge() override { return HasFlag(VORX_ISO_ROCK_RIDGE); }
  VORX_BOOL UsesIso9660() override { return HasFlag(VORX_ISO_ISO9660); }
  VORX_BOOL UsesUDF() override { return HasFlag(VORX_ISO_UDF); }
  uint32_t GetFlags() override { return flags_; }
  VORX_BOOL HasSecondTree() override { return has_second_tree_; }
  CBootInfo* GetBootInfo() override { return boot_info_.get(); }
  const char* GetVolumeTexts(const char** system, const char** volume_set, const char** publisher,
                             const char** preparer, const char** application,
                             const char** copyright_file, const char** abstract_file,
                             const char** bibliographic_file) override;

 private:
  bool HasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }

  uint32_t flags_;
  std::u16string name_;
  ISO_ITEM_RECORD* root_;
  ISO_ITEM_RECORD* second_root_ = nullptr;
  bool has_second_tree_ = false;
  uint32_t udf_revision_ = VORX_UDF_REVISION_AUTOMATIC;
  uint32_t udf_partition_type_ = VORX_UDF_PARTITION_AUTOMATIC;
  VorxPtr<CBootInfo> boot_info_;
  VolumeTexts<std::string> texts_;
};

}  // namespace vorx
