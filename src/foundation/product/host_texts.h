// Texts that a host application hands to the other modules of its process through named shared
// memory. A published text stays until it is closed or replaced. Any thread may call these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorx {

// Only the first 10 characters are kept.
bool PublishAppLanguage(std::u16string_view language);
std::optional<std::u16string> ReadAppLanguage();
void CloseAppLanguage();

// Only the first 130 characters are kept.
bool SetProductLineName(std::u16string_view name);
std::optional<std::u16string> GetProductLineName();
void CloseProductLineName();

}  // namespace vorx
