// Writes a DVD-Video folder at once, file by file, through the burn-at-once handle: the example
// delivers each file itself and fills in the addresses of the IFO files from where the engine
// places the files, as a program does that makes the video while it is burned.
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "example_support.h"

#include "progress_display.h"
#include "vorx/file_system_content.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#endif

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

#ifndef _WIN32
// A file that another program cuts short while a view of it is open: reading past its new end
// would end the process with a bus error. Such a page reads as zeros instead, and the cut is
// noted, so that the burn is given up with a message. (Windows does not let a mapped file shrink.)
namespace cut_short {

struct Range {
  std::atomic<const char*> begin{nullptr};
  std::atomic<const char*> end{nullptr};
};

constexpr size_t kMostViews = 8;  // the reader keeps at most four open
std::array<Range, kMostViews> ranges;
std::atomic<bool> noticed{false};
const uintptr_t page_size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));

void OnBusError(int, siginfo_t* info, void*) {
  const auto* address = static_cast<const char*>(info->si_addr);
  for (const Range& range : ranges) {
    if (address >= range.begin && address < range.end) {
      const uintptr_t page = reinterpret_cast<uintptr_t>(address) & ~(page_size - 1);
      if (mmap(reinterpret_cast<void*>(page), page_size, PROT_READ,
               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
        noticed = true;
        return;  // the read is made again, of the zeros
      }
    }
  }
  signal(SIGBUS, SIG_DFL);  // any other bus error ends the process as it would have
}

void Watch() {
  struct sigaction action = {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGBUS, &action, nullptr);
}

void Add(const char* begin, size_t length) {
  for (Range& range : ranges) {
    const char* expected = nullptr;
    if (range.begin.compare_exchange_strong(expected, begin)) {
      range.end = begin + length;
      return;
    }
  }
}

void Remove(const char* begin) {
  for (Range& range : ranges) {
    if (range.begin == begin) {
      range.end = nullptr;
      range.begin = nullptr;
    }
  }
}

}  // namespace cut_short
#endif

// A view of a part of a file, read-only.
class FileView {
 public:
  FileView(const fs::path& path, uint64_t offset, size_t length) : length_(length) {
#ifdef _WIN32
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + ToUtf8(path));
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    if (mapping) {
      data_ = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ,
                                                     static_cast<DWORD>(offset >> 32),
                                                     static_cast<DWORD>(offset), length));
      CloseHandle(mapping);  // the view keeps it
    }
#else
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0) throw std::runtime_error("cannot open " + ToUtf8(path));
    void* view = mmap(nullptr, length, PROT_READ, MAP_SHARED, file, static_cast<off_t>(offset));
    close(file);  // the view keeps it
    if (view != MAP_FAILED) {
      data_ = static_cast<const char*>(view);
      cut_short::Add(data_, length_);
    }
#endif
    if (!data_) throw std::runtime_error("cannot read " + ToUtf8(path));
  }
  ~FileView() {
#ifdef _WIN32
    UnmapViewOfFile(data_);
#else
    cut_short::Remove(data_);
    munmap(const_cast<char*>(data_), length_);
#endif
  }
  FileView(const FileView&) = delete;

  std::string_view bytes() const { return {data_, length_}; }

 private:
  const char* data_ = nullptr;
  const size_t length_;
};

// Hands a file over in pieces straight from the system's cache of it, as a program hands over
// the video that it has made: a thread of its own maps the parts ahead and brings their pages in,
// so that writing a piece copies it once and waits for nothing.
class ReadAhead {
 public:
  explicit ReadAhead(const fs::path& path) : path_(path), size_(fs::file_size(path)) {}
  ~ReadAhead() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    reader_.join();
  }
  ReadAhead(const ReadAhead&) = delete;

  // The next piece, empty at the end of the file; it stays as it is until the next call.
  std::string_view Next() {
    if (at_ == size_) return {};
    if (at_ % kPart == 0) {
      std::unique_lock lock(mutex_);
      if (std::exchange(current_, nullptr)) {
        ready_.pop_front();
        changed_.notify_all();
      }
      changed_.wait(lock, [this] { return !ready_.empty() || failed_; });
      if (ready_.empty()) throw std::runtime_error("cannot read " + ToUtf8(path_));
      current_ = ready_.front().get();
    }
    const size_t within = static_cast<size_t>(at_ % kPart);
    const std::string_view piece = current_->bytes().substr(within, kPiece);
    at_ += piece.size();
    return piece;
  }

 private:
  // Parts are whole multiples of the systems' granularity of views; what is mapped stays small.
  static constexpr uint64_t kPart = 2 * kPiece;
  static constexpr size_t kPartsAhead = 2;  // besides the one being written
  static constexpr size_t kPage = 4096;

  void Read() {
    for (uint64_t offset = 0; offset < size_; offset += kPart) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || ready_.size() <= kPartsAhead; });
        if (stopping_) return;
      }
      std::unique_ptr<FileView> part;
      try {
        part = std::make_unique<FileView>(path_, offset, std::min(kPart, size_ - offset));
      } catch (const std::exception&) {
        const std::lock_guard lock(mutex_);
        failed_ = true;
        changed_.notify_all();
        return;
      }
      // One byte of each page brings the page in.
      const std::string_view bytes = part->bytes();
      char sum = 0;
      for (size_t page = 0; page < bytes.size(); page += kPage) sum += bytes[page];
      touched_ = sum;
      {
        const std::lock_guard lock(mutex_);
        ready_.push_back(std::move(part));
      }
      changed_.notify_all();
    }
  }

  const fs::path path_;
  const uint64_t size_;
  uint64_t at_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<FileView>> ready_;  // the front one is being written
  const FileView* current_ = nullptr;
  bool failed_ = false;
  bool stopping_ = false;
  volatile char touched_ = 0;
  std::thread reader_{[this] { Read(); }};  // last, so that it starts when all else is there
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
#ifndef _WIN32
    if (cut_short::noticed) {
      throw std::runtime_error(ToUtf8(path) + " became shorter while it was written");
    }
#endif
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
#ifndef _WIN32
  cut_short::Watch();
#endif
  try {
    Burn(ToPath(arguments[0]), arguments[1]);
    std::fprintf(stderr, "burn_at_once: %s is written\n", arguments[1].c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "burn_at_once: %s\n", error.what());
    return 1;
  }
}
