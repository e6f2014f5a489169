#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorx {

enum class ModuleKind { Forbidden = 0, Mandatory = 1, Optional = 2, Obsolete = 3 };

struct ModuleRule {
  std::u16string_view name;  // compared exactly
  ModuleKind kind;
};

// Checks the module files that were found against a table. Use: CheckModule() for each file, then
// ReportMissingMandatory(). For one thread.
class CModulePresenceChecker {
 public:
  // The table must outlive the checker. Messages are shown in a box that waits for the user.
  CModulePresenceChecker(std::span<const ModuleRule> table, bool show_messages);
  virtual ~CModulePresenceChecker() = default;

  // Notes that the module is present. True when it may stay: mandatory, optional or obsolete.
  bool CheckModule(std::u16string_view name);
  // True when a mandatory module was not noted.
  bool ReportMissingMandatory();
  bool IsForbidden(std::u16string_view name) const;

 protected:
  virtual void ShowMessage(const std::u16string& text);

 private:
  const std::span<const ModuleRule> table_;
  std::vector<bool> seen_;
  const bool show_messages_;
};

}  // namespace vorx
