// Reads a file entry or an extended file entry (ECMA-167 4/14.9, 4/14.17).
#pragma once

#include <optional>

#include "formats/udf/fields.h"

namespace vorx::udf {

// A view: the bytes must outlive it.
class FileEntryView {
 public:
  // Nothing unless `block` holds an intact entry whose parts lie inside it.
  static std::optional<FileEntryView> Parse(ByteView block);

  // How many bytes of its block the entry takes, with all that its CRC covers.
  size_t stored_size() const;
  // The same entry in a copy of those bytes.
  FileEntryView MovedTo(ByteView copy) const;

  uint32_t location() const;
  FileType type() const { return FileType(bytes_.U8(file_entry::kFileType)); }
  uint16_t strategy() const { return bytes_.Le16(file_entry::kStrategy); }
  uint64_t size() const { return bytes_.Le64(file_entry::kSize); }
  uint16_t flags() const { return bytes_.Le16(file_entry::kFlags); }
  AllocationForm form() const { return AllocationForm(flags() & file_entry::kFormMask); }

  // The allocation descriptors, or in the embedded form the data, which is at least size() long.
  ByteView descriptors() const { return bytes_.Sub(descriptors_at_); }
  size_t descriptors_offset() const { return descriptors_at_; }

  std::optional<CPortableTime> modified() const { return Time(layout_->modified); }
  std::optional<CPortableTime> accessed() const { return Time(layout_->accessed); }
  std::optional<CPortableTime> created() const { return Time(layout_->created); }

 private:
  FileEntryView() = default;

  std::optional<CPortableTime> Time(size_t field) const;

  ByteView bytes_;
  const file_entry::Layout* layout_ = nullptr;
  size_t descriptors_at_ = 0;
};

}  // namespace vorx::udf
