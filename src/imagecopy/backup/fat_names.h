// The short names of a backup made file by file: 8.3, upper case, numbered where they clash.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace vorx::fat_names {

inline constexpr uint32_t kFirstNumber = 1;
inline constexpr uint32_t kLastNumber = 9999999;

// At most 8 characters before the last '.' and 3 after it, upper case, and '_' for what FAT
// forbids in a short name.
std::u16string Restrict(std::u16string_view name);
// "~n" at the end of the part before the last '.', which is cut to keep it at 8 characters.
std::u16string Number(std::u16string_view name, uint32_t n);

// The names of one folder, as they are written: in the system's code page, with '_' for what it
// cannot hold. They are unique in that form, and so never clash once converted.
class UniqueNames {
 public:
  explicit UniqueNames(CodePage code_page = CodePage::Ansi) : code_page_(code_page) {}

  // Numbers the restricted name, and again the numbered one, until it is free. After the last
  // number the name stays as it is, taken or not.
  std::string MakeUnique(std::u16string_view name);

 private:
  const CodePage code_page_;
  std::set<std::string> taken_;
};

}  // namespace vorx::fat_names
