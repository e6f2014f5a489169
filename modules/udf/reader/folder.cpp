#include "modules/udf/reader/folder.h"

#include "foundation/udf/descriptor_tag.h"

namespace vorx::udf {

std::optional<std::vector<FileIdentifier>> ParseFolder(ByteView contents) {
  using namespace file_identifier;
  std::vector<FileIdentifier> identifiers;
  for (ByteView rest = contents; !rest.empty();) {
    const size_t use_length = rest.Le16(kUseLength);
    const size_t name_length = rest.U8(kNameLength);
    const ByteView record = rest.Sub(0, Size(use_length, name_length));
    rest = rest.Sub(record.size());
    if (TagId(ReadUdfTag(record).identifier) != TagId::FileIdentifier ||
        !IsIntactUdfDescriptor(record) || !record.Contains(kUse + use_length, name_length)) {
      return std::nullopt;
    }
    const uint8_t characteristics = record.U8(kCharacteristics);
    if (characteristics & (kParent | kDeleted)) continue;

    std::optional<std::u16string> name = DecodeText(record.Sub(kUse + use_length, name_length));
    if (!name) return std::nullopt;
    identifiers.push_back({std::move(*name), characteristics,
                           ReadAllocation(record.Sub(kEntry), AllocationForm::Long).start});
  }
  return identifiers;
}

}  // namespace vorx::udf
