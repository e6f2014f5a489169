#include "foundation/paths/entry_names.h"

#include <atomic>

#include "foundation/paths/path_syntax.h"
#include "platform/file.h"
#include "platform/system_info.h"
#include "platform/text_case.h"
#include "support/settings.h"

namespace vorx {
namespace {

bool CanOpen(const std::u16string& path, bool is_folder) {
  if (is_folder) return platform::FolderReader(path).error() == platform::kSuccess;
  return platform::File().Open(path) == platform::kSuccess;
}

bool IsLongNameUsable(std::u16string_view directory, const platform::FolderEntry& entry) {
  if (IsMultiByteOrSpecialLanguageSystem()) {
    return CanOpen(JoinPath(directory, entry.name), entry.facts.is_folder());
  }
  return entry.name.find_first_of(u"*\\?:") == entry.name.npos;
}

bool FoldsCapitals(EnumerationFlags flags, const platform::FileFacts& facts) {
  if (!HasAny(flags, EnumerationFlags::FoldCapitals)) return false;
  if (!facts.creation_time) return true;
  return HasAny(flags, EnumerationFlags::FoldAllCapitals) && !IsMultiByteOrSpecialLanguageSystem();
}

class BrowserOption {
 public:
  constexpr explicit BrowserOption(std::u16string_view key) : key_(key) {}

  bool Get(bool force) {
    if (force || !is_read_) {
      value_ = GetSettingInt(u"Browser", key_, 1) != 0;
      is_read_ = true;
    }
    return value_;
  }

 private:
  std::u16string_view key_;
  std::atomic<bool> value_ = true;
  std::atomic<bool> is_read_ = false;
};

constinit BrowserOption dos_names(u"ShowDosNamesLikeWindowsExplorer");
constinit BrowserOption upper_names(u"ShowPureUpperNamesInDownCases");

}  // namespace

void ApplyNameRules(std::u16string_view directory, EnumerationFlags flags,
                    platform::FolderEntry* entry) {
  std::u16string& name = entry->name;
  if (HasAny(flags, EnumerationFlags::ShortNameIfUnusable) && !entry->short_name.empty() &&
      !IsLongNameUsable(directory, *entry)) {
    name = entry->short_name;
  }
  if (FoldsCapitals(flags, entry->facts) && !name.empty() && name == ToUpper(name)) {
    name = ToUpper(name[0]) + ToLower(name.substr(1));
  }
}

bool GetShowDosNamesLikeWindowsExplorer(bool force) { return dos_names.Get(force); }
bool GetShowPureUpperNamesInDownCases(bool force) { return upper_names.Get(force); }

std::unique_ptr<CDirEntry> FindWithBrowserOptions(std::u16string_view path) {
  EnumerationFlags flags = EnumerationFlags::ShortNameIfUnusable;
  if (GetShowDosNamesLikeWindowsExplorer()) flags |= EnumerationFlags::FoldCapitals;
  if (GetShowPureUpperNamesInDownCases()) flags |= EnumerationFlags::FoldAllCapitals;
  return FindPathEntry(path, {.flags = flags});
}

}  // namespace vorx
