// A data track over a tree of folder entries that the program keeps itself. The engine sees each
// new entry as an ISO_ITEM_RECORD only while it copies that entry, so the tree costs no more than
// its names and links, and a file's path is made from the tree whenever the engine asks for it.
#pragma once

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "example_support.h"
#include "vorx/helpers.h"
#include "vorx/iso_track.h"

namespace example {

struct FolderNode {
  using Char = std::filesystem::path::value_type;
  using Name = std::basic_string_view<Char>;

  const FolderNode* parent = nullptr;  // null for the folder that is burned
  const FolderNode* first_child = nullptr;
  const FolderNode* next_sibling = nullptr;
  Name name;  // the whole path, for the folder that is burned
  // A record that stays for the whole burn: one of an earlier session, with all below it, or one
  // whose path is no text and is therefore handed over as bytes. Its siblings are not linked.
  ISO_ITEM_RECORD* record = nullptr;
  std::time_t folder_time = 0;  // of a folder's last change
  bool is_folder = false;

  bool IsImported() const { return record && record->isImported; }
  // Appends the path in the system's form, as `folder / name` of std::filesystem makes it.
  void AppendPath(std::filesystem::path::string_type& path) const {
    if (parent) parent->AppendPath(path);
    AppendTo(path);
  }
  // Appends the name to its folder's path, with a separator unless that path ends in one.
  void AppendTo(std::filesystem::path::string_type& folder_path) const {
    if (parent && !folder_path.empty() &&
        folder_path.back() != std::filesystem::path::preferred_separator &&
        folder_path.back() != '/')
      folder_path += std::filesystem::path::preferred_separator;
    folder_path += name;
  }
};

inline bool IsAscii(FolderNode::Char c) {
  return static_cast<std::make_unsigned_t<FolderNode::Char>>(c) < 0x80;
}

// Whether the path converts to text; most do without trying.
inline bool IsText(const std::filesystem::path& path) {
  return std::ranges::all_of(path.native(), IsAscii) || ToTextIfValid(path);
}

// What a record points to; it must live as long as the record.
struct RecordTexts {
  Text wide;
  std::string bytes;
};

inline VORX_CALENDAR_TIME ToLocalTime(std::time_t time) {
  const std::tm* t = std::localtime(&time);
  if (!t) return {};
  return {t->tm_sec,  t->tm_min,  t->tm_hour, t->tm_mday, t->tm_mon,
          t->tm_year, t->tm_wday, t->tm_yday, t->tm_isdst};
}

// Fills a zeroed record for a new file or folder, whose path is `source` in the system's form.
inline void DescribeEntry(ISO_ITEM_RECORD& item, const std::filesystem::path::string_type& source,
                          bool is_folder, std::time_t folder_time, RecordTexts& texts) {
  constexpr auto kSeparator = std::filesystem::path::preferred_separator;
  const auto narrow = [](FolderNode::Char c) { return static_cast<char>(c); };
  // The record's own fields cost no memory, but only ASCII is safe in every code page.
  if (source.size() < sizeof item.sourcePath && std::ranges::all_of(source, IsAscii)) {
    std::ranges::transform(source, item.sourcePath, narrow);
    std::transform(source.begin() + static_cast<ptrdiff_t>(source.rfind(kSeparator) + 1),
                   source.end(), item.name, narrow);
  } else if (std::optional<Text> wide = ToTextIfValid(source)) {
    texts.wide = std::move(*wide);
    item.sourcePathWide = texts.wide.c_str();
    item.nameWide = &texts.wide[texts.wide.rfind(kSeparator) + 1];
  } else {
    // A name that is no text in the system's encoding goes as it is, which the engine keeps.
    texts.bytes = std::filesystem::path(source).string();
    item.sourcePathLong = texts.bytes.c_str();
    item.longName = &texts.bytes[texts.bytes.rfind(kSeparator) + 1];
  }
  item.isDirectory = is_folder;
  // A file takes its source's time by itself.
  if (is_folder) item.timeStamp = ToLocalTime(folder_time);
}

namespace folder_track {

using Track = Owned<CVorxIsoTrack, VorxFreeIsoTrack>;

// Where a new file's content comes from: its path, made from the tree, which does not change while
// the engine reads it, on whatever thread.
class NodeHandle final : public VorxImplements<CVorxIsoHandle> {
 public:
  explicit NodeHandle(const FolderNode& node) : node_(node) {}

  CVorxIsoHandle* Clone() override { return new NodeHandle(node_); }

