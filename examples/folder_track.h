// A data track over a tree of folder entries that the program keeps itself. The engine sees each
// new entry as an ISO_ITEM_RECORD only while it copies that entry, so the tree costs no more than
// its names and links, and a file's path is made from the tree whenever the engine asks for it.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "example_support.h"
#include "vorx/helpers.h"
#include "vorx/iso_track.h"

namespace example {

struct FolderNode;

// Where a new file's content comes from: its path, made from the tree, which does not change while
// the engine reads it, on whatever thread. It is part of its node, so that a file costs no handle
// of its own: the engine's copies of it are the handle itself, and the tree outlives them all.
class NodeHandle final : public CVorxIsoHandle {
 public:
  explicit NodeHandle(const FolderNode& node) : node_(node) {}

  void* Destroy(uint32_t) override { return nullptr; }
  CVorxIsoHandle* Clone() override { return this; }
  int32_t GetFileName(VORX_WCHAR* buffer, int32_t capacity) override;

 private:
  template <typename Chars>
  static int32_t CopyOut(const Chars& path, VORX_WCHAR* buffer, int32_t capacity);

  const FolderNode& node_;
};

// On 64 bits a node costs 64 bytes besides its name, its handle included: the record and the
// folder's time share a place.
struct FolderNode {
  using Char = std::filesystem::path::value_type;
  using Name = std::basic_string_view<Char>;

  const FolderNode* parent = nullptr;  // null for the folder that is burned
  const FolderNode* first_child = nullptr;
  const FolderNode* next_sibling = nullptr;

  FolderNode() = default;
  FolderNode(const FolderNode&) = delete;

 private:
  mutable NodeHandle handle_{*this};
  const Char* name_start_ = nullptr;
  union {
    std::time_t folder_time_ = 0;
    ISO_ITEM_RECORD* record_;
  };
  uint32_t name_size_ = 0;
  bool has_record_ = false;

 public:
  bool is_folder = false;

  // The whole path, for the folder that is burned. It must outlive the node.
  Name name() const { return {name_start_, name_size_}; }
  void SetName(Name name) {
    name_start_ = name.data();
    name_size_ = static_cast<uint32_t>(name.size());
  }
  // A record that stays for the whole burn: one of an earlier session, with all below it, or one
  // whose path is no text and is therefore handed over as bytes. Its siblings are not linked.
  ISO_ITEM_RECORD* record() const { return has_record_ ? record_ : nullptr; }
  void SetRecord(ISO_ITEM_RECORD* record) {
    record_ = record;
    has_record_ = true;
  }
  // The handle of a new file's content, which the engine may keep as long as the tree lives.
  CVorxIsoHandle* handle() const { return &handle_; }
  // Of a folder's last change; a record carries its own.
  std::time_t folder_time() const { return has_record_ ? 0 : folder_time_; }
  void SetFolderTime(std::time_t time) {
    if (!has_record_) folder_time_ = time;
  }

  bool IsImported() const { return record() && record()->isImported; }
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
    folder_path += name();
  }
};

inline bool IsAscii(FolderNode::Char c) {
  return static_cast<std::make_unsigned_t<FolderNode::Char>>(c) < 0x80;
}

// Whether the path or name converts to text; most do without trying.
inline bool IsText(FolderNode::Name path) {
  return std::ranges::all_of(path, IsAscii) || ToTextIfValid(std::filesystem::path(path));
}

// What a record points to; it must live as long as the record.
struct RecordTexts {
  Text wide;
  std::string bytes;
};

