#include "support/errors/error_list.h"

#include <algorithm>
#include <list>

namespace vorx {
namespace {

// The lists are owned here, not by their threads: a caller's thread ends without telling us, and
// the library may be unloaded before it does.
struct ThreadLists {
  std::mutex mutex;
  std::list<CVorxErrorList> lists;
};

// Made when the library is loaded, not at first use: only then does it outlast the exit handlers
// and static objects from which an application may still call us.
ThreadLists all_threads;

thread_local CVorxErrorList* my_list = nullptr;

}  // namespace

ErrorPosition CVorxErrorList::Add(const CVorxError& entry) {
  CErrorClone snapshot(entry);  // runs the entry's own code, so before the lock is taken
  const std::lock_guard lock(mutex_);
  slots_.push_back({++last_given_, std::move(snapshot)});
  return last_given_;
}

void CVorxErrorList::Append(std::vector<CErrorClone> entries) {
  const std::lock_guard lock(mutex_);
  for (CErrorClone& entry : entries) slots_.push_back({++last_given_, std::move(entry)});
}

ErrorPosition CVorxErrorList::GetLast() const {
  const std::lock_guard lock(mutex_);
  return slots_.empty() ? kNoErrorPosition : slots_.back().position;
}

ErrorPosition CVorxErrorList::GetNext(ErrorPosition position) const {
  const std::lock_guard lock(mutex_);
  const Iterator next = FirstAfter(position);
  return next == slots_.end() ? kNoErrorPosition : next->position;
}

ErrorPosition CVorxErrorList::GetPrevious(ErrorPosition position) const {
  const std::lock_guard lock(mutex_);
  const Iterator slot = std::ranges::lower_bound(slots_, position, {}, &Slot::position);
  return slot == slots_.begin() ? kNoErrorPosition : std::prev(slot)->position;
}

std::optional<CErrorClone> CVorxErrorList::GetAt(ErrorPosition position) const {
  const std::lock_guard lock(mutex_);
  const Iterator slot = std::ranges::lower_bound(slots_, position, {}, &Slot::position);
  if (slot == slots_.end() || slot->position != position) return std::nullopt;
  return slot->entry;
}

std::vector<CErrorClone> CVorxErrorList::GetEntries(ErrorPosition after) const {
  return GetNewEntries(after);
}

std::vector<CErrorClone> CVorxErrorList::GetNewEntries(ErrorPosition& seen) const {
  const std::lock_guard lock(mutex_);
  std::vector<CErrorClone> entries;
  for (Iterator slot = FirstAfter(seen); slot != slots_.end(); ++slot) {
    entries.push_back(slot->entry);
    seen = slot->position;
  }
  return entries;
}

void CVorxErrorList::RemoveAfter(ErrorPosition position) {
  const std::lock_guard lock(mutex_);
  slots_.erase(FirstAfter(position), slots_.end());
  if (slots_.empty()) slots_ = std::vector<Slot>();  // its thread may be gone: keep no storage
}

CVorxErrorList::Iterator CVorxErrorList::FirstAfter(ErrorPosition position) const {
  return std::ranges::upper_bound(slots_, position, {}, &Slot::position);
}

CVorxErrorList& ERRMyList() {
  if (!my_list) {
    const std::lock_guard lock(all_threads.mutex);
    my_list = &all_threads.lists.emplace_back();
  }
  return *my_list;
}

ErrorPosition ERRAdd(const CVorxError& entry) { return ERRMyList().Add(entry); }

std::vector<CErrorClone> ERRGetAllErrors() { return ERRMyList().GetEntries(); }

void ERRClearErrors() { ERRMyList().RemoveAll(); }

void ERRClearErrorsComplete() {
  const std::lock_guard lock(all_threads.mutex);
  for (CVorxErrorList& list : all_threads.lists) list.RemoveAll();
}

std::vector<CErrorClone> ERRReleaseMyList() {
  if (!my_list) return {};
  std::vector<CErrorClone> entries = my_list->GetEntries();
  const std::lock_guard lock(all_threads.mutex);
  all_threads.lists.remove_if([](const CVorxErrorList& list) { return &list == my_list; });
  my_list = nullptr;
  return entries;
}

std::u16string GetLatestErrorDescription(bool detail) {
  const CVorxErrorList& list = ERRMyList();
  for (ErrorPosition at = list.GetLast(); at != kNoErrorPosition; at = list.GetPrevious(at)) {
    const std::optional<CErrorClone> entry = list.GetAt(at);
    std::u16string text = entry ? GetErrorDescription(*entry, detail) : std::u16string();
    if (!text.empty()) return text;
  }
  return {};
}

}  // namespace vorx
