// Backs up a hard disk, or a disk image, block by block onto discs or into files on another disk;
// or the files of a folder, or of a disk's FAT partition, file by file onto discs or into images of
// discs on another disk.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "example_support.h"
#include "folder_items.h"
#include "folder_listing.h"
#include "folder_track.h"
#include "progress_display.h"
#include "vorx/block_access_extensions.h"
#include "vorx/block_devices.h"
#include "vorx/helpers.h"
#include "vorx/iso.h"

namespace {

namespace fs = std::filesystem;
using namespace example;
using vorx::FSResult;
using vorx::VorxFSBlockTrackInfo;

constexpr char kUsage[] =
    "usage: backup [OPTION]... SOURCE TARGET\n"
    "       backup --files FOLDER|DISK TARGET\n"
    "SOURCE is a disk image or a block device (/dev/sdb), which is only read.\n"
    "TARGET is a drive (E:), which is asked for one disc after the other, or the path of the\n"
    "backup's files on another disk (/media/usb/Backups/Server); the restore settings go into the\n"
    "root folder of that disk.\n"
    "  --used       only the blocks that hold anything but zeros; restore onto a zeroed disk\n"
    "  --partition N  only the Nth partition, from 0, of the master boot record\n"
    "  --files      the files of FOLDER, or of the first partition of DISK (a disk image or a\n"
    "               block device), which holds FAT, file by file onto discs, each of which holds\n"
    "               the whole tree and starts an EFI computer; a file too large for a disc is\n"
    "               cut. Into files, each disc is a CD image: TARGET_001.iso, TARGET_002.iso and\n"
    "               so on\n"
    "  --help       show this and end\n";

struct Options {
  std::string source;
  std::string target;
  bool used_only = false;
  bool files = false;
  int32_t partition = -1;
  bool help = false;
};

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  CommandLine line;
  line.Switch("--help", options.help);
  line.Switch("--used", options.used_only);
  line.Switch("--files", options.files);
  line.Value(
      "--partition",
      [&](const std::string& value) {
        options.partition = std::stoi(value);
        if (options.partition < 0) throw UsageError("--partition counts from 0");
      },
      "a number");
  const std::vector<std::string> operands = line.Parse(arguments);
  if (options.help) return options;
  if (operands.size() != 2) throw UsageError("it takes a source and a target");
  options.source = operands[0];
  options.target = operands[1];
  if (options.files && (options.used_only || options.partition >= 0)) {
    throw UsageError("--used and --partition are for a backup block by block");
  }
  return options;
}

// ---- The disk

constexpr uint32_t kSectorSize = 512;
constexpr VORX_WCHAR kNoName[] = {0};

// An extension that lives as long as the disk that has it.
template <typename Interface>
class Extension : public Interface {
 public:
  vorx::VorxFSBlockAccessExtensionsType GetType() const override { return Interface::kType; }
  void* Destroy(uint32_t) override { return nullptr; }
};

// A primary entry of the master boot record.
class Partition final : public vorx::IVorxHDPartition {
 public:
  Partition(uint32_t index, const uint8_t* entry) {
    const auto le32 = [&](int at) {
      return uint32_t{entry[at]} | uint32_t{entry[at + 1]} << 8 | uint32_t{entry[at + 2]} << 16 |
             uint32_t{entry[at + 3]} << 24;
    };
    status_ = entry[kStatus];
    type_ = entry[kType];
    track_ = {.index = index,
              .first_block = le32(kFirstBlock),
              .block_count = le32(kBlockCount),
              .block_size = kSectorSize};
  }

  bool IsUsed() const { return type_ != 0 && track_.block_count != 0; }

  const VORX_WCHAR* GetName(int32_t) override { return kNoName; }  // an image has no drive letter
  uint32_t GetValue() override { return track_.index; }
  uint32_t GetReserved1() override { return 0; }
  uint8_t GetType() override { return type_; }
  uint32_t GetFlags() override { return status_ == kActive ? kFlag0 : 0; }
  uint8_t GetByteValue() override { return status_; }
  uint32_t GetReserved2() override { return 0; }
  const VorxFSBlockTrackInfo* GetTrackInfo() override { return &track_; }

 private:
  static constexpr int kStatus = 0;
  static constexpr int kType = 4;
  static constexpr int kFirstBlock = 8;
  static constexpr int kBlockCount = 12;
  static constexpr uint8_t kActive = 0x80;

