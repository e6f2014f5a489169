#include "core/module_presence_checker.h"

#include <algorithm>

#include "platform/diagnostics.h"

namespace vorx {

CModulePresenceChecker::CModulePresenceChecker(std::span<const ModuleRule> table,
                                               bool show_messages)
    : table_(table), seen_(table.size()), show_messages_(show_messages) {}

bool CModulePresenceChecker::CheckModule(std::u16string_view name) {
  const std::u16string module = u"the " + std::u16string(name) + u" module";
  for (size_t row = 0; row < table_.size(); ++row) {
    if (table_[row].name != name) continue;
    seen_[row] = true;
    switch (table_[row].kind) {
      case ModuleKind::Obsolete:
        ShowMessage(u"Warning: " + module + u" is obsolete and can be deleted\n");
        return true;
      case ModuleKind::Forbidden: ShowMessage(u"Error: " + module + u" is forbidden\n"); break;
      case ModuleKind::Mandatory:
      case ModuleKind::Optional: return true;
    }
  }
  return false;
}

bool CModulePresenceChecker::ReportMissingMandatory() {
  std::u16string missing;
  for (size_t row = 0; row < table_.size(); ++row) {
    if (table_[row].kind != ModuleKind::Mandatory || seen_[row]) continue;
    missing.append(table_[row].name).append(u"\n");
  }
  if (missing.empty()) return false;
  ShowMessage(u"The following mandatory modules are missing:\n" + missing);
  return true;
}

bool CModulePresenceChecker::IsForbidden(std::u16string_view name) const {
  return std::ranges::any_of(table_, [name](const ModuleRule& rule) {
    return rule.name == name && rule.kind == ModuleKind::Forbidden;
  });
}

void CModulePresenceChecker::ShowMessage(const std::u16string& text) {
  if (show_messages_) platform::ShowMessageBox(text);
}

}  // namespace vorx
