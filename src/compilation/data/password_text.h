// A password that a compilation keeps for a generator module.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorx {

// Holds the text in memory only, and overwrites it when it is replaced or goes, so that no copy
// of it stays behind in freed memory. It is never written to a report, a log or a setting.
class PasswordText {
 public:
  PasswordText() = default;
  PasswordText(const PasswordText&) = delete;
  PasswordText& operator=(const PasswordText&) = delete;
  ~PasswordText() { Wipe(); }

  void SetText(std::u16string_view text);
  // Into the caller's string, which is the caller's to wipe.
  void CopyTo(std::u16string& text) const { text.assign(text_.begin(), text_.end()); }
  bool IsEmpty() const { return text_.empty(); }

 private:
  void Wipe();

  std::vector<char16_t> text_;
};

}  // namespace vorx