  int32_t GetFileName(VORX_WCHAR* buffer, int32_t capacity) override {
    // The engine asks for it as it reads the file, so it is made without a std::filesystem::path,
    // where the conversion leaves the characters as they are.
    thread_local std::filesystem::path::string_type path;
    path.clear();
    node_.AppendPath(path);
    const auto is_unchanged = [](FolderNode::Char c) {
      return sizeof c == sizeof(VORX_WCHAR) || IsAscii(c);
    };
    if (std::ranges::all_of(path, is_unchanged)) return CopyOut(path, buffer, capacity);
    return CopyOut(ToText(std::filesystem::path(path)), buffer, capacity);
  }

 private:
  // Cut to `capacity` characters with the terminator; answers the whole length.
  template <typename Chars>
  static int32_t CopyOut(const Chars& path, VORX_WCHAR* buffer, int32_t capacity) {
    if (buffer && capacity > 0) {
      const size_t count = std::min(path.size(), static_cast<size_t>(capacity) - 1);
      std::transform(path.begin(), path.begin() + count, buffer,
                     [](auto c) { return static_cast<VORX_WCHAR>(c); });
      buffer[count] = 0;
    }
    return static_cast<int32_t>(path.size());
  }

  const FolderNode& node_;
};

// The engine's entry of one record, but a new folder's entries come from the tree, and a new
// file's content from its path there.
class NodeEntry final : public CVorxIsoEntry {
 public:
  NodeEntry(CVorxIsoEntry& record_entry, const FolderNode& node, uint32_t track_flags)
      : entry_(record_entry), node_(node), track_flags_(track_flags) {}

  // It lives in its iterator.
  void* Destroy(uint32_t) override { return nullptr; }
  CVorxIsoIterator* CreateIterator() override;
  CVorxIsoHandle* CreateHandle() override {
    return node_.record ? entry_.CreateHandle() : new NodeHandle(node_);
  }

  const VORX_WCHAR* GetName() override { return entry_.GetName(); }
  uint64_t GetSize() override { return entry_.GetSize(); }
  uint32_t GetImportedStartBlock() override { return entry_.GetImportedStartBlock(); }
  VORX_BOOL IsImported() override { return entry_.IsImported(); }
  VORX_BOOL GetEntryTime(VORX_CALENDAR_TIME* time) override { return entry_.GetEntryTime(time); }
  CImportInfo* GetImportInfo() override { return entry_.GetImportInfo(); }
  void GetItemValues(int32_t* file_order, int32_t* list_order) override {
    entry_.GetItemValues(file_order, list_order);
  }
  CVorxIsoIterator* CreateSecondIterator() override { return entry_.CreateSecondIterator(); }
  intptr_t GetItemTag() override { return entry_.GetItemTag(); }
  const VORX_WCHAR* GetWideName() override { return entry_.GetWideName(); }
  void* QueryByName(const char* class_name) override { return entry_.QueryByName(class_name); }
  uint32_t GetUDFRevision() override { return entry_.GetUDFRevision(); }
  uint32_t GetUDFPartitionType() override { return entry_.GetUDFPartitionType(); }
  uint32_t Reserved16() override { return entry_.Reserved16(); }
  uint32_t Reserved17() override { return entry_.Reserved17(); }
  uint32_t Reserved18() override { return entry_.Reserved18(); }
  uint32_t Reserved19() override { return entry_.Reserved19(); }
  uint32_t Reserved20() override { return entry_.Reserved20(); }

 private:
  CVorxIsoEntry& entry_;
  const FolderNode& node_;
  const uint32_t track_flags_;
};

// Over the entries of a folder of the tree. Each is described in one record, which the engine's
// own entry reads; the record is used again for the next.
class NodeIterator final : public VorxImplements<CVorxIsoIterator> {
 public:
  NodeIterator(const FolderNode& folder, uint32_t track_flags)
      : current_(folder.first_child), track_flags_(track_flags) {
    folder.AppendPath(folder_path_);
  }

  CVorxIsoEntry* GetCurrent() override {
    if (!current_) return nullptr;
    if (!entry_) Describe();
    return &*entry_;
  }

  void* Next() override {
    entry_.reset();
    records_.reset();
    own_track_.reset();
    if (current_) current_ = current_->next_sibling;
    return const_cast<FolderNode*>(current_);
  }

 private:
  void Describe() {
    if (current_->record) {
      own_track_.reset(VorxCreateIsoTrackEx(current_->record, nullptr, track_flags_));
      if (!own_track_) throw std::bad_alloc();
      records_.reset(own_track_->CreateIterator());
    } else {
      CVorxIsoTrack& track = ScratchTrack();
      const uint32_t size = scratch_->recordSize;
      std::memset(scratch_.get(), 0, sizeof *scratch_);
      scratch_->recordSize = size;
      path_ = folder_path_;
      current_->AppendTo(path_);
      DescribeEntry(*scratch_, path_, current_->is_folder, current_->folder_time, texts_);
      records_.reset(track.CreateIterator());
    }
    entry_.emplace(*records_->GetCurrent(), *current_, track_flags_);
  }

