// A data track over a tree of folder entries that the program keeps itself. The engine sees each
// new entry as an ISO_ITEM_RECORD only while it copies that entry, so the tree costs no more than
// its names and links, and a file's path is made from the tree whenever the engine asks for it.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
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

class NodeTree;

// A file or folder of a NodeTree, 16 bytes on 64 bits. It is also the handle of a new file's
// content, on whatever thread: the engine's copies of it are the node itself, and the tree outlives
// them all. Only its tree reads what it holds.
class FolderNode final : public CVorxIsoHandle {
 public:
  using Char = std::filesystem::path::value_type;
  using Name = std::basic_string_view<Char>;

  void* Destroy(uint32_t) override { return nullptr; }
  CVorxIsoHandle* Clone() override { return this; }
  // The path, made from the tree, which does not change while the engine reads it. Never the
  // root's, which no engine's entry is.
  int32_t GetFileName(VORX_WCHAR* buffer, int32_t capacity) override;

 private:
  friend class NodeTree;

  // Where a node is, by what lies before it in its tree.
  struct Place {
    uint32_t name_start;  // in the tree's names; the name ends where the next node's begins
    uint32_t parent_distance : 29;  // back to the folder that holds it
    uint32_t in_root : 1;           // whether that is the root, which holds its tree instead
    uint32_t is_folder : 1;
    uint32_t has_record : 1;
  };

  explicit FolderNode(const NodeTree& tree) : tree_(&tree) {}
  explicit FolderNode(Place place) : place_(place) {}

  // Found through the root, which holds it, as other nodes know no tree.
  const NodeTree& Tree() const;

  template <typename Chars>
  static int32_t CopyOut(const Chars& path, VORX_WCHAR* buffer, int32_t capacity);

  union {
    Place place_;           // of every node but the root
    const NodeTree* tree_;  // of the root
  };
};
static_assert(sizeof(FolderNode) == sizeof(void*) + 2 * sizeof(uint32_t));

// The files and folders below the folder that is burned, in the order in which the engine walks
// them: a folder's entries follow it one after another, each with all that lies below it. It is
// made on one thread, and read on any once it is finished; it must not move.
class NodeTree {
 public:
  using Index = uint32_t;
  using Path = std::filesystem::path::string_type;
  static constexpr Index kRoot = 0;

  // `top` is the whole path of the folder that is burned.
  explicit NodeTree(FolderNode::Name top) : top_(top) {
    nodes_.push_back(FolderNode(*this));
    folders_.push_back({kRoot});
    open_folders_.push_back(0);
  }
  NodeTree(const NodeTree&) = delete;

  // An entry of the folder `parent`, which is the folder added last or one that holds it. Throws
  // std::length_error when the tree cannot hold more.
  Index Add(Index parent, FolderNode::Name name, bool is_folder, std::time_t folder_time) {
    while (open_folders_.size() > 1 && folders_[open_folders_.back()].node != parent) CloseFolder();
    if (open_folders_.empty() || folders_[open_folders_.back()].node != parent)
      throw std::logic_error("an entry is added out of the walk's order");
    if (nodes_.size() > kMostNodes || name.size() > kMostNameText - names_.size())
      throw std::length_error("the folder holds more entries than can be burned");
    const auto index = static_cast<Index>(nodes_.size());
    nodes_.push_back(FolderNode(FolderNode::Place{
        .name_start = static_cast<uint32_t>(names_.size()),
        .parent_distance = index - parent,
        .in_root = parent == kRoot,
        .is_folder = is_folder,
        .has_record = false,
    }));
    names_ += name;
    if (is_folder) {
      open_folders_.push_back(folders_.size());
      folders_.push_back({index, 0, folder_time});
    }
    return index;
  }

  // Gives the node added last a record that stays for the whole burn (see record()), which must
  // outlive the tree.
  void SetRecord(ISO_ITEM_RECORD* record) {
    const auto node = static_cast<Index>(nodes_.size() - 1);
    if (node == kRoot) throw std::logic_error("the folder that is burned has no record");
    nodes_.back().place_.has_record = true;
    records_.push_back({node, record});
  }

  // Ends the making.
  void Finish() {
    while (!open_folders_.empty()) CloseFolder();
    nodes_.shrink_to_fit();
    names_.shrink_to_fit();
    folders_.shrink_to_fit();
    records_.shrink_to_fit();
  }

