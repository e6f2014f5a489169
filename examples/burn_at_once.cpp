// Writes a DVD-Video folder at once, file by file, through the burn-at-once handle: the example
// delivers each file itself and fills in the addresses of the IFO files from where the engine
// places the files, as a program does that makes the video while it is burned.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "example_support.h"

#include "progress_display.h"
#include "vorx/file_system_content.h"

namespace {

namespace fs = std::filesystem;
using namespace example;
using namespace vorx::FileSystemContent;

constexpr char kUsage[] =
    "usage: burn_at_once FOLDER TARGET\n"
    "FOLDER holds VIDEO_TS and any other files; TARGET is a drive (E:) or an image (NAME.iso).\n";

constexpr uint32_t kPiece = 1024 * 1024;

// Fields of the information files that hold addresses, in blocks: of the menu, the titles and
// the last block of the set, its BUP included.
constexpr uint32_t kLastBlock = 0x0C;
constexpr uint32_t kMenuStart = 0xC0;
constexpr uint32_t kTitlesStart = 0xC4;
constexpr uint32_t kTitleTable = 0xC4;  // of the video manager

struct Target {
  Text image;  // empty for a drive
};

int32_t OnDialog(void* target, int32_t request, intptr_t data, intptr_t size) {
  const Text& image = static_cast<Target*>(target)->image;
  if (request != VORX_DIALOG_IMAGE_FILE_NAME || image.empty()) return VORX_ANSWER_DEFAULT;
  if (image.size() >= static_cast<size_t>(size)) return VORX_ANSWER_NO;
  std::copy(image.c_str(), image.c_str() + image.size() + 1, reinterpret_cast<VORX_WCHAR*>(data));
  return VORX_ANSWER_YES;
}

uint32_t Get32(const std::string& bytes, uint32_t at) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
    value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  }
  return value;
}

void Put32(std::string& bytes, uint32_t at, uint32_t value) {
  for (uint32_t i = 0; i < 4 && at + i < bytes.size(); ++i) {
    bytes[at + i] = static_cast<char>(value >> (24 - 8 * i));
  }
}

uint32_t Blocks(uint64_t bytes) { return static_cast<uint32_t>((bytes + 2047) / 2048); }
uint32_t RoundUp16(uint32_t blocks) { return (blocks + 15) / 16 * 16; }

std::string ReadFile(const fs::path& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Hands a file over in pieces, as a program hands over the video that it has made: a thread of its
// own reads the pieces ahead into a few buffers that it fills again once they are written, so that
// writing a piece waits for nothing and the buffers stay in the processor's cache.
class ReadAhead {
 public:
  explicit ReadAhead(const fs::path& path) : path_(path), size_(fs::file_size(path)) {
    stream_.rdbuf()->pubsetbuf(nullptr, 0);  // the pieces go straight into the buffers
    stream_.open(path, std::ios::binary);
    if (!stream_) throw std::runtime_error("cannot open " + ToUtf8(path));
    for (auto& buffer : buffers_) buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    for (size_t index = 0; index < kBuffers; ++index) free_.push_back(index);
    reader_ = std::thread([this] { Read(); });
  }
  ~ReadAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
  }
  ReadAhead(const ReadAhead&) = delete;

  // The next piece, empty at the end of the file; it stays as it is until the next call. Throws
  // when the file cannot be read, or became shorter than it was at the start.
  std::string_view Next() {
    std::unique_lock lock(mutex_);
    if (current_) {
      free_.push_back(*std::exchange(current_, std::nullopt));
      changed_.notify_all();
    }
    changed_.wait(lock, [this] { return !filled_.empty() || failure_ || read_ == size_; });
    if (!filled_.empty()) {
      const Piece piece = filled_.front();
      filled_.pop_front();
      current_ = piece.buffer;
      return {buffers_[piece.buffer].get(), piece.size};
    }
    if (failure_) throw std::runtime_error(ToUtf8(path_) + *failure_);
    return {};
  }

 private:
  static constexpr size_t kBuffers = 4;  // the one being written, and three ahead

  struct Piece {
    size_t buffer;
    size_t size;
  };

  void Read() {
    for (uint64_t at = 0; at < size_;) {
      size_t buffer = 0;
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !free_.empty(); });
        if (stopping_) return;
        buffer = free_.front();
        free_.pop_front();
      }
      const auto wanted = static_cast<size_t>(std::min<uint64_t>(kPiece, size_ - at));
      stream_.read(buffers_[buffer].get(), static_cast<std::streamsize>(wanted));
      const auto got = static_cast<size_t>(std::max<std::streamsize>(stream_.gcount(), 0));
      {
        const std::lock_guard lock(mutex_);
        if (got < wanted) {
          failure_ = stream_.eof() ? " became shorter while it was written" : ": cannot read";
        } else {
          filled_.push_back({buffer, got});
          at += got;
          read_ = at;
        }
      }
      changed_.notify_all();
      if (got < wanted) return;
    }
  }

  const fs::path path_;
  const uint64_t size_;
  std::ifstream stream_;
  std::array<std::unique_ptr<char[]>, kBuffers> buffers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<size_t> free_;
  std::deque<Piece> filled_;
  std::optional<size_t> current_;
  uint64_t read_ = 0;  // of the reader; the end once it equals the size
  std::optional<std::string> failure_;
  bool stopping_ = false;
  std::thread reader_;
};

