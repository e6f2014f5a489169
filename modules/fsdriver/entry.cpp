/*
 * Implements the parts of Entry that need its tree: listing children, opening files and gathering
 * extensions. A walk through a folder keeps no iterator; each step asks the tree for the first
 * child whose order is above that of the entry in hand. Extensions are collected once, before the
 * base class answers any question about them.
 */
#include "modules/fsdriver/entry.h"

#include <chrono>
#include <utility>

#include "modules/fsdriver/file_handle.h"
#include "modules/fsdriver/write_extensions.h"
#include "vorx/helpers.h"

namespace vorx::fsdriver {

FSResult ToFSTime(const std::optional<CPortableTime>& time, VorxFSTime* record) {
  using namespace std::chrono;
  if (!time || !record) return FSResult::NotSupported;
  const sys_seconds moment{seconds{time->GetTime64()}};
  // Rounds down, not toward zero, so that times before 1970 work: -1 second gives the midnight of
  // 31 December 1969 and a clock of 23:59:59.
  const sys_days midnight = floor<days>(moment);
  const year_month_day date{midnight};
  const hh_mm_ss clock{moment - midnight};
  *record = {.second = static_cast<int32_t>(clock.seconds().count()),
             .minute = static_cast<int32_t>(clock.minutes().count()),
             .hour = static_cast<int32_t>(clock.hours().count()),
             .day = static_cast<int32_t>(unsigned{date.day()}),
             .month = static_cast<int32_t>(unsigned{date.month()}),
             .year = int{date.year()}};
  return FSResult::Ok;
}

int32_t Entry::GetExtensionCount() {
  LoadExtensions();
  return CExtensionCollector::GetExtensionCount();
}

IVorxFileSystemExtension* Entry::GetExtension(int32_t index) {
  LoadExtensions();
  return CExtensionCollector::GetExtension(index);
}

IVorxFileSystemExtension* Entry::FindExtension(VorxFSExtensionsType type) {
  LoadExtensions();
  return CExtensionCollector::FindExtension(type);
}

FSResult Entry::GetFirstChild(IVorxFileSystemEntry** child) {
  return child ? HandOutChild(0, child) : FSResult::NotSupported;
}

// Takes over the caller's entry and releases it whatever the result, so `*child` ends up as the
// next entry or null. The entry must be one of this driver's, since the cast is unchecked. It is
// released only after the search, so its node is still held while the folder is listed.
FSResult Entry::GetNextChild(IVorxFileSystemEntry** child) {
  if (!child || !*child) return FSResult::NotSupported;
  const VorxPtr<Entry> in_hand(static_cast<Entry*>(*child));
  return HandOutChild(in_hand->order_, child);
}

FSResult Entry::EndChildren(IVorxFileSystemEntry** child) {
  if (!child) return FSResult::NotSupported;
  const VorxPtr<IVorxFileSystemEntry> in_hand(std::exchange(*child, nullptr));
  return FSResult::Ok;
}

FSResult Entry::OpenFile(IVorxFileSystemFileHandle** handle) {
  if (!handle) return FSResult::NotSupported;
  *handle = nullptr;
  if (node().is_folder) return FSResult::OutOfRange;
  auto file = MakeVorxPtr<FileHandle>(tree_, node_);
  // The handle is given out only once its extents are known; on failure `file` frees it and
  // `*handle` stays null.
  const FSResult result = file->Load();
  if (result == FSResult::Ok) *handle = file.release();
  return result;
}

void Entry::LoadExtensions() {
  if (std::exchange(has_extensions_, true)) return;
  EntryExtensions extensions;
  tree_->file_system().AddEntryExtensions(node(), &extensions);
  if (tree_->file_system().GetWriter()) AddWriteExtensions(tree_, node_, &extensions);
  for (auto& extension : extensions) AddExtension(std::move(extension));
}

FSResult Entry::HandOutChild(uint64_t after, IVorxFileSystemEntry** child) {
  NodeRef next;
  const FSResult result = tree_->NextChild(node_, after, &next);
  *child = next ? new Entry(tree_, std::move(next)) : nullptr;
  return result;
}

}  // namespace vorx::fsdriver