  uint8_t status_ = 0;
  uint8_t type_ = 0;
  VorxFSBlockTrackInfo track_{};
};

// The partitions of the master boot record, and a geometry such as a BIOS gives.
class PartitionTable final : public Extension<vorx::IVorxBAExtPartitionInfo> {
 public:
  PartitionTable(const uint8_t* boot_sector, uint64_t blocks) : blocks_(blocks) {
    constexpr int kTable = 446, kEntrySize = 16, kEntries = 4, kSignature = 510;
    if (boot_sector[kSignature] != 0x55 || boot_sector[kSignature + 1] != 0xAA) return;
    for (int i = 0; i < kEntries; ++i) {
      Partition entry(static_cast<uint32_t>(used_.size()), boot_sector + kTable + i * kEntrySize);
      all_.push_back(entry);
      if (entry.IsUsed()) used_.push_back(entry);
    }
  }

  const std::vector<Partition>& used() const { return used_; }

  int32_t GetPartitionCount(int32_t listing) override {
    return static_cast<int32_t>(listing == kInTables ? all_.size() : used_.size());
  }
  vorx::IVorxHDPartition* GetPartition(int32_t index, int32_t listing) override {
    std::vector<Partition>& list = listing == kInTables ? all_ : used_;
    return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[index] : nullptr;
  }
  bool GetGeometry(uint64_t* cylinders, uint64_t* heads, uint64_t* sectors) override {
    *heads = kHeads;
    *sectors = kSectorsPerTrack;
    *cylinders = std::min<uint64_t>(blocks_ / (kHeads * kSectorsPerTrack), kLargestCylinder);
    return true;
  }
  uint64_t GetTotalBlocks() override { return blocks_; }
  bool IsGeometryExact() override { return false; }

 private:
  static constexpr uint64_t kHeads = 255;
  static constexpr uint64_t kSectorsPerTrack = 63;
  static constexpr uint64_t kLargestCylinder = 1023;

  uint64_t blocks_;
  std::vector<Partition> all_;
  std::vector<Partition> used_;
};

// Blocks that hold anything but zeros count as used: restored onto zeros, the disk is the same.
class NonZeroBlocks final : public Extension<vorx::IVorxBAExtUsedBlockMap> {
 public:
  explicit NonZeroBlocks(vorx::IVorxFileSystemBlockAccess& image, uint64_t blocks)
      : image_(image), blocks_(blocks) {}

  FSResult NextRun(uint64_t from, uint64_t last, uint64_t* first, uint64_t* run_last,
                   uint64_t* length) override {
    if (!Scan()) return FSResult::ReadFailed;
    const auto run = std::ranges::upper_bound(runs_, from, {}, &Run::last);
    if (run == runs_.end() || run->first > last) return FSResult::OutOfRange;
    *first = std::max(run->first, from);
    *run_last = std::min(run->last, last);
    *length = *run_last - *first + 1;
    return FSResult::Ok;
  }

  FSResult CountUsed(uint64_t first, uint64_t last, uint64_t limit, uint64_t* used, uint64_t* runs,
                     uint64_t* walked) override {
    *used = *runs = 0;
    *walked = last;
    uint64_t run_first = 0, run_last = 0, length = 0;
    for (uint64_t from = first; *used < limit && from <= last; from = run_last + 1) {
      if (const FSResult result = NextRun(from, last, &run_first, &run_last, &length);
          result == FSResult::OutOfRange) {
        break;
      } else if (result != FSResult::Ok) {
        return result;
      }
      if (*used + length >= limit) {  // the limit ends the walk inside this run
        run_last = run_first + (limit - *used) - 1;
        length = limit - *used;
        *walked = run_last;
      }
      *used += length;
      ++*runs;
    }
    return FSResult::Ok;
  }

 private:
  struct Run {
    uint64_t first;
    uint64_t last;
  };

  // Memory on a cache line: some processors copy what the system reads into memory that is not
  // aligned to one several times slower.
  struct alignas(64) Line {
    uint8_t bytes[64];
  };

