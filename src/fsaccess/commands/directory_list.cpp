#include "fsaccess/commands/directory_list.h"

#include <algorithm>

#include "foundation/paths/path_syntax.h"
#include "fsaccess/drivers/entry_walk.h"
#include "support/text/text.h"
#include "vorx/helpers.h"

namespace vorx {

CVorxFileSystemDirList::CVorxFileSystemDirList(const CVorxFileSystemDirList& other) {
  for (const auto& entry : other.entries_) entries_.emplace_back(entry->Clone());
}

CVorxFileSystemDirList& CVorxFileSystemDirList::operator=(CVorxFileSystemDirList other) {
  entries_.swap(other.entries_);
  return *this;
}

IVorxFileSystemEntry* CVorxFileSystemDirList::GetCurrent() const {
  return entries_.empty() ? nullptr : entries_.back().get();
}

IVorxFileSystemEntry* CVorxFileSystemDirList::GetCurrentUnlessRoot() const {
  return entries_.size() > 1 ? GetCurrent() : nullptr;
}

IVorxFileSystemEntry* CVorxFileSystemDirList::Push(VorxPtr<IVorxFileSystemEntry> entry) {
  return entry ? entries_.emplace_back(std::move(entry)).get() : nullptr;
}

IVorxFileSystemEntry* CVorxFileSystemDirList::Pop() {
  if (GetCurrentUnlessRoot() == nullptr) return nullptr;
  entries_.pop_back();
  return GetCurrent();
}

bool CVorxFileSystemDirList::Follow(std::u16string_view path) {
  if (entries_.empty() || path.empty() || IsPathSeparator(path.back())) return false;
  return std::ranges::all_of(GetPathComponents(path),
                             [this](const std::u16string& component) { return Step(component); });
}

bool CVorxFileSystemDirList::Step(std::u16string_view component) {
  if (!GetCurrent()->IsDirectory()) return false;
  if (component.empty() || component == u".") return true;
  if (component == u"..") return Pop() != nullptr;
  return Push(FindChildByName(*GetCurrent(), component, NameCase::Ignored)) != nullptr;
}

bool CVorxFileSystemDirList::LiesOnPathOf(const CVorxFileSystemDirList& other) const {
  const auto same_name = [](const auto& a, const auto& b) {
    return TextOrEmpty(a->GetName()) == TextOrEmpty(b->GetName());
  };
  return std::ranges::mismatch(entries_, other.entries_, same_name).in1 == entries_.end();
}

}  // namespace vorx
