/*
 * Walks the file identifiers that lie back to back in a folder's contents and collects the live
 * ones. One damaged record fails the whole folder, since the start of the next is derived from its
 * lengths.
 */
#include "formats/udf/folder.h"

#include "formats/udf/descriptor_tag.h"

namespace vorx::udf {

std::optional<std::vector<FileIdentifier>> ParseFolder(ByteView contents) {
  using namespace file_identifier;
  std::vector<FileIdentifier> identifiers;
  bool has_parent = false;
  for (ByteView rest = contents; !rest.empty();) {
    const size_t use_length = rest.Le16(kUseLength);
    const size_t name_length = rest.U8(kNameLength);
    const ByteView record = rest.Sub(0, Size(use_length, name_length));
    rest = rest.Sub(record.size());
    // A record clipped by the end of the contents is caught here, as its name no longer fits.
    if (TagId(ReadUdfTag(record).identifier) != TagId::FileIdentifier ||
        !IsIntactUdfDescriptor(record) || !record.Contains(kUse + use_length, name_length)) {
      return std::nullopt;
    }
    const uint8_t characteristics = record.U8(kCharacteristics);
    // Equal only when the parent bit is set and the deleted bit clear, so a deleted parent does
    // not count.
    has_parent |= (characteristics & (kParent | kDeleted)) == kParent;
    if (characteristics & (kParent | kDeleted)) continue;

    std::optional<std::u16string> name = DecodeText(record.Sub(kUse + use_length, name_length));
    if (!name) return std::nullopt;
    identifiers.push_back({std::move(*name), characteristics,
                           ReadAllocation(record.Sub(kEntry), AllocationForm::Long).start});
  }
  // Every folder names its parent, so contents without it are not those of a folder.
  if (!has_parent) return std::nullopt;
  return identifiers;
}

}  // namespace vorx::udf
