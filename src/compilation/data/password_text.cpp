#include "compilation/data/password_text.h"

namespace vorx {

void PasswordText::SetText(std::u16string_view text) {
  Wipe();
  // Reserved at once, so that growing leaves no copy behind.
  text_.reserve(text.size());
  text_.assign(text.begin(), text.end());
}

void PasswordText::Wipe() {
  // Through a volatile pointer, which the compiler may not drop as a store nobody reads.
  volatile char16_t* character = text_.data();
  for (size_t i = 0; i < text_.size(); ++i) character[i] = u'\0';
  text_.clear();
  text_.shrink_to_fit();
}

}  // namespace vorx