// The disc described: VIDEO_TS with every file's size, which the example delivers, and the other
// files from their sources.
class Content {
 public:
  explicit Content(const fs::path& folder)
      : container_(static_cast<IFileSystemDescContainer*>(VorxCreateFileSystemContainer())) {
    if (!container_) throw Failure("cannot make the container");
    Add(folder, container_->GetRootContainer(), /*in_video_ts=*/false);
  }
  ~Content() { container_->Release(); }
  Content(const Content&) = delete;

  IFileSystemDescContainer* container() const { return container_; }

 private:
  void Add(const fs::path& folder, IDirectoryContainer* to, bool in_video_ts) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      const Text name = ToText(entry.path().filename());
      if (entry.is_directory()) {
        IDirectoryContainer* below = to->AddDirectory(name.c_str(), 0);
        if (!below) throw Failure("cannot add " + ToUtf8(entry.path()));
        Add(entry.path(), below, entry.path().filename() == "VIDEO_TS");
      } else if (in_video_ts) {
        to->AddProducedFile(name.c_str(), nullptr, entry.file_size(), 0, 0);
      } else {
        to->AddExistingFile(name.c_str(), ToText(entry.path()).c_str(), 0, 0);
      }
    }
  }

  IFileSystemDescContainer* const container_;
};

class Delivery {
 public:
  Delivery(VORX_BAO_HANDLE handle, fs::path video_ts)
      : handle_(handle), video_ts_(std::move(video_ts)) {}

  void All() {
    Deliver("VIDEO_TS.VOB");
    for (int set = 1; set <= 99; ++set) {
      char prefix[24];
      std::snprintf(prefix, sizeof prefix, "VTS_%02d_", set);
      if (!fs::exists(video_ts_ / (std::string(prefix) + "0.IFO"))) continue;
      TitleSet(prefix, set);
    }
    VideoManager();
  }

 private:
  void TitleSet(const std::string& prefix, int set) {
    std::string last;
    for (int part = 0; part <= 9; ++part) {
      const std::string name = prefix + std::to_string(part) + ".VOB";
      if (Deliver(name)) last = name;
    }
    std::string ifo = ReadFile(video_ts_ / (prefix + "0.IFO"));
    const uint32_t start = Open(prefix + "0.IFO");
    // The BUP follows the last VOB.
    const uint32_t bup = at_[last] + Blocks(fs::file_size(video_ts_ / last));
    const std::string menu = prefix + "0.VOB";
    Put32(ifo, kMenuStart, at_.contains(menu) ? at_[menu] - start : 0);
    Put32(ifo, kTitlesStart, at_[prefix + "1.VOB"] - start);
    Put32(ifo, kLastBlock, bup + Blocks(ifo.size()) - 1 - start);
    Write(ifo);
    Open(prefix + "0.BUP");
    Write(ifo);
    title_sets_[set] = start;
  }

