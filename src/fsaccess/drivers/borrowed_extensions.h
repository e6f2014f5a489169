#pragma once

#include <algorithm>
#include <vector>

#include "vorx/file_system.h"

namespace vorx {

// The extensions of several entries or volumes, each type from the first that offers it. They stay
// their sources', which must outlive this list.
template <typename Source, typename Extension>
class BorrowedExtensions {
 public:
  void AddFrom(Source& source) {
    for (int32_t i = 0; i < source.GetExtensionCount(); ++i) {
      Extension* const extension = source.GetExtension(i);
      if (extension && !FindLoan(extension->GetType())) loans_.push_back({extension, &source});
    }
  }

  int32_t GetCount() const { return static_cast<int32_t>(loans_.size()); }
  Extension* Get(int32_t index) const {
    return index >= 0 && index < GetCount() ? loans_[index].extension : nullptr;
  }
  // Asks the source anew, because some types are made for each caller.
  Extension* Find(VorxFSExtensionsType type) const {
    const Loan* const loan = FindLoan(type);
    return loan ? loan->source->FindExtension(type) : nullptr;
  }

 private:
  struct Loan {
    Extension* extension;
    Source* source;
  };

  const Loan* FindLoan(VorxFSExtensionsType type) const {
    const auto found =
        std::ranges::find(loans_, type, [](const Loan& loan) { return loan.extension->GetType(); });
    return found != loans_.end() ? &*found : nullptr;
  }

  std::vector<Loan> loans_;
};

}  // namespace vorx