  // Once, on the first question.
  bool Scan() {
    if (scanned_) return true;
    constexpr uint64_t kChunk = 2048;  // blocks
    std::vector<Line> lines(kChunk * kSectorSize / sizeof(Line));
    auto* const buffer = reinterpret_cast<uint8_t*>(lines.data());
    for (uint64_t block = 0; block < blocks_; block += kChunk) {
      const uint64_t count = std::min(kChunk, blocks_ - block);
      uint64_t read = 0;
      if (image_.ReadDirect(buffer, block, count, &read) != FSResult::Ok || read != count)
        return false;
      for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* sector = buffer + i * kSectorSize;
        if (std::all_of(sector, sector + kSectorSize, [](uint8_t b) { return b == 0; })) continue;
        const uint64_t at = block + i;
        if (runs_.empty() || runs_.back().last + 1 != at ||
            runs_.back().last - runs_.back().first + 1 == kMostRunBlocks) {
          runs_.push_back({at, at});
        } else {
          runs_.back().last = at;
        }
      }
    }
    scanned_ = true;
    return true;
  }

  vorx::IVorxFileSystemBlockAccess& image_;
  uint64_t blocks_;
  std::vector<Run> runs_;
  bool scanned_ = false;
};

// The disk as a backup sees it: its partitions as tracks, over an image access of 512-byte
// blocks. It is never written, and it stays ours.
class Disk final : public vorx::IVorxFileSystemBlockAccess {
 public:
  void* Destroy(uint32_t) override { return nullptr; }

  explicit Disk(const std::string& path)
      : image_(
            VorxCreateBlockAccessFromImage(ToText(ToPath(path)).c_str(), VORX_BLOCKS_READ_ONLY)) {
    const VorxFSBlockTrackInfo* whole = image_ ? image_->GetTrackInfo(0) : nullptr;
    std::vector<uint8_t> boot_sector(kSectorSize);
    uint64_t read = 0;
    if (!whole || whole->block_count == 0 ||
        image_->ReadDirect(boot_sector.data(), 0, 1, &read) != FSResult::Ok) {
      throw std::runtime_error("cannot read " + path);
    }
    whole_ = *whole;
    table_.emplace(boot_sector.data(), whole_.block_count);
    zeros_.emplace(*image_, whole_.block_count);
  }