  void VideoManager() {
    std::string ifo = ReadFile(video_ts_ / "VIDEO_TS.IFO");
    Open("VIDEO_TS.IFO");
    // VIDEO_TS.VOB follows the room of VIDEO_TS.IFO, and VIDEO_TS.BUP follows VIDEO_TS.VOB,
    // each rounded up to whole ECC blocks of 16.
    const uint32_t room = RoundUp16(Blocks(ifo.size()));
    const bool has_menu = at_.contains("VIDEO_TS.VOB");
    const uint32_t menu_blocks = has_menu ? Blocks(fs::file_size(video_ts_ / "VIDEO_TS.VOB")) : 0;
    Put32(ifo, kMenuStart, has_menu ? at_["VIDEO_TS.VOB"] : 0);
    Put32(ifo, kLastBlock, room + RoundUp16(menu_blocks) + Blocks(ifo.size()) - 1);
    const uint32_t table = Get32(ifo, kTitleTable) * 2048;
    const uint32_t titles = Get32(ifo, table) >> 16;
    for (uint32_t title = 0; title < titles; ++title) {
      const uint32_t entry = table + 8 + title * 12;
      if (entry + 12 > ifo.size()) break;
      Put32(ifo, entry + 8, title_sets_[static_cast<uint8_t>(ifo[entry + 6])]);
    }
    Write(ifo);
    Open("VIDEO_TS.BUP");
    Write(ifo);
  }

  // False when the folder has no such file.
  bool Deliver(const std::string& name) {
    const fs::path path = video_ts_ / name;
    if (!fs::exists(path)) return false;
    Open(name);
    ReadAhead pieces(path);
    for (std::string_view piece = pieces.Next(); !piece.empty(); piece = pieces.Next()) {
      Write(piece);
    }
    return true;
  }

  uint32_t Open(const std::string& name) {
    uint32_t sector = 0;
    Check(VorxBAOOpenFile(handle_, name.c_str(), &sector), "cannot open " + name);
    return at_[name] = sector;
  }

  void Write(std::string_view bytes) {
    uint32_t taken = 0;
    Check(VorxBAOWriteToFile(handle_, bytes.data(), static_cast<uint32_t>(bytes.size()), &taken),
          "cannot write");
    if (taken < bytes.size()) throw std::runtime_error("a file ends inside a block");
  }

  static void Check(int32_t result, const std::string& what) {
    if (result == VORX_BAO_ABORTED) throw std::runtime_error("the burn was aborted");
    if (result != VORX_BAO_OK) throw Failure(what);
  }

  VORX_BAO_HANDLE handle_;
  const fs::path video_ts_;
  std::map<std::string, uint32_t> at_;
  std::map<int, uint32_t> title_sets_;
};

void Burn(const fs::path& folder, const std::string& target_name) {
  Target target;
  if (!IsDriveName(target_name)) target.image = ToText(ToPath(target_name));
  const Library library({.idle = {IsInterrupted}, .dialog = {OnDialog, &target}});
  const VORX_DEVICE_HANDLE device = OpenDevice(target_name);
  const Content content(folder);
  const VORX_BURN_AT_ONCE parameters = {.buffer_folder = "", .container = content.container()};
  ProgressDisplay display;
  VORX_PROGRESS progress = display.Callbacks();
  VORX_BAO_HANDLE handle = nullptr;
  const int32_t created =
      VorxBAOCreateHandle(device, &parameters, VORX_BURN_NO_EJECT, 0, &progress, &handle);
  if (created == VORX_BAO_ABORTED) throw std::runtime_error("the burn was aborted");
  if (created != VORX_BAO_OK) throw Failure("the burn cannot begin");
  try {
    Delivery(handle, folder / "VIDEO_TS").All();
  } catch (...) {
    VorxBAOCloseHandle(handle, interrupted ? VORX_BAO_CLOSE_ABORTED : VORX_BAO_CLOSE_FAILED);
    display.EndLine();
    throw;
  }
  const int32_t result = VorxBAOCloseHandle(handle, 0);
  display.EndLine();
  if (result == VORX_BAO_ABORTED) throw std::runtime_error("the burn was aborted");
  if (result != VORX_BAO_OK) throw Failure("the burn failed");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = GetArguments(argc, argv);
  if (arguments.size() != 2 || !fs::is_directory(ToPath(arguments[0]) / "VIDEO_TS")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  InterruptOnEndingSignals();
  try {
    Burn(ToPath(arguments[0]), arguments[1]);
    std::fprintf(stderr, "burn_at_once: %s is written\n", arguments[1].c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "burn_at_once: %s\n", error.what());
    return 1;
  }
}
