// Views of the caller's records that hide where each keeps its texts. The records stay the
// caller's.
#pragma once

#include <optional>
#include <string>

#include "vorx/burn.h"

namespace vorx {

// Callers of all versions put the kind first and the data right behind it.
class DataExchangeAdapter {
 public:
  explicit DataExchangeAdapter(const VORX_DATA_EXCHANGE& record) : record_(&record) {}

  int32_t GetKind() const { return record_->kind; }
  // For the kinds that are files.
  std::u16string GetFileName() const;
  const auto& GetData() const { return record_->data; }

 private:
  const VORX_DATA_EXCHANGE* record_;
};

class VideoCDItemAdapter {
 public:
  explicit VideoCDItemAdapter(const VORX_VIDEO_ITEM& record) : record_(&record) {}

  const VORX_VIDEO_ITEM& record() const { return *record_; }
  // The long name where there is one.
  std::u16string GetFileName() const;

 private:
  const VORX_VIDEO_ITEM* record_;
};

class VideoCDLayoutAdapter {
 public:
  explicit VideoCDLayoutAdapter(const VORX_WRITE_VIDEO_CD& record) : record_(&record) {}

  const VORX_WRITE_VIDEO_CD& record() const { return *record_; }
  // The long name only when the stored one is empty.
  std::u16string GetWorkFolder() const;
  // None beyond the last.
  std::optional<VideoCDItemAdapter> GetItem(uint32_t index) const;

 private:
  const VORX_WRITE_VIDEO_CD* record_;
};

}  // namespace vorx
