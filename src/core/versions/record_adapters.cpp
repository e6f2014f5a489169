/*
 * Picks, for each record, between the text stored in the record and the one behind a pointer, and
 * returns it as wide text.
 */
#include "core/versions/record_adapters.h"

#include "platform/code_page.h"
#include "support/text/text.h"

namespace vorx {

std::u16string DataExchangeAdapter::GetFileName() const {
  const auto& data = record_->data;
  if (data.file_name[0] == '\0') return AnsiPtrToWString(data.long_file_name.name);
  return ConvertToWide(FieldText(data.file_name));
}

std::u16string VideoCDItemAdapter::GetFileName() const {
  // Here the pointer alone decides: a long name that is set but empty still wins over the stored
  // one.
  if (record_->long_file_name != nullptr) return ConvertToWide(record_->long_file_name);
  return ConvertToWide(FieldText(record_->file_name));
}

std::u16string VideoCDLayoutAdapter::GetWorkFolder() const {
  if (record_->work_folder[0] == '\0') return AnsiPtrToWString(record_->long_work_folder);
  return ConvertToWide(FieldText(record_->work_folder));
}

std::optional<VideoCDItemAdapter> VideoCDLayoutAdapter::GetItem(uint32_t index) const {
  // Comes before the item pointer is used, so a layout without items never reads it.
  if (index >= record_->item_count) return std::nullopt;
  return VideoCDItemAdapter(*(record_->items + index));
}

}  // namespace vorx
