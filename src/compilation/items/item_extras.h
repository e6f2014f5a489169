// For the implementation of CBaseIsoItemInfo only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "compilation/items/iso_item.h"
#include "compilation/items/pfile_factory.h"
#include "vorx/helpers.h"

namespace vorx {

struct CBaseIsoItemInfo::Extras {
  struct Releaser {
    void operator()(CReferenceCounter* object) const { object->Release(); }
  };

  std::u16string source_path;
  std::u16string source_name;
  VorxPtr<CVorxIsoHandle> second_content_handle;
  std::unique_ptr<ICodingPFileFactoryInterface, Releaser> factory;
  std::optional<uint64_t> coded_size;  // of what the factory delivers, once it has been asked
  ItemAnnotations annotations;
  // Carried from item to item for the file systems that know them, and kept for the caller.
  uint32_t mac_value = 0;
  uint32_t fs_value_a = 0;
  uint32_t fs_value_b = 0;
  int32_t state = 0;
};

}  // namespace vorx