// Any thread may call it.
inline VORX_CALENDAR_TIME ToLocalTime(std::time_t time) {
#ifdef _WIN32
  const std::tm* t = std::localtime(&time);  // the runtime keeps one result for each thread
#else
  std::tm fields;
  const std::tm* t = localtime_r(&time, &fields);
#endif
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

inline int32_t NodeHandle::GetFileName(VORX_WCHAR* buffer, int32_t capacity) {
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

// Cut to `capacity` characters with the terminator; answers the whole length.
template <typename Chars>
int32_t NodeHandle::CopyOut(const Chars& path, VORX_WCHAR* buffer, int32_t capacity) {
  if (buffer && capacity > 0) {
    const size_t count = std::min(path.size(), static_cast<size_t>(capacity) - 1);
    std::transform(path.begin(), path.begin() + count, buffer,
                   [](auto c) { return static_cast<VORX_WCHAR>(c); });
    buffer[count] = 0;
  }
  return static_cast<int32_t>(path.size());
}

namespace folder_track {

using Track = Owned<CVorxIsoTrack, VorxFreeIsoTrack>;

class Preparer;

// The engine's entry of one record, but a new folder's entries come from the tree, and a new
// file's content from its path there.
class NodeEntry final : public CVorxIsoEntry {
 public:
  NodeEntry(CVorxIsoEntry& record_entry, const FolderNode& node, uint32_t track_flags,
            Preparer& preparer)
      : entry_(record_entry), node_(node), track_flags_(track_flags), preparer_(preparer) {}

  // It lives in its iterator.
  void* Destroy(uint32_t) override { return nullptr; }
  CVorxIsoIterator* CreateIterator() override;
  CVorxIsoHandle* CreateHandle() override {
    return node_.record() ? entry_.CreateHandle() : node_.handle();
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
  Preparer& preparer_;
};

// One record of the engine's, seen through the entry of a track of its own, described for a new
// node of the tree. Preparing it has the engine's entry look at the source file, so that the
// engine finds what it asks for already known.
class PreparedEntry {
 public:
  // With the flags of the track being burned; `worker` is the one thread that prepares it.
  PreparedEntry(uint32_t track_flags, size_t worker) : worker_(worker) {
    record_.reset(VorxCreateIsoItem());
    if (record_) track_.reset(VorxCreateIsoTrackEx(record_.get(), nullptr, track_flags));
    if (track_) records_.reset(track_->CreateIterator());
    if (!records_) throw std::bad_alloc();
  }

  // On the worker's thread. Keeps what it throws for Entry().
  void Prepare(const FolderNode& node, const std::filesystem::path::string_type& folder_path) {
    try {
      failure_ = nullptr;
      const uint32_t size = record_->recordSize;
      std::memset(record_.get(), 0, sizeof *record_);
      record_->recordSize = size;
      path_ = folder_path;
      node.AppendTo(path_);
      DescribeEntry(*record_, path_, node.is_folder, node.folder_time(), texts_);
      // The iterator stands on its only record, and each look at it views the record anew.
      entry_ = records_->GetCurrent();
      if (!entry_) throw std::bad_alloc();
      entry_->GetName();
      entry_->GetSize();
      entry_->GetImportInfo();
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  // Throws what Prepare() threw.
  CVorxIsoEntry& Entry() const {
    if (failure_) std::rethrow_exception(failure_);
    return *entry_;
  }

  size_t worker() const { return worker_; }

 private:
  const size_t worker_;
  // In the order that lets each outlive what refers to it.
  Owned<ISO_ITEM_RECORD, VorxFreeIsoItem> record_;
  RecordTexts texts_;  // what the record points to
  Track track_;
  VorxPtr<CVorxIsoIterator> records_;
  std::filesystem::path::string_type path_;
  CVorxIsoEntry* entry_ = nullptr;
  std::exception_ptr failure_;
};

// Some nodes that follow one another in the walk, which one worker prepares in order.
struct PreparedBatch {
  static constexpr size_t kLength = 16;

  size_t count = 0;
  std::array<const FolderNode*, kLength> nodes{};
  std::array<PreparedEntry*, kLength> entries{};
  size_t taken = 0;  // by the caller's thread
  std::atomic<bool> done = false;
};

// A few threads that prepare the new entries of the tree, in the order in which the engine walks
// it, ahead of the engine, which takes them one by one on the caller's thread. Each entry is
// prepared by one worker only, so that what it allocates is freed on the thread that allocated it.
// Should the engine ask in another order, the preparation starts again from there.
class Preparer {
 public:
  static constexpr size_t kWorkers = 3;

  explicit Preparer(uint32_t track_flags) : track_flags_(track_flags) {
    for (size_t i = 0; i < kWorkers; ++i) threads_.emplace_back([this, i] { Work(queues_[i]); });
  }

  ~Preparer() {
    Drain();
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    for (Queue& queue : queues_) queue.wake.notify_one();
    for (std::thread& thread : threads_) thread.join();
  }

  // The engine's entry for a new node, which stays valid until the node is handed back with
  // Return().
  PreparedEntry& Take(const FolderNode& node) {
    if (pending_.empty() || pending_.front()->nodes[front_index_] != &node) Restart(node);
    PreparedBatch& batch = *pending_.front();
    PreparedEntry& entry = *batch.entries[front_index_];
    AwaitDone(batch);
    if (++front_index_ == batch.count) {
      pending_.pop_front();
      front_index_ = 0;
      free_batches_.push_back(&batch);
    }
    --waiting_entries_;
    TopUp();
    return entry;
  }

  void Return(PreparedEntry& entry) { idle_[entry.worker()].push_back(&entry); }

 private:
  static constexpr size_t kAhead = 2 * kWorkers * PreparedBatch::kLength;

  struct Queue {
    std::deque<PreparedBatch*> batches;
    std::condition_variable wake;
  };

  // The node after this one in the engine's walk: a folder's entries follow it, and only then its
  // next sibling. Entries that keep their own record are not prepared, nor what lies below
  // imported ones, which come from their records.
  static const FolderNode* Following(const FolderNode* node) {
    if (node->first_child && !node->IsImported()) return node->first_child;
    for (; node; node = node->parent) {
      if (node->next_sibling) return node->next_sibling;
    }
    return nullptr;
  }

  const FolderNode* FirstToPrepare(const FolderNode* node) {
    while (node && node->record()) node = Following(node);
    return node;
  }

  void Restart(const FolderNode& node) {
    Drain();
    next_ = FirstToPrepare(&node);
    TopUp();
  }

  // Waits for the batches that the workers have, and takes back their entries.
  void Drain() {
    for (PreparedBatch* batch : pending_) {
      AwaitDone(*batch);
      for (size_t i = front_index_; i < batch->count; ++i) Return(*batch->entries[i]);
      front_index_ = 0;
      free_batches_.push_back(batch);
    }
    pending_.clear();
    waiting_entries_ = 0;
    next_ = nullptr;
  }

  // Hands out whole batches, while fewer than kAhead entries wait.
  void TopUp() {
    while (next_ && waiting_entries_ + PreparedBatch::kLength <= kAhead) {
      const size_t worker = next_worker_;
      next_worker_ = (next_worker_ + 1) % kWorkers;
      PreparedBatch& batch = NewBatch();
      for (; next_ && batch.count < PreparedBatch::kLength;
           next_ = FirstToPrepare(Following(next_))) {
        batch.nodes[batch.count] = next_;
        batch.entries[batch.count++] = &IdleEntry(worker);
      }
      waiting_entries_ += batch.count;
      pending_.push_back(&batch);
      bool was_idle = false;
      {
        const std::lock_guard lock(mutex_);
        was_idle = queues_[worker].batches.empty();
        queues_[worker].batches.push_back(&batch);
      }
      // A worker waits only while it has nothing to do.
      if (was_idle) queues_[worker].wake.notify_one();
    }
  }

  PreparedBatch& NewBatch() {
    if (free_batches_.empty()) {
      batches_.push_back(std::make_unique<PreparedBatch>());
      free_batches_.push_back(batches_.back().get());
    }
    PreparedBatch& batch = *free_batches_.back();
    free_batches_.pop_back();
    batch.count = 0;
    batch.done.store(false, std::memory_order_relaxed);
    return batch;
  }

  PreparedEntry& IdleEntry(size_t worker) {
    std::vector<PreparedEntry*>& idle = idle_[worker];
    if (idle.empty()) {
      entries_.push_back(std::make_unique<PreparedEntry>(track_flags_, worker));
      return *entries_.back();
    }
    PreparedEntry& entry = *idle.back();
    idle.pop_back();
    return entry;
  }

  void Work(Queue& queue) {
    const FolderNode* folder = nullptr;
    std::filesystem::path::string_type folder_path;  // as FolderNode::AppendPath() makes it
    for (;;) {
      PreparedBatch* batch = nullptr;
      {
        std::unique_lock lock(mutex_);
        queue.wake.wait(lock, [&] { return stopping_ || !queue.batches.empty(); });
        if (queue.batches.empty()) return;
        batch = queue.batches.front();
        queue.batches.pop_front();
      }
      for (size_t i = 0; i < batch->count; ++i) {
        const FolderNode& node = *batch->nodes[i];
        if (node.parent != folder) {
          folder = node.parent;
          folder_path.clear();
          folder->AppendPath(folder_path);
        }
        batch->entries[i]->Prepare(node, folder_path);
      }
      batch->done.store(true, std::memory_order_seq_cst);
      // Either the waiting thread finds the batch done, or this one finds it waiting.
      if (waiting_.load(std::memory_order_seq_cst)) {
        const std::lock_guard lock(mutex_);
        done_.notify_all();
      }
    }
  }

  void AwaitDone(const PreparedBatch& batch) {
    if (batch.done.load(std::memory_order_seq_cst)) return;
    std::unique_lock lock(mutex_);
    waiting_.store(true, std::memory_order_seq_cst);
    done_.wait(lock, [&] { return batch.done.load(std::memory_order_seq_cst); });
    waiting_.store(false, std::memory_order_relaxed);
  }

  const uint32_t track_flags_;
  // The caller's thread alone uses these.
  std::vector<std::unique_ptr<PreparedEntry>> entries_;
  std::array<std::vector<PreparedEntry*>, kWorkers> idle_;  // of each worker, not handed out
  std::vector<std::unique_ptr<PreparedBatch>> batches_;
  std::vector<PreparedBatch*> free_batches_;
  std::deque<PreparedBatch*> pending_;  // handed to the workers and not yet taken, in walk order
  size_t front_index_ = 0;              // of the next entry in pending_.front()
  size_t waiting_entries_ = 0;          // in pending_
  const FolderNode* next_ = nullptr;    // the first node that no batch has
  size_t next_worker_ = 0;
  // Shared with the workers.
  std::mutex mutex_;
  std::condition_variable done_;
  std::atomic<bool> waiting_ = false;  // whether the caller's thread waits in AwaitDone()
  bool stopping_ = false;
  std::array<Queue, kWorkers> queues_;
  std::vector<std::thread> threads_;
};

// Over the entries of a folder of the tree. A new entry comes prepared; a record that stays is
// viewed here, as the engine comes to it.
class NodeIterator final : public VorxImplements<CVorxIsoIterator> {
 public:
  NodeIterator(const FolderNode& folder, uint32_t track_flags, Preparer& preparer)
      : current_(folder.first_child), track_flags_(track_flags), preparer_(preparer) {}

  ~NodeIterator() override { Leave(); }

  CVorxIsoEntry* GetCurrent() override {
    if (!current_) return nullptr;
    if (!entry_) entry_.emplace(Describe(), *current_, track_flags_, preparer_);
    return &*entry_;
  }

  void* Next() override {
    Leave();
    if (current_) current_ = current_->next_sibling;
    return const_cast<FolderNode*>(current_);
  }

 private:
  CVorxIsoEntry& Describe() {
    if (current_->record()) {
      own_track_.reset(VorxCreateIsoTrackEx(current_->record(), nullptr, track_flags_));
      if (!own_track_) throw std::bad_alloc();
      records_.reset(own_track_->CreateIterator());
      return *records_->GetCurrent();
    }
    prepared_ = &preparer_.Take(*current_);
    return prepared_->Entry();
  }

  // Lets go of the current entry.
  void Leave() {
    entry_.reset();
    records_.reset();
    own_track_.reset();
    if (prepared_) preparer_.Return(*std::exchange(prepared_, nullptr));
  }

  const FolderNode* current_;
  const uint32_t track_flags_;
  Preparer& preparer_;
  PreparedEntry* prepared_ = nullptr;  // of the current entry, taken from the preparer
  // In the order that lets each outlive what refers to it.
  Track own_track_;  // over the current entry's own record
  VorxPtr<CVorxIsoIterator> records_;
  std::optional<NodeEntry> entry_;
};

inline CVorxIsoIterator* NodeEntry::CreateIterator() {
  if (node_.IsImported()) return entry_.CreateIterator();
  return node_.is_folder ? new NodeIterator(node_, track_flags_, preparer_) : nullptr;
}

}  // namespace folder_track

// The engine's track of that label, flags and settings, whose root folder holds the tree's
// entries. The tree must outlive it.
class FolderTrack final : public VorxImplements<CVorxIsoTrack> {
 public:
  // `settings` is a track of the engine's without items, made with the flags of this one.
  FolderTrack(folder_track::Track settings, const FolderNode& root, uint32_t flags)
      : settings_(std::move(settings)), root_(root), flags_(flags), preparer_(flags) {}

  CVorxIsoIterator* CreateIterator() override {
    return new folder_track::NodeIterator(root_, flags_, preparer_);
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
  folder_track::Preparer preparer_;
};

}  // namespace example
