/*
 * Turns calls on an entry's extensions into changes of the volume's node tree. Each object holds a
 * Subject and passes its work to that tree, so it keeps no file data itself. The write extension
 * renames, deletes and creates, and hands out writers and resizers for files. The move extension
 * takes the destination folder's write extension as its target and accepts it only if its address
 * is in a register that write extensions enter and leave as they are made and destroyed.
 */
#include "modules/fsdriver/write_extensions.h"

#include <mutex>
#include <unordered_set>

#include "contracts/file_system/extension_collector.h"
#include "modules/fsdriver/entry.h"
#include "modules/fsdriver/file_handle.h"
#include "vorx/helpers.h"
#include "vorx/volume_extensions.h"

namespace vorx::fsdriver {
namespace {

// The node that an object acts on.
struct Subject {
  // Both are shared owners, so a writer or resizer can outlive the entry and the extension it came
  // from.
  std::shared_ptr<NodeTree> tree;
  NodeRef node;

  bool is_folder() const { return node->node->is_folder; }
};

class FileWriter final : public VorxImplements<IVorxFSFileWriter> {
 public:
  explicit FileWriter(Subject file) : file_(std::move(file)) {}

  int64_t Write(const void* data, uint64_t count) override {
    // The limit keeps count within size_t and within the signed result, where -1 means failure.
    if (count > SIZE_MAX / 2) return -1;
    const ByteView bytes(static_cast<const uint8_t*>(data), static_cast<size_t>(count));
    if (file_.tree->Write(file_.node, position_, bytes) != FSResult::Ok) return -1;
    // The position moves only after a successful write: 100 bytes written at 50 leave it at 150, a
    // failure leaves it at 50.
    position_ += count;
    return static_cast<int64_t>(count);
  }

  FSResult Flush() override {
    return file_.tree->medium().Flush() ? FSResult::Ok : FSResult::WriteFailed;
  }

  int64_t Seek(int64_t offset, FSSeekOrigin origin) override {
    // The node's size is looked up at each call, so seeking from the end follows earlier writes. A
    // refused target leaves the position as it was.
    const auto target = SeekTarget(position_, file_.node->node->size, offset, origin);
    return target ? static_cast<int64_t>(position_ = *target) : -1;
  }

 private:
  Subject file_;
  uint64_t position_ = 0;
};

class FileResizer final : public VorxImplements<IVorxFSFileResizer> {
 public:
  explicit FileResizer(Subject file) : file_(std::move(file)) {}

  FSResult Truncate() override { return file_.tree->Truncate(file_.node); }

 private:
  Subject file_;
};

// The write extensions that exist. A folder that is handed to MoveTo() may be the caller's own
// object, whose layout only its interface tells, so ours are told apart by their address alone.
class LiveWriteExtensions {
 public:
  void Add(const IVorxFSExtWrite* extension) {
    const std::scoped_lock lock(mutex_);
    live_.insert(extension);
  }
  void Remove(const IVorxFSExtWrite* extension) {
    const std::scoped_lock lock(mutex_);
    live_.erase(extension);
  }
  // Compares the address without reading the object, so a foreign pointer does no harm here. Null
  // is never added and so is never found.
  bool Contains(const IVorxFSExtWrite* folder) const {
    const std::scoped_lock lock(mutex_);
    return live_.contains(folder);
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_set<const IVorxFSExtWrite*> live_;
};

// Made on first use, which the language guards against concurrent first calls.
LiveWriteExtensions& Live() {
  static LiveWriteExtensions live;
  return live;
}

class WriteExtension final : public ExtensionImpl<IVorxFSExtWrite> {
 public:
  // The address stored is that of the IVorxFSExtWrite base, the same one a caller passes back
  // through that interface.
  explicit WriteExtension(Subject subject) : subject_(std::move(subject)) { Live().Add(this); }
  ~WriteExtension() override { Live().Remove(this); }
  // A default copy would exist without being registered, and Recognize() would take it for a
  // caller's object.
  WriteExtension(const WriteExtension&) = delete;
  WriteExtension& operator=(const WriteExtension&) = delete;

