// Names in the form in which the file-system generators read them.
#pragma once

#include <string>
#include <string_view>

#include "contracts/compilation/file_item.h"
#include "platform/code_page.h"

namespace vorx {

// A name in the system's code page.
class CIsoFileSystemNameBuffer : public CFileSystemNameBuffer {
 public:
  explicit CIsoFileSystemNameBuffer(std::u16string_view name = {}) : name_(ConvertToNarrow(name)) {}

  const void* GetBuffer() const override { return name_.c_str(); }
  uint32_t GetLength() const override { return static_cast<uint32_t>(name_.size()); }
  bool IsUnicode() const override { return false; }

 private:
  std::string name_;
};

// A name in UTF-16, most significant byte first.
class CJolietFileSystemNameBuffer : public CFileSystemNameBuffer {
 public:
  explicit CJolietFileSystemNameBuffer(std::u16string_view name = {}) { SetText(name); }

  const void* GetBuffer() const override { return swapped_.c_str(); }
  uint32_t GetLength() const override {
    return static_cast<uint32_t>(swapped_.size() * sizeof(char16_t));
  }
  bool IsUnicode() const override { return true; }

  void SetText(std::u16string_view text);
  std::u16string GetText() const;

 private:
  std::u16string swapped_;
};

}  // namespace vorx