  // The track whose only record is the scratch record.
  CVorxIsoTrack& ScratchTrack() {
    if (!scratch_track_) {
      scratch_.reset(VorxCreateIsoItem());
      if (!scratch_) throw std::bad_alloc();
      scratch_track_.reset(VorxCreateIsoTrackEx(scratch_.get(), nullptr, track_flags_));
      if (!scratch_track_) throw std::bad_alloc();
    }
    return *scratch_track_;
  }

  const FolderNode* current_;
  std::filesystem::path::string_type folder_path_;  // as FolderNode::AppendPath() makes it
  std::filesystem::path::string_type path_;         // of the current entry
  const uint32_t track_flags_;
  Owned<ISO_ITEM_RECORD, VorxFreeIsoItem> scratch_;
  RecordTexts texts_;  // of the scratch record
  // In the order that lets each outlive what refers to it.
  Track scratch_track_;
  Track own_track_;  // over the current entry's own record
  VorxPtr<CVorxIsoIterator> records_;
  std::optional<NodeEntry> entry_;
};

inline CVorxIsoIterator* NodeEntry::CreateIterator() {
  if (node_.IsImported()) return entry_.CreateIterator();
  return node_.is_folder ? new NodeIterator(node_, track_flags_) : nullptr;
}

}  // namespace folder_track

// The engine's track of that label, flags and settings, whose root folder holds the tree's
// entries. The tree must outlive it.
class FolderTrack final : public VorxImplements<CVorxIsoTrack> {
 public:
  // `settings` is a track of the engine's without items, made with the flags of this one.
  FolderTrack(folder_track::Track settings, const FolderNode& root, uint32_t flags)
      : settings_(std::move(settings)), root_(root), flags_(flags) {}

  CVorxIsoIterator* CreateIterator() override {
    return new folder_track::NodeIterator(root_, flags_);
  }

  const VORX_WCHAR* GetName() override { return settings_->GetName(); }
  uint64_t GetSize() override { return settings_->GetSize(); }
  CVorxIsoHandle* CreateHandle() override { return settings_->CreateHandle(); }
  uint32_t GetImportedStartBlock() override { return settings_->GetImportedStartBlock(); }
  VORX_BOOL IsImported() override { return settings_->IsImported(); }
  VORX_BOOL GetEntryTime(VORX_CALENDAR_TIME* time) override {
    return settings_->GetEntryTime(time);
  }
  CImportInfo* GetImportInfo() override { return settings_->GetImportInfo(); }
  void GetItemValues(int32_t* file_order, int32_t* list_order) override {
    settings_->GetItemValues(file_order, list_order);
  }
  CVorxIsoIterator* CreateSecondIterator() override { return settings_->CreateSecondIterator(); }
  intptr_t GetItemTag() override { return settings_->GetItemTag(); }
  const VORX_WCHAR* GetWideName() override { return settings_->GetWideName(); }
  void* QueryByName(const char* class_name) override { return settings_->QueryByName(class_name); }
  uint32_t GetUDFRevision() override { return settings_->GetUDFRevision(); }
  uint32_t GetUDFPartitionType() override { return settings_->GetUDFPartitionType(); }
  uint32_t Reserved16() override { return settings_->Reserved16(); }
  uint32_t Reserved17() override { return settings_->Reserved17(); }
  uint32_t Reserved18() override { return settings_->Reserved18(); }
  uint32_t Reserved19() override { return settings_->Reserved19(); }
  uint32_t Reserved20() override { return settings_->Reserved20(); }
  VORX_BOOL UsesJoliet() override { return settings_->UsesJoliet(); }
  VORX_BOOL UsesMode2() override { return settings_->UsesMode2(); }
  VORX_BOOL UsesRockRidge() override { return settings_->UsesRockRidge(); }
  VORX_BOOL UsesIso9660() override { return settings_->UsesIso9660(); }
  VORX_BOOL UsesUDF() override { return settings_->UsesUDF(); }
  uint32_t GetFlags() override { return settings_->GetFlags(); }
  VORX_BOOL HasSecondTree() override { return settings_->HasSecondTree(); }
  CBootInfo* GetBootInfo() override { return settings_->GetBootInfo(); }
  const char* GetVolumeTexts(const char** system, const char** volume_set, const char** publisher,
                             const char** preparer, const char** application,
                             const char** copyright_file, const char** abstract_file,
                             const char** bibliographic_file) override {
    return settings_->GetVolumeTexts(system, volume_set, publisher, preparer, application,
                                     copyright_file, abstract_file, bibliographic_file);
  }

 private:
  const folder_track::Track settings_;
  const FolderNode& root_;
  const uint32_t flags_;
};

}  // namespace example