  const FolderNode& root() const { return nodes_.front(); }
  // Null for the root.
  const FolderNode* parent(const FolderNode& node) const {
    return IsRoot(node) ? nullptr : &node - node.place_.parent_distance;
  }
  bool is_folder(const FolderNode& node) const { return IsRoot(node) || node.place_.is_folder; }
  // The whole path, for the root.
  FolderNode::Name name(const FolderNode& node) const {
    if (IsRoot(node)) return top_;
    const size_t end = &node == &nodes_.back() ? names_.size() : (&node + 1)->place_.name_start;
    return FolderNode::Name(names_).substr(node.place_.name_start, end - node.place_.name_start);
  }
  bool has_record(const FolderNode& node) const { return !IsRoot(node) && node.place_.has_record; }
  // A record that stays for the whole burn: one of an earlier session, with all below it, or one
  // whose path is no text and is therefore handed over as bytes. Null for most.
  ISO_ITEM_RECORD* record(const FolderNode& node) const {
    if (!has_record(node)) return nullptr;
    return std::ranges::lower_bound(records_, IndexOf(node), {}, &KeptRecord::node)->record;
  }
  bool IsImported(const FolderNode& node) const {
    const ISO_ITEM_RECORD* kept = record(node);
    return kept && kept->isImported;
  }
  // Of a folder's last change, which a record carries itself.
  std::time_t folder_time(const FolderNode& node) const { return FolderOf(node).time; }
  // The handle of a new file's content, which the engine may keep as long as the tree lives.
  CVorxIsoHandle* handle(const FolderNode& node) const { return &const_cast<FolderNode&>(node); }

  // Past the node and all below it: for a folder, the end of its entries, which begin after it.
  const FolderNode* end_of(const FolderNode& node) const {
    return is_folder(node) ? nodes_.data() + FolderOf(node).end : &node + 1;
  }
  // The node after this one in the engine's walk; null after the last.
  const FolderNode* following(const FolderNode& node) const {
    return &node == &nodes_.back() ? nullptr : &node + 1;
  }

  // Appends the path in the system's form, as `folder / name` of std::filesystem makes it.
  void AppendPath(const FolderNode& node, Path& path) const {
    if (const FolderNode* folder = parent(node)) AppendPath(*folder, path);
    AppendTo(node, path);
  }
  // Appends the name to its folder's path, with a separator unless that path ends in one.
  void AppendTo(const FolderNode& node, Path& folder_path) const {
    if (!IsRoot(node) && !folder_path.empty() &&
        folder_path.back() != std::filesystem::path::preferred_separator &&
        folder_path.back() != '/')
      folder_path += std::filesystem::path::preferred_separator;
    folder_path += name(node);
  }

 private:
  // What a node's place can hold.
  static constexpr size_t kMostNodes = (size_t{1} << 29) - 1;
  static constexpr size_t kMostNameText = UINT32_MAX;

  struct Folder {
    Index node = kRoot;
    Index end = 0;  // past the last node below it
    std::time_t time = 0;
  };
  struct KeptRecord {
    Index node;
    ISO_ITEM_RECORD* record;
  };

  bool IsRoot(const FolderNode& node) const { return &node == &nodes_.front(); }
  Index IndexOf(const FolderNode& node) const {
    return static_cast<Index>(&node - &nodes_.front());
  }
  const Folder& FolderOf(const FolderNode& node) const {
    return *std::ranges::lower_bound(folders_, IndexOf(node), {}, &Folder::node);
  }

  // The folder added last has all its entries.
  void CloseFolder() {
    folders_[open_folders_.back()].end = static_cast<Index>(nodes_.size());
    open_folders_.pop_back();
  }

  const Path top_;
  std::vector<FolderNode> nodes_;    // the root first
  Path names_;                       // of all nodes but the root, one after another
  std::vector<Folder> folders_;      // by node
  std::vector<KeptRecord> records_;  // by node
  // While it is made: the folder added last and those that hold it, as places in folders_.
  std::vector<size_t> open_folders_;
};

inline const NodeTree& FolderNode::Tree() const {
  const FolderNode* node = this;
  while (!node->place_.in_root) node -= node->place_.parent_distance;
  return *(node - node->place_.parent_distance)->tree_;
}

// Whether every character is ASCII. Names are many and short, so they are looked at eight bytes
// at a time.
inline bool IsAllAscii(FolderNode::Name text) {
  using Unit = std::make_unsigned_t<FolderNode::Char>;
  constexpr size_t kUnitsPerWord = sizeof(uint64_t) / sizeof(Unit);
  constexpr uint64_t kEachUnit = ~uint64_t{0} / std::numeric_limits<Unit>::max();
  constexpr uint64_t kAboveAscii = kEachUnit * static_cast<Unit>(~Unit{0x7F});
  uint64_t bits = 0;
  size_t at = 0;
  for (; at + kUnitsPerWord <= text.size(); at += kUnitsPerWord) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    bits |= word;
  }
  for (; at < text.size(); ++at) bits |= static_cast<Unit>(text[at]);
  return (bits & kAboveAscii) == 0;
}

