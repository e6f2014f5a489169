#include "compilation/tracks/record_entries.h"

#include <bit>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "compilation/items/portable_rock_ridge_info.h"
#include "compilation/tracks/import_info.h"
#include "contracts/file_system/time_records.h"
#include "foundation/paths/dir_entry.h"
#include "platform/code_page.h"
#include "support/text/text.h"
#include "vorx/helpers.h"

namespace vorx {
namespace {

// A record has each text in three forms; the first one that is set counts.
std::u16string ChooseText(const char16_t* wide, std::span<const char> field, const char* pointer) {
  if (wide != nullptr) return wide;
  if (field[0] == '\0') return AnsiPtrToWString(pointer);
  return ConvertToWide(UpToTerminator(std::string_view(field.data(), field.size())));
}

std::u16string SourcePathOf(const ISO_ITEM_RECORD& record) {
  return ChooseText(record.sourcePathWide, record.sourcePath, record.sourcePathLong);
}

// The source path of a record, read from the record whenever it is asked for: the records outlive
// every compilation that is made from them, so their paths need no copy for each file.
class CCInterfaceIsoHandle : public VorxImplements<CVorxIsoHandle> {
 public:
  // Null for content that is not a file.
  explicit CCInterfaceIsoHandle(const ISO_ITEM_RECORD* record) : record_(record) {}

  CVorxIsoHandle* Clone() override { return new CCInterfaceIsoHandle(record_); }

  int32_t GetFileName(VORX_WCHAR* buffer, int32_t capacity) override {
    if (record_ == nullptr) return 0;
    const std::u16string path = SourcePathOf(*record_);
    if (buffer != nullptr && capacity > 0) CopyText({buffer, static_cast<size_t>(capacity)}, path);
    return static_cast<int32_t>(path.size());
  }

 private:
  const ISO_ITEM_RECORD* const record_;
};

// Views one record. It looks at the source file once, however much it is asked.
class CCInterfaceIsoEntry : public CVorxIsoEntry, public RecordEntryTime {
 public:
  CCInterfaceIsoEntry(ISO_ITEM_RECORD& record, uint32_t track_flags)
      : record_(record), track_flags_(track_flags) {}

  // It lives in its iterator.
  void* Destroy(uint32_t) override { return nullptr; }

  CVorxIsoIterator* CreateIterator() override {
    if (!record_.isDirectory) return nullptr;
    return MakeRecordIterator(record_.firstChild, track_flags_).release();
  }

  const VORX_WCHAR* GetName() override { return Name().c_str(); }

  uint64_t GetSize() override {
    if (record_.isDirectory) return VORX_ISO_FOLDER_SIZE;
    if (record_.isImported) return record_.importedSize;
    return Source().IsDirectory() ? 0 : Source().size;
  }

  CVorxIsoHandle* CreateHandle() override {
    return new CCInterfaceIsoHandle(record_.isImported ? nullptr : &record_);
  }

  uint32_t GetImportedStartBlock() override {
    return record_.isImported ? record_.importedStartBlock : 0;
  }

  VORX_BOOL IsImported() override { return record_.isImported; }

  VORX_BOOL GetEntryTime(VORX_CALENDAR_TIME* time) override {
    if (time == nullptr) return false;
    *time = record_.isImported ? record_.timeStamp : ToCalendarTime(Time());
    return true;
  }

  CPortableTime GetTime() override {
    return record_.isImported ? FromCalendarTime(record_.timeStamp) : Time();
  }

  void* QueryByName(const char* class_name) override {
    if (class_name == nullptr) return nullptr;
    return std::string_view(class_name) == kClassName ? static_cast<RecordEntryTime*>(this)
                                                      : nullptr;
  }

  CImportInfo* GetImportInfo() override {
    if (!extensions_) extensions_ = ReadExtensions();
    return extensions_->get();
  }

  const VORX_WCHAR* GetWideName() override { return record_.nameWide; }

 private:
  // A record's name does not change while the engine reads the tree.
  const std::u16string& Name() {
    if (!name_) name_ = ChooseText(record_.nameWide, record_.name, record_.longName);
    return *name_;
  }

  const std::u16string& SourcePath() {
    if (source_path_.empty()) source_path_ = SourcePathOf(record_);
    return source_path_;
  }

  // Empty when there is no such file.
  const FileInfoRecord& Source() {
    if (!source_) {
      source_.emplace();
      if (!SourcePath().empty()) QueryFileInfo(SourcePath(), &*source_);
    }
    return *source_;
  }

  CPortableTime Time() {
    // Most records are left zero, and asking the calendar is not cheap.
    if (record_.timeStamp.year != 0) {
      const CPortableTime given = FromCalendarTime(record_.timeStamp);
      if (given.GetTime64() >= 0) return given;
    }
    return record_.isDirectory ? CPortableTime::Now() : Source().last_write_time;
  }

  VorxPtr<CImportInfo> ReadExtensions() {
    if (record_.isImported) {
      return record_.importInfo ? ImportInfo::CopyOf(*record_.importInfo) : nullptr;
    }
    if (!(track_flags_ & VORX_ISO_ROCK_RIDGE) || !Source().found) return nullptr;
    auto info = MakeVorxPtr<ImportInfo>();
    info->AddExtension(MakeVorxPtr<CPortableRockRidgeInfo>(Source(), Name()));
    return info;
  }

  ISO_ITEM_RECORD& record_;
  const uint32_t track_flags_;
  std::optional<std::u16string> name_;
  std::u16string source_path_;
  std::optional<FileInfoRecord> source_;
  std::optional<VorxPtr<CImportInfo>> extensions_;
};

class CCInterfaceIsoIterator : public VorxImplements<CVorxIsoIterator> {
 public:
  CCInterfaceIsoIterator(ISO_ITEM_RECORD* first, uint32_t track_flags)
      : current_(first), track_flags_(track_flags) {}

  CVorxIsoEntry* GetCurrent() override {
    return current_ ? &entry_.emplace(*current_, track_flags_) : nullptr;
  }

  void* Next() override {
    if (current_ == nullptr) return nullptr;
    // Brent's method: a chain that leads back into itself meets one of these ever rarer marks.
    if (std::has_single_bit(++steps_)) mark_ = current_;
    current_ = current_->nextSibling;
    if (current_ == mark_) throw std::invalid_argument("An item is linked as its own sibling");
    return current_;
  }

 private:
  ISO_ITEM_RECORD* current_;
  const ISO_ITEM_RECORD* mark_ = nullptr;
  uint64_t steps_ = 0;
  const uint32_t track_flags_;
  std::optional<CCInterfaceIsoEntry> entry_;
};

}  // namespace

VorxPtr<CVorxIsoIterator> MakeRecordIterator(ISO_ITEM_RECORD* first, uint32_t track_flags) {
  return MakeVorxPtr<CCInterfaceIsoIterator>(first, track_flags);
}

}  // namespace vorx
