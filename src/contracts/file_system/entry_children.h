#pragma once

#include "vorx/file_system.h"

namespace vorx {

// Lists a folder of a file-system driver, and ends the listing however the loop is left:
//
//   EntryChildren children(folder);
//   for (; children.Get(); children.Next()) Use(*children.Get());
//   if (children.GetResult() != FSResult::Ok) ...
class EntryChildren {
 public:
  explicit EntryChildren(IVorxFileSystemEntry& folder)
      : folder_(folder), result_(folder.GetFirstChild(&child_)) {}
  ~EntryChildren() {
    if (child_) folder_.EndChildren(&child_);
  }
  EntryChildren(const EntryChildren&) = delete;
  EntryChildren& operator=(const EntryChildren&) = delete;

  // Valid until Next(). Null at the end and after a failure.
  IVorxFileSystemEntry* Get() const { return result_ == FSResult::Ok ? child_ : nullptr; }
  void Next() { result_ = folder_.GetNextChild(&child_); }
  FSResult GetResult() const { return result_; }

 private:
  IVorxFileSystemEntry& folder_;
  IVorxFileSystemEntry* child_ = nullptr;
  FSResult result_;
};

}  // namespace vorx