  int32_t GetTrackCount() override { return static_cast<int32_t>(table_->used().size()); }
  const VorxFSBlockTrackInfo* GetTrackInfo(int32_t index) override {
    auto* partition = table_->GetPartition(index, vorx::IVorxBAExtPartitionInfo::kAsTracks);
    return partition ? partition->GetTrackInfo() : nullptr;
  }
  const VorxFSBlockTrackInfo* FindTrack(uint64_t block) override {
    for (const Partition& partition : table_->used()) {
      const VorxFSBlockTrackInfo& track = *const_cast<Partition&>(partition).GetTrackInfo();
      if (block >= track.first_block && block - track.first_block < track.block_count)
        return &track;
    }
    return &whole_;
  }
  FSResult Read(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override {
    return image_->Read(buffer, first, count, done);
  }
  FSResult ReadDirect(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override {
    return image_->ReadDirect(buffer, first, count, done);
  }
  FSResult Write(const void*, uint64_t, uint64_t, uint64_t* done) override {
    *done = 0;
    return FSResult::NotSupported;
  }
  FSResult WriteDirect(const void* data, uint64_t first, uint64_t count, uint64_t* done) override {
    return Write(data, first, count, done);
  }
  FSResult Flush() override { return FSResult::Ok; }

  int32_t GetExtensionCount() override { return 2; }
  vorx::IVorxFileSystemBlockAccessExtension* GetExtension(int32_t index) override {
    return index == 0   ? static_cast<vorx::IVorxFileSystemBlockAccessExtension*>(&*table_)
           : index == 1 ? &*zeros_
                        : nullptr;
  }
  vorx::IVorxFileSystemBlockAccessExtension* FindExtension(
      vorx::VorxFSBlockAccessExtensionsType type) override {
    for (int32_t i = 0; i < GetExtensionCount(); ++i) {
      if (GetExtension(i)->GetType() == type) return GetExtension(i);
    }
    return nullptr;
  }

 private:
  VorxPtr<vorx::IVorxFileSystemBlockAccess> image_;
  VorxFSBlockTrackInfo whole_{};
  std::optional<PartitionTable> table_;
  std::optional<NonZeroBlocks> zeros_;
};

// ---- A folder, file by file

// The files and folders of a folder and of all below it, for a FolderTrack, which hands them to
// the engine one record at a time as a data burn does. Links are followed, but not back into a
// folder that holds them; what is neither file nor folder is left out, and said so.
class FolderTree {
 public:
  explicit FolderTree(const fs::path& folder) : nodes_(fs::absolute(folder).native()) {
    AddFolder(fs::absolute(folder), NodeTree::kRoot);
    nodes_.Finish();
  }
  FolderTree(const FolderTree&) = delete;

  const NodeTree& nodes() const { return nodes_; }

 private:
  void AddFolder(const fs::path& folder, NodeTree::Index parent) {
    walk_.List(folder, [&](const FolderEntry& entry) {
      if (!IsText(entry.path.native())) {
        throw std::runtime_error("the name " + ToUtf8(entry.path) + " is no text");
      }
      const NodeTree::Index node =
          nodes_.Add(parent, entry.path.filename().native(), entry.is_folder, entry.folder_time);
      if (entry.is_folder) AddFolder(entry.path, node);
    });
  }

  NodeTree nodes_;
  FolderWalk walk_;
};

// The engine backs up the files of a FAT volume, so the folder becomes one first: a file beside
// the system's other temporary files, which goes with this object.
class FatVolume {
 public:
  explicit FatVolume(const std::string& folder)
      : path_(fs::temp_directory_path() / ("vorx-backup-" + std::to_string(getpid()) + ".iso")) {
    const FolderTree tree(ToPath(folder));
    folder_track::Track settings(VorxCreateIsoTrackEx(nullptr, Text().c_str(), VORX_ISO_FAT));
    if (!settings) throw Failure("cannot describe the folder " + folder);
    const auto track =
        std::make_unique<FolderTrack>(std::move(settings), tree.nodes(), VORX_ISO_FAT);
    const VORX_DEVICE_HANDLE recorder = OpenDevice("");
    if (VorxInitImageRecorder(recorder, ToText(path_).c_str(), 0, VORX_MEDIA_BD) != 0) {
      throw Failure("cannot write " + ToUtf8(path_));
    }
    const VORX_WRITE_DISC disc = {.iso_track = track.get(), .media = VORX_MEDIA_BD};
    VORX_PROGRESS quiet = {.is_aborted = IsInterrupted};
    const int32_t result =
        VorxBurn(recorder, VORX_FORMAT_ISO_AUDIO, &disc, VORX_BURN_WRITE, 0, &quiet);
    // The image recorder is one for the process: a later burn must not write into the volume.
    VorxInitImageRecorder(recorder, nullptr, 0, 0);
    VorxCloseDevice(recorder);
    if (result != VORX_BURN_OK) {
      Remove();
      throw Failure("the files of " + folder + " cannot be read (" + std::to_string(result) + ")");
    }
    access_.reset(VorxCreateBlockAccessFromImage(ToText(path_).c_str(), VORX_BLOCKS_READ_ONLY));
    if (!access_) {
      Remove();
      throw Failure("cannot read " + ToUtf8(path_));
    }
  }
  FatVolume(const FatVolume&) = delete;
  ~FatVolume() {
    access_.reset();
    Remove();
  }

  vorx::IVorxFileSystemBlockAccess* access() const { return access_.get(); }

 private:
  void Remove() const {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }

  const fs::path path_;
  VorxPtr<vorx::IVorxFileSystemBlockAccess> access_;
};

// ---- The burn

class Display : public ProgressDisplay {
 public:
  explicit Display(const Options& options)
      : target_(ToText(ToPath(options.target))), target_path_(options.target) {}

  static int32_t OnDialog(void* display, int32_t request, intptr_t data, intptr_t size) {
    auto& self = *static_cast<Display*>(display);
    switch (request) {
      case VORX_DIALOG_WAIT_FOR_DISC: return self.ShowWait(static_cast<int32_t>(data));
      case VORX_DIALOG_WAIT_REMINDER:
        if (!self.CanAsk()) given_up = true;  // nobody will change the disc
        return VORX_ANSWER_DEFAULT;
      case VORX_DIALOG_MESSAGE_BOX:
        return self.ShowMessage(*reinterpret_cast<const VORX_MESSAGE_BOX*>(data));
      case VORX_DIALOG_BACKUP_TARGET:
        return self.ChooseTarget(*reinterpret_cast<VORX_BACKUP_TARGET*>(data));
      case VORX_DIALOG_IMAGE_FILE_NAME:
        return self.NameNextImage(reinterpret_cast<VORX_WCHAR*>(data), static_cast<size_t>(size));
      case VORX_DIALOG_NO_SPACE_FOR_IMAGE:
        self.image_has_no_room_ = true;
        return VORX_ANSWER_DEFAULT;
      default: return VORX_ANSWER_DEFAULT;
    }
  }

 private:
  int32_t ShowWait(int32_t reason) {
    ShowWaitReason(reason);
    return VORX_ANSWER_DEFAULT;
  }

  // The target of the command line, once: a second question means that it has too little room.
  int32_t ChooseTarget(VORX_BACKUP_TARGET& request) {
    if (std::exchange(target_given_, true)) {
      Print("There is not enough room: " + std::to_string(request.free_bytes >> 20) +
            " MiB are free, and " + std::to_string(request.needed_bytes >> 20) +
            " MiB are needed.");
      return 0;
    }
    if (target_.size() >= request.answer_size) return 0;
    std::copy(target_.begin(), target_.end(), request.answer);
    return 1;
  }

  // The image of each next disc of a backup file by file into files, numbered from 1. An image
  // without room is named once more, which ends the backup with the room that it lacks.
  int32_t NameNextImage(VORX_WCHAR* answer, size_t size) {
    if (!std::exchange(image_has_no_room_, false)) ++images_;
    char number[16];
    std::snprintf(number, sizeof number, "_%03d", images_);
    const Text name = ToText(ToPath(target_path_ + number + ".iso"));
    if (name.size() >= size) return VORX_ANSWER_NO;
    std::copy(name.c_str(), name.c_str() + name.size() + 1, answer);
    return VORX_ANSWER_YES;
  }

  // Questions are asked on a terminal; elsewhere the backup goes on.
  int32_t ShowMessage(const VORX_MESSAGE_BOX& box) {
    const std::string text = ToUtf8(box.text);
    if (box.kind == VORX_MESSAGE_REPORT) {
      Print(text);
      return VORX_ANSWER_DEFAULT;
    }
    if (!CanAsk()) {
      Print("Note: " + text + " Yes, as there is nobody to ask.");
      return VORX_BUTTON_GO_ON;
    }
    return Ask(text) ? VORX_BUTTON_GO_ON : VORX_BUTTON_CANCEL;
  }

  const Text target_;
  const std::string target_path_;
  bool target_given_ = false;
  int images_ = 0;
  bool image_has_no_room_ = false;
};

void Backup(const Options& options) {
  Display display(options);
  const Library library({.idle = {IsInterrupted}, .dialog = {Display::OnDialog, &display}});
  const bool to_drive = IsDriveName(options.target);
  const VORX_DEVICE_HANDLE device = OpenDevice(to_drive ? options.target : "");
  if (to_drive) ExpectDisc(device, options.target);
  std::optional<Disk> disk;
  std::optional<FatVolume> volume;
  vorx::IVorxFileSystemBlockAccess* source = nullptr;
  // A folder becomes a FAT volume first; a disk is read where its first partition lies.
  if (options.files && fs::is_directory(ToPath(options.source))) {
    source = volume.emplace(options.source).access();
  } else {
    source = &disk.emplace(options.source);
  }

  const uint32_t kind = options.files       ? uint32_t{VORX_BACKUP_FILES}
                        : options.used_only ? uint32_t{VORX_BACKUP_USED_SECTORS}
                                            : uint32_t{VORX_BACKUP_SECTORS};
  // Into files, the backup block by block chooses their places itself; file by file, its discs
  // become images, which the image recorder asks names for.
  const bool into_images = options.files && !to_drive;
  const VORX_WRITE_BACKUP record = {
      .kind = kind,
      .access = source,
      .partition = options.files ? 0 : options.partition,
      .media = to_drive      ? VorxGetCurrentMediumType(device)
               : into_images ? VORX_MEDIA_CD
                             : VORX_MEDIA_NONE,
      .flags = to_drive || into_images ? 0u : VORX_BACKUP_TO_HARD_DISK};
  // Each disc of a backup block by block is read back and compared with the disk.
  const uint32_t verify = to_drive && !options.files ? VORX_BURN_VERIFY : 0u;
  VORX_PROGRESS progress = display.Callbacks();
  const int32_t result =
      VorxBurn(device, VORX_FORMAT_BACKUP, &record,
               VORX_BURN_WRITE | VORX_BURN_UNDERRUN_PROTECTION | verify, 0, &progress);
  display.EndLine();
  ExpectDone(result, "backup");
  display.Print("backup: " + options.source + " is backed up to " + options.target);
}

}  // namespace

int main(int argc, char** argv) {
  return RunBurnExample("backup", kUsage, argc, argv, ParseOptions, Backup);
}
