#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorx {

// What the content view knows of a data compilation besides its items.
class ContentVolume {
 public:
  virtual std::u16string GetIsoVolumeName() = 0;
  virtual std::u16string GetJolietVolumeName() = 0;
  virtual std::u16string GetUDFVolumeName() = 0;
  virtual void SetIsoVolumeName(std::u16string_view name) = 0;
  virtual void SetJolietVolumeName(std::u16string_view name) = 0;
  virtual void SetUDFVolumeName(std::u16string_view name) = 0;
  // Takes the revision in the numbering of the public interface and makes the UDF mode manual.
  virtual void SetInterfaceUDFRevision(uint32_t number) = 0;

 protected:
  ~ContentVolume() = default;
};

}  // namespace vorx