  // Ours, or null for an object that the caller made.
  static const WriteExtension* Recognize(const IVorxFSExtWrite* folder) {
    // Only the constructor of WriteExtension adds addresses, which is what makes this downcast
    // valid.
    return Live().Contains(folder) ? static_cast<const WriteExtension*>(folder) : nullptr;
  }

  const Subject& subject() const { return subject_; }

  FSResult Rename(const VORX_WCHAR* name) override {
    if (!name) return FSResult::NotSupported;
    // A rename is a move within the same folder. The root and a removed node have no parent, so
    // for them the folder passed on is null.
    return subject_.tree->Move(subject_.node, subject_.node->parent.lock(), name);
  }
  FSResult Delete() override { return subject_.tree->Remove(subject_.node); }
  FSResult AcquireObject(IVorxFSFileResizer** resizer) override {
    return HandOut<FileResizer>(resizer);
  }
  FSResult OpenForWriting(IVorxFSFileWriter** writer) override {
    return HandOut<FileWriter>(writer);
  }
  FSResult CreateDirectoryEntry(const VORX_WCHAR* name, IVorxFSEntryTemplate*,
                                IVorxFileSystemEntry** entry) override {
    return Create(name, true, entry);
  }
  FSResult CreateFileEntry(const VORX_WCHAR* name, IVorxFSEntryTemplate*,
                           IVorxFileSystemEntry** entry) override {
    return Create(name, false, entry);
  }

 private:
  // Serves both file objects: a folder gets a null object and OutOfRange, while a missing out
  // pointer gives NotSupported.
  template <typename FileObject, typename Interface>
  FSResult HandOut(Interface** object) {
    if (!object) return FSResult::NotSupported;
    *object = subject_.is_folder() ? nullptr : new FileObject(subject_);
    return *object ? FSResult::Ok : FSResult::OutOfRange;
  }

  FSResult Create(const VORX_WCHAR* name, bool is_folder, IVorxFileSystemEntry** entry) {
    if (!name) return FSResult::NotSupported;
    NodeRef created;
    const FSResult result = subject_.tree->Create(subject_.node, name, is_folder, &created);
    // The caller may pass no entry and still have the node created. Otherwise the pointer is
    // always written, with null when the tree returned no node.
    if (entry) *entry = created ? new Entry(subject_.tree, created) : nullptr;
    return result;
  }

  Subject subject_;
};

class MoveExtension final : public ExtensionImpl<IVorxFSExtMove> {
 public:
  explicit MoveExtension(Subject subject) : subject_(std::move(subject)) {}

  FSResult MoveTo(IVorxFSExtWrite* folder, const VORX_WCHAR* new_name) override {
    // The target must be recognized before its subject is read, since a caller's own object has
    // none.
    const WriteExtension* target = WriteExtension::Recognize(folder);
    if (!target || !new_name) return FSResult::NotSupported;
    // Trees are compared by identity: a node can move only within the tree that holds it, not to
    // another volume.
    if (target->subject().tree != subject_.tree) return FSResult::OutOfRange;
    return subject_.tree->Move(subject_.node, target->subject().node, new_name);
  }

 private:
  Subject subject_;
};

// A new entry has the format's default attributes, so a template has nothing to hold.
class TemplateExtension final : public ExtensionImpl<IVorxFSVolumeExtEntryTemplates> {
 public:
  IVorxFSEntryTemplate* CreateTemplate(uint32_t) override {
    return new VorxImplements<IVorxFSEntryTemplate>;
  }
};

}  // namespace

// Files and folders get the same pair; the difference between them is made later, when a writer or
// resizer is asked for.
void AddWriteExtensions(const std::shared_ptr<NodeTree>& tree, const NodeRef& node,
                        EntryExtensions* extensions) {
  extensions->push_back(MakeVorxPtr<WriteExtension>(Subject{tree, node}));
  extensions->push_back(MakeVorxPtr<MoveExtension>(Subject{tree, node}));
}

VorxPtr<IVorxFileSystemVolumeExtension> MakeTemplateExtension() {
  return MakeVorxPtr<TemplateExtension>();
}

}  // namespace vorx::fsdriver
