// What a format supplies to become a driver: plain nodes, and the way to list a folder and to find
// a file's bytes. The driver objects, the folder cache and the guard against cycles are shared.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/bytes/byte_view.h"
#include "foundation/time/portable_time.h"
#include "modules/fsdriver/medium.h"
#include "vorx/file_system.h"
#include "vorx/helpers.h"

namespace vorx::fsdriver {

// A run of a file's bytes, in the addresses of Medium.
struct Extent {
  static constexpr uint64_t kHole = UINT64_MAX;  // as `address`: reads as zeros

  uint64_t address = 0;
  uint64_t length = 0;
};

// A file or folder. A format derives from it to keep what else it needs, and gets its own nodes
// back in every call.
struct Node {
  virtual ~Node() = default;

  std::u16string name;
  bool is_folder = false;
  uint64_t size = 0;
  // The first block of the data, counted from the start of the medium. It is the same in every
  // file system that shares the data.
  uint64_t location = 0;
  // Where a folder is recorded. A second folder with the same value is a cycle and is not listed.
  uint64_t folder_id = 0;
  std::optional<CPortableTime> modified;
  std::optional<CPortableTime> created;
  std::optional<CPortableTime> accessed;
};

using NodeList = std::vector<std::unique_ptr<Node>>;
using EntryExtensions = std::vector<VorxPtr<IVorxFileSystemExtension>>;
using VolumeExtensions = std::vector<VorxPtr<IVorxFileSystemVolumeExtension>>;

// How well a volume describes its files, compared with the other volumes of a disc. More is better.
struct VolumeProperties {
  uint32_t rank = 0;
  uint32_t max_name_length = 0;  // characters
  uint32_t file_size_bits = 0;
  uint32_t date_accuracy = 0;  // 0 to 7
};

// The sessions that share the one track of an overwritable disc.
struct VirtualSessions {
  struct Session {
    std::u16string name;
    std::optional<CPortableTime> time;
    uint32_t first_block = 0;
    uint64_t track_start = 0;  // in a track that begins at this address, its volumes are found
  };

  std::vector<Session> sessions;  // oldest first
  uint32_t next_block = 0;
  std::vector<uint8_t> chunk;  // for the format's generator, to carry the list on
};

enum class WriteStatus { Ok, NotAllowed, Failed };

// The changes that a writable format makes. Each one is on the medium when it returns, and brings
// the nodes that it was given up to date. The caller has checked that a folder is one, that a
// removed folder is empty and that no folder moves into itself; the format checks names.
class FileSystemWriter {
 public:
  virtual ~FileSystemWriter() = default;

  virtual WriteStatus Create(Node& folder, std::u16string_view name, bool is_folder,
                             std::unique_ptr<Node>* created) = 0;
  virtual WriteStatus Remove(Node& folder, Node& node) = 0;
  // Renames when `from` and `to` are the same folder.
  virtual WriteStatus Move(Node& from, Node& node, Node& to, std::u16string_view name) = 0;
  // Grows the file as needed. `offset` is never beyond its size.
  virtual WriteStatus Write(Node& folder, Node& file, uint64_t offset, ByteView bytes) = 0;
  // Empties the file.
  virtual WriteStatus Truncate(Node& folder, Node& file) = 0;
};

// One volume. Every byte that it reads is hostile; an operation answers false for damage as for a
// read error.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual VorxFSVolumeType GetKind() const = 0;
  virtual std::u16string GetName() const = 0;
  virtual VolumeProperties GetProperties() const = 0;

  // Called once, and never answers null.
  virtual std::unique_ptr<Node> MakeRoot() = 0;
  // Appends the children, without "." and "..". Not called again once it succeeded, unless the
  // format has no writer: then the files of a folder may have been let go, and it is read again.
  virtual bool ReadFolder(const Node& folder, NodeList* children) = 0;
  // Appends the runs of a file in order. They may hold more than its size, but not less.
  virtual bool GetExtents(const Node& file, std::vector<Extent>* extents) = 0;

  // Called when a caller first asks an entry for an extension, and for every volume object, which
  // the extensions do not outlive. The properties extension
  // and those for writing are added by the caller.
  virtual void AddEntryExtensions(const Node&, EntryExtensions*) {}
  virtual void AddVolumeExtensions(VolumeExtensions*) {}

  // Asked of the first volume.
  virtual std::optional<VirtualSessions> GetVirtualSessions() { return std::nullopt; }

  // Null for a format that is only read.
  virtual FileSystemWriter* GetWriter() { return nullptr; }
};

using FileSystemList = std::vector<std::unique_ptr<FileSystem>>;

// Answers the volumes of one format on `medium.track()`, or none. `medium` outlives them.
using VolumeFinder = FileSystemList (*)(const Medium& medium);

// A module made with vorx_add_fs_driver() defines this for its entry points.
struct Plugin {
  const char16_t* name;  // of two modules with one name, only one is used
  VolumeFinder find_volumes;
};
extern const Plugin kPlugin;

}  // namespace vorx::fsdriver