// Whether the path or name converts to text; most do without trying.
inline bool IsText(FolderNode::Name path) {
  return IsAllAscii(path) || ToTextIfValid(std::filesystem::path(path));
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
  if (source.size() < sizeof item.sourcePath && IsAllAscii(source)) {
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

inline int32_t FolderNode::GetFileName(VORX_WCHAR* buffer, int32_t capacity) {
  // The engine asks for it as it reads the file, so it is made without a std::filesystem::path,
  // where the conversion leaves the characters as they are.
  thread_local std::filesystem::path::string_type path;
  path.clear();
  Tree().AppendPath(*this, path);
  if (sizeof(Char) == sizeof(VORX_WCHAR) || IsAllAscii(path))
    return CopyOut(path, buffer, capacity);
  return CopyOut(ToText(std::filesystem::path(path)), buffer, capacity);
}

// Cut to `capacity` characters with the terminator; answers the whole length.
template <typename Chars>
int32_t FolderNode::CopyOut(const Chars& path, VORX_WCHAR* buffer, int32_t capacity) {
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
  NodeEntry(CVorxIsoEntry& record_entry, const NodeTree& tree, const FolderNode& node,
            uint32_t track_flags, Preparer& preparer)
      : entry_(record_entry),
        tree_(tree),
        node_(node),
        track_flags_(track_flags),
        preparer_(preparer) {}

  // It lives in its iterator.
  void* Destroy(uint32_t) override { return nullptr; }
  CVorxIsoIterator* CreateIterator() override;
  CVorxIsoHandle* CreateHandle() override {
    return tree_.has_record(node_) ? entry_.CreateHandle() : tree_.handle(node_);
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
  const NodeTree& tree_;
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
  void Prepare(const NodeTree& tree, const FolderNode& node, const NodeTree::Path& folder_path) {
    try {
      failure_ = nullptr;
      const uint32_t size = record_->recordSize;
      std::memset(record_.get(), 0, sizeof *record_);
      record_->recordSize = size;
      path_ = folder_path;
      tree.AppendTo(node, path_);
      const bool is_folder = tree.is_folder(node);
      DescribeEntry(*record_, path_, is_folder, is_folder ? tree.folder_time(node) : 0, texts_);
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
  NodeTree::Path path_;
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

  Preparer(const NodeTree& tree, uint32_t track_flags) : tree_(tree), track_flags_(track_flags) {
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

  // Entries that keep their own record are not prepared. What lies below imported ones comes
  // from their records, and has no nodes.
  const FolderNode* FirstToPrepare(const FolderNode* node) const {
    while (node && tree_.has_record(*node)) node = tree_.following(*node);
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
           next_ = FirstToPrepare(tree_.following(*next_))) {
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
    NodeTree::Path folder_path;  // as NodeTree::AppendPath() makes it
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
        if (const FolderNode* parent = tree_.parent(node); parent != folder) {
          folder = parent;
          folder_path.clear();
          tree_.AppendPath(*folder, folder_path);
        }
        batch->entries[i]->Prepare(tree_, node, folder_path);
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

  const NodeTree& tree_;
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
  NodeIterator(const NodeTree& tree, const FolderNode& folder, uint32_t track_flags,
               Preparer& preparer)
      : tree_(tree),
        end_(tree.end_of(folder)),
        current_(&folder + 1 == end_ ? nullptr : &folder + 1),
        track_flags_(track_flags),
        preparer_(preparer) {}

  ~NodeIterator() override { Leave(); }

  CVorxIsoEntry* GetCurrent() override {
    if (!current_) return nullptr;
    if (!entry_) entry_.emplace(Describe(), tree_, *current_, track_flags_, preparer_);
    return &*entry_;
  }

  void* Next() override {
    Leave();
    if (current_) current_ = tree_.end_of(*current_);
    if (current_ == end_) current_ = nullptr;
    return const_cast<FolderNode*>(current_);
  }

 private:
  CVorxIsoEntry& Describe() {
    if (ISO_ITEM_RECORD* record = tree_.record(*current_)) {
      own_track_.reset(VorxCreateIsoTrackEx(record, nullptr, track_flags_));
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

  const NodeTree& tree_;
  const FolderNode* const end_;  // of the folder's entries
  const FolderNode* current_;    // null at the end
  const uint32_t track_flags_;
  Preparer& preparer_;
  PreparedEntry* prepared_ = nullptr;  // of the current entry, taken from the preparer
  // In the order that lets each outlive what refers to it.
  Track own_track_;  // over the current entry's own record
  VorxPtr<CVorxIsoIterator> records_;
  std::optional<NodeEntry> entry_;
};

inline CVorxIsoIterator* NodeEntry::CreateIterator() {
  if (tree_.IsImported(node_)) return entry_.CreateIterator();
  return tree_.is_folder(node_) ? new NodeIterator(tree_, node_, track_flags_, preparer_) : nullptr;
}

}  // namespace folder_track

// The engine's track of that label, flags and settings, whose root folder holds the tree's
// entries. The tree, finished, must outlive it.
class FolderTrack final : public VorxImplements<CVorxIsoTrack> {
 public:
  // `settings` is a track of the engine's without items, made with the flags of this one.
  FolderTrack(folder_track::Track settings, const NodeTree& tree, uint32_t flags)
      : settings_(std::move(settings)), tree_(tree), flags_(flags), preparer_(tree, flags) {}

  CVorxIsoIterator* CreateIterator() override {
    return new folder_track::NodeIterator(tree_, tree_.root(), flags_, preparer_);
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
  const NodeTree& tree_;
  const uint32_t flags_;
  folder_track::Preparer preparer_;
};

}  // namespace example
