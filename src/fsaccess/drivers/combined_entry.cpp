/*
 * Presents one entry of the preferred volume while taking its name, size, times and extensions
 * from whichever matching entry suits best. The constructor asks FileDescriptions once for those
 * matches, and the getters then choose among sources_ without further lookups. Listing goes
 * through the main entry: each child it yields is wrapped by HandOut() and must come back through
 * TakeBack(), which unwraps it before the main entry advances or ends the listing.
 */
#include "fsaccess/drivers/combined_entry.h"
#include "vorx/helpers.h"

#include <algorithm>
#include <utility>

namespace vorx {
namespace {

using Properties = IVorxFSVolumeExtProperties;

// A volume that does not tell its accuracy is asked first, then the most accurate one.
std::optional<int32_t> OrderOfAsking(const FileDescription& source) {
  // No value sorts before every number, and the minus sign puts high accuracy first: accuracies 1,
  // none and 3 give -1, nothing and -3, so they are asked as none, 3, 1.
  if (!source.properties) return std::nullopt;
  return -static_cast<int32_t>(source.properties->date_accuracy & Properties::kAccuracyMask);
}

bool Records(const FileDescription& source, uint32_t offset_bit) {
  return source.properties && (source.properties->date_accuracy & offset_bit);
}

}  // namespace

// `main` must not be null. main_ is declared before sources_, so it is already set when it is read
// here.
CCombinedFileEntry::CCombinedFileEntry(VorxPtr<IVorxFileSystemEntry> main,
                                       const FileDescriptions& files)
    : main_(std::move(main)), files_(files), sources_(files.Of(*main_)) {}

// The clone looks up its own sources_, because the last of them points to the main entry of the
// object that holds it.
IVorxFileSystemEntry* CCombinedFileEntry::Clone() {
  VorxPtr<IVorxFileSystemEntry> main(main_->Clone());
  return main ? new CCombinedFileEntry(std::move(main), files_) : nullptr;
}

FSResult CCombinedFileEntry::GetFirstChild(IVorxFileSystemEntry** child) {
  if (child == nullptr) return FSResult::NotSupported;
  IVorxFileSystemEntry* main_child = nullptr;
  const FSResult result = main_->GetFirstChild(&main_child);
  *child = HandOut(main_child);
  return result;
}

FSResult CCombinedFileEntry::GetNextChild(IVorxFileSystemEntry** child) {
  IVorxFileSystemEntry* main_child = TakeBack(child);
  if (main_child == nullptr) return FSResult::OutOfRange;
  // The old wrapper is gone by now, so the driver gets its own entry back to advance, and the next
  // child gets a new wrapper.
  const FSResult result = main_->GetNextChild(&main_child);
  *child = HandOut(main_child);
  return result;
}

FSResult CCombinedFileEntry::EndChildren(IVorxFileSystemEntry** child) {
  IVorxFileSystemEntry* main_child = TakeBack(child);
  return main_child ? main_->EndChildren(&main_child) : FSResult::OutOfRange;
}

IVorxFileSystemEntry& CCombinedFileEntry::BestBy(uint32_t VolumeProperties::*property) const {
  const auto merit = [&](const FileDescription& source) {
    return source.properties ? std::optional(*source.properties.*property) : std::nullopt;
  };
  // sources_ holds at least the entry itself, so there is always a maximum. Of equals the first
  // wins, which favours the other volumes, since the main entry stands last.
  return *std::ranges::max_element(sources_, {}, merit)->entry;
}

// The first answer counts, but its two offsets come from volumes that record them.
FSResult CCombinedFileEntry::GetTime(TimeQuery query, VorxFSTime* time) const {
  // A sorted copy, because the order of sources_ settles ties in BestBy().
  std::vector<FileDescription> sources = sources_;
  std::ranges::stable_sort(sources, {}, OrderOfAsking);

  std::optional<VorxFSTime> best;
  std::optional<int32_t> zone;
  std::optional<int32_t> daylight;
  for (const FileDescription& source : sources) {
    VorxFSTime answer{};
    if ((source.entry->*query)(&answer) != FSResult::Ok) continue;
    if (!best) best = answer;
    // Offsets may come from a later source than the time: if the first answers 12:00 without
    // recording a zone and the second records zone 2, the result is 12:00 with zone 2.
    if (Records(source, Properties::kHasZoneHours)) zone = answer.zone_hours;
    if (Records(source, Properties::kHasDaylightHours)) daylight = answer.daylight_hours;
    if (zone && daylight) break;
  }
  if (!best || time == nullptr) return FSResult::NotSupported;
  *time = *best;
  time->zone_hours = zone.value_or(best->zone_hours);
  time->daylight_hours = daylight.value_or(best->daylight_hours);
  return FSResult::Ok;
}

const CCombinedFileEntry::Extensions& CCombinedFileEntry::extensions() {
  if (!extensions_) {
    extensions_.emplace();
    for (const FileDescription& source : sources_) extensions_->AddFrom(*source.entry);
  }
  return *extensions_;
}

IVorxFileSystemEntry* CCombinedFileEntry::HandOut(IVorxFileSystemEntry* main_child) {
  if (main_child == nullptr) return nullptr;
  // The list only remembers the pointer; the caller holds the child until TakeBack() destroys it.
  return handed_out_.emplace_back(
      new CCombinedFileEntry(VorxPtr<IVorxFileSystemEntry>(main_child), files_));
}

IVorxFileSystemEntry* CCombinedFileEntry::TakeBack(IVorxFileSystemEntry** child) {
  // Membership is checked before the cast, which is valid only for wrappers made by HandOut(). A
  // null *child is never in the list and so is refused too.
  if (child == nullptr || std::erase(handed_out_, *child) == 0) return nullptr;
  const VorxPtr<CCombinedFileEntry> wrapper(
      static_cast<CCombinedFileEntry*>(std::exchange(*child, nullptr)));
  // Released before the wrapper dies at the end of this scope, or the main child would be
  // destroyed with it.
  return wrapper->main_.release();
}

}  // namespace vorx
