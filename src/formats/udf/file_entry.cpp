/*
 * Turns a block into a view of one file entry. Parse settles the layout from the tag and the place
 * of the descriptors, and rejects lengths that leave the block; the accessors then read through
 * that stored layout without checking again. The view owns no bytes.
 */
#include "formats/udf/file_entry.h"

#include <algorithm>

#include "formats/udf/descriptor_tag.h"

namespace vorx::udf {

std::optional<FileEntryView> FileEntryView::Parse(ByteView block) {
  const TagId tag{ReadUdfTag(block).identifier};
  if (tag != TagId::FileEntry && tag != TagId::ExtendedFileEntry) return std::nullopt;
  if (!IsIntactUdfDescriptor(block)) return std::nullopt;

  const auto& layout = tag == TagId::FileEntry ? file_entry::kPlain : file_entry::kExtended;
  // Summed in 64 bits, so that a huge attributes length cannot wrap round and pass the check
  // below.
  const uint64_t descriptors_at =
      layout.attributes + uint64_t{block.Le32(layout.attributes_length)};
  const uint32_t descriptors_length = block.Le32(layout.descriptors_length);
  if (!block.Contains(descriptors_at, descriptors_length)) return std::nullopt;

  FileEntryView entry;
  entry.bytes_ = block.Sub(0, descriptors_at + descriptors_length);
  entry.layout_ = &layout;
  entry.descriptors_at_ = static_cast<size_t>(descriptors_at);
  if (entry.form() > AllocationForm::Embedded) return std::nullopt;
  if (entry.form() == AllocationForm::Embedded && entry.size() > descriptors_length) {
    return std::nullopt;
  }
  return entry;
}

size_t FileEntryView::stored_size() const {
  // The CRC may cover more bytes than the descriptors end at, so the larger extent counts.
  return std::max(bytes_.size(), kUdfTagSize + bytes_.Le16(kTagCrcLength));
}

FileEntryView FileEntryView::MovedTo(ByteView copy) const {
  FileEntryView moved = *this;
  moved.bytes_ = copy.Sub(0, bytes_.size());
  return moved;
}

uint32_t FileEntryView::location() const { return ReadUdfTag(bytes_).location; }

std::optional<CPortableTime> FileEntryView::Time(size_t field) const {
  // A layout offset of 0 means that this kind of entry lacks the time.
  return field == 0 ? std::nullopt : ReadTimestamp(bytes_.Sub(field));
}

}  // namespace vorx::udf
