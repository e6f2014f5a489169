// Lists or extracts the files of a disc or of an image.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>

#include "example_support.h"
#include "vorx/block_devices.h"
#include "vorx/burn.h"
#include "vorx/helpers.h"
#include "vorx/volume_extensions.h"

#ifdef _WIN32
#include <regex>
#endif

namespace {

namespace fs = std::filesystem;
using namespace example;
using vorx::FSResult;
using Entry = vorx::IVorxFileSystemEntry;

constexpr char kUsage[] =
    "usage: read_disc SOURCE [FOLDER]\n"
    "Lists the last session of SOURCE, an image file or a drive (E:), or extracts it into FOLDER.\n"
    "The audio tracks of a CD are listed with their lengths and CD-TEXT, and extracted as\n"
    "\"Track NN.wav\" beside the files. Nothing that is in FOLDER already is replaced.\n"
    "  --help   show this and end\n";

template <typename Extension, typename Holder>
Extension* FindExtension(Holder& holder) {
  return static_cast<Extension*>(holder.FindExtension(Extension::kType));
}

struct AudioTrack {
  int32_t index;  // on the disc, from 0
  int32_t number;
  int32_t start_block;
  int32_t block_count;
  std::string performer;  // from CD-TEXT; empty without
  std::string title;
};

// The audio tracks of the disc in the drive; none for other discs.
std::vector<AudioTrack> ReadAudioTracks(VORX_DEVICE_HANDLE device) {
  const Block<VORX_DISC_INFO> disc(VorxGetCDInfo(device, 0));
  // The wide record, as the other one has the texts in the system's code page.
  const Block<VORX_CD_TEXT_INFO> texts(VorxGetCDTextInfo(device, 0));
  const auto text = [&](uint32_t index, bool title) -> std::string {
    if (!texts || index >= texts->track_count) return "";
    const VORX_CD_TEXT_TRACK& track = texts->tracks[index];
    return ToUtf8(fs::path(Text(title ? track.title : track.performer)));
  };
  std::vector<AudioTrack> tracks;
  for (uint32_t i = 0; disc && i < disc->track_count; ++i) {
    const VORX_TRACK_INFO& track = disc->tracks[i];
    if (track.type != VORX_TRACK_AUDIO) continue;
    tracks.push_back({static_cast<int32_t>(i), static_cast<int32_t>(track.number),
                      static_cast<int32_t>(track.start_block),
                      static_cast<int32_t>(track.block_count), text(i, false), text(i, true)});
  }
  return tracks;
}

bool IsAudio(const std::vector<AudioTrack>& tracks, int32_t index) {
  return std::ranges::any_of(tracks, [&](const AudioTrack& track) { return track.index == index; });
}

// The file systems of the last track that has any, and that track.
std::pair<VorxPtr<vorx::IVorxMediumDriver>, int32_t> OpenLastSession(
    vorx::IVorxFileSystemBlockAccess& access, const std::vector<AudioTrack>& audio) {
  VorxPtr<vorx::IVorxMediumDriver> driver;
  int32_t track = access.GetTrackCount() - 1;
  for (; track >= 0; --track) {
    if (IsAudio(audio, track)) continue;
    driver.reset(VorxCreateFileSystemDriverFromBlockAccess(
        &access, track, VORX_DRIVER_CALLER_KEEPS_ACCESS, nullptr));
    if (driver) break;
    // It may be a damaged session, and then the files are those of an older one.
    if (track > 0 && access.GetTrackInfo(track)->read_state == vorx::TrackReadState::Normal) {
      std::fprintf(stderr, "Left out, as no file system can be read there: track %d\n", track + 1);
    }
  }
  return {std::move(driver), track};
}

// The file systems of one track of an image, read apart from any other reading of it.
struct Session {
  VorxPtr<vorx::IVorxFileSystemBlockAccess> access;  // first, so that it outlives the driver
  VorxPtr<vorx::IVorxMediumDriver> driver;
};

Session OpenSession(const fs::path& image, int32_t track) {
  Session session{VorxPtr<vorx::IVorxFileSystemBlockAccess>(
                      VorxCreateBlockAccessFromImage(ToText(image).c_str(), VORX_BLOCKS_READ_ONLY)),
                  nullptr};
  if (session.access) {
    session.driver.reset(VorxCreateFileSystemDriverFromBlockAccess(
        session.access.get(), track, VORX_DRIVER_CALLER_KEEPS_ACCESS, nullptr));
  }
  return session;
}

// How much of its files' names a volume keeps: names that a file system cut are shorter, and '_'
// stands where it refused a character.
int64_t NamesKept(Entry& folder, int depth = 0) {
  constexpr int kDeepestFolder = 255;
  int64_t kept = 0;
  Entry* child = nullptr;
  for (folder.GetFirstChild(&child); child; folder.GetNextChild(&child)) {
    const std::basic_string_view<VORX_WCHAR> name =
        child->GetName() ? child->GetName() : std::basic_string_view<VORX_WCHAR>();
    kept += static_cast<int64_t>(name.size()) - 2 * std::ranges::count(name, u'_');
    if (child->IsDirectory() && depth < kDeepestFolder) kept += NamesKept(*child, depth + 1);
  }
  return kept;
}

// Of equals, Rock Ridge wins, whose names are the bytes that the source had, and then the volume
// whose file system holds the most.
using Merit = std::tuple<int64_t, bool, uint32_t>;

// None for a volume without a root.
std::optional<Merit> MeritOf(vorx::IVorxMediumDriver& driver, int32_t index) {
  const VorxPtr<vorx::IVorxFileSystemVolume> volume(driver.GetVolume(index));
  if (!volume) return std::nullopt;
  const VorxPtr<Entry> root(volume->GetRootEntry());
  if (!root) return std::nullopt;
  const auto* properties = FindExtension<vorx::IVorxFSVolumeExtProperties>(*volume);
  return Merit{NamesKept(*root), volume->GetType() == vorx::VorxFSVolumeType::RockRidge,
               properties ? properties->GetVolumeRank() : 0};
}

// Each volume's names are all read, so an image's volumes are weighed at once, each but the first
// on a thread of its own with its own view of the image; a drive's volumes one after another.
std::vector<std::optional<Merit>> WeighVolumes(vorx::IVorxMediumDriver& driver,
                                               std::vector<Session> others) {
  const int32_t count = driver.GetVolumeCount();
  std::vector<std::optional<Merit>> merits(count);
  std::vector<char> weighed(count, false);
  std::vector<std::exception_ptr> failures(count);
  std::vector<std::thread> threads;
  for (int32_t i = 1; i < count && i <= static_cast<int32_t>(others.size()); ++i) {
    vorx::IVorxMediumDriver* other = others[i - 1].driver.get();
    if (!other || other->GetVolumeCount() != count) continue;
    weighed[i] = true;
    threads.emplace_back([&, other, i] {
      try {
        merits[i] = MeritOf(*other, i);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    });
  }
  for (int32_t i = 0; i < count; ++i) {
    if (!weighed[i]) merits[i] = MeritOf(driver, i);
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return merits;
}

// The root of the volume that keeps the most names whole. `others` are views of the same session
// for weighing its volumes at once; there may be none.
VorxPtr<Entry> OpenBestRoot(vorx::IVorxMediumDriver& driver, std::vector<Session> others) {
  const std::vector<std::optional<Merit>> merits = WeighVolumes(driver, std::move(others));
  std::optional<int32_t> best;
  for (int32_t i = 0; i < static_cast<int32_t>(merits.size()); ++i) {
    if (merits[i] && (!best || *merits[i] > *merits[*best])) best = i;
  }
  if (!best) return nullptr;
  const VorxPtr<vorx::IVorxFileSystemVolume> volume(driver.GetVolume(*best));
  return VorxPtr<Entry>(volume ? volume->GetRootEntry() : nullptr);
}

std::optional<std::chrono::sys_seconds> TimeOf(Entry& entry) {
  using namespace std::chrono;
  vorx::VorxFSTime t;
  if (entry.GetModificationTime(&t) != FSResult::Ok) return std::nullopt;
  return sys_days(year(t.year) / t.month / t.day) +
         hours(t.hour - t.zone_hours - t.daylight_hours) + minutes(t.minute) + seconds(t.second);
}

// The clocks' nanoseconds overflow outside these years.
bool IsClockTime(std::chrono::sys_seconds time) {
  using namespace std::chrono;
  return time >= sys_days(1900y / 1 / 1) && time <= sys_days(2262y / 1 / 1);
}

// Not every file system takes every time.
void TrySetTime(const fs::path& path, std::chrono::sys_seconds time) {
  using namespace std::chrono;
  if (!IsClockTime(time)) return;
  std::error_code ignored;
  fs::last_write_time(path, file_clock::from_sys(time), ignored);
}

// Rock Ridge also records links and devices, which have no data.
bool IsFileOrFolder(Entry& entry) {
  if (entry.IsDirectory() || entry.GetSize() > 0) return true;
  const auto* posix = FindExtension<vorx::IVorxFSExtPosix>(entry);
  return !posix || S_ISREG(posix->GetMode());
}

#ifdef _WIN32
// Windows takes these for devices in every folder, whatever their extension.
bool IsDeviceName(const fs::path& name) {
  static const std::wregex devices(
      LR"((CON|PRN|AUX|NUL|CONIN\$|CONOUT\$|(COM|LPT)[0-9\xB9\xB2\xB3]) *(\..*)?)",
      std::regex::icase);
  return std::regex_match(name.native(), devices);
}
#endif

// A disc can hold any name, also one that would lead out of the folder.
bool IsPlainName(const fs::path& name) {
  if (name.empty() || name != name.filename() || name == "." || name == "..") return false;
#ifdef _WIN32
  // A colon names a stream, and dots and blanks at the end are dropped.
  const std::wstring& text = name.native();
  if (text.find(L':') != text.npos || text.back() == L'.' || text.back() == L' ') return false;
  if (IsDeviceName(name)) return false;
#endif
  return true;
}

// A disc's name may hold half of a surrogate pair, which is no character: it becomes U+FFFD.
Text WithoutHalfPairs(Text name) {
  const auto is_half = [](char16_t c, char16_t first) { return (c & 0xFC00) == first; };
  for (size_t i = 0; i < name.size(); ++i) {
    if (is_half(name[i], 0xD800) && i + 1 < name.size() && is_half(name[i + 1], 0xDC00)) {
      ++i;
    } else if (is_half(name[i], 0xD800) || is_half(name[i], 0xDC00)) {
      name[i] = u'\uFFFD';
    }
  }
  return name;
}

// Without the characters that would control the terminal.
std::string Printable(std::string text) {
  std::ranges::replace_if(
      text, [](unsigned char c) { return std::iscntrl(c); }, '?');
  return text;
}

std::string Printable(const fs::path& path) {
  const std::u8string utf8 = path.generic_u8string();
  return Printable(std::string(utf8.begin(), utf8.end()));
}

// A file that did not exist before; so it is no link either. Unless it is completed, it is removed.
// Where the system allows, it is made in a folder that is already open, so that its path is looked
// up once per folder, and it gets its time before it is closed.
class NewFile {
 public:
  explicit NewFile(const fs::path& path, int folder = kNoFolder, const fs::path& name = {})
      : path_(path), folder_(folder), name_(name) {
#ifdef _WIN32
    file_ = _wopen(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_BINARY, S_IREAD | S_IWRITE);
#else
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    file_ = folder == kNoFolder ? open(path.c_str(), kFlags, 0666)
                                : openat(folder, name.c_str(), kFlags, 0666);
#endif
    if (file_ < 0) throw std::runtime_error(std::strerror(errno));
  }
  NewFile(const NewFile&) = delete;
  ~NewFile() {
    if (file_ >= 0) close(file_);
    if (complete_) return;
#ifndef _WIN32
    if (folder_ != kNoFolder) {
      unlinkat(folder_, name_.c_str(), 0);
      return;
    }
#endif
    std::error_code ignored;
    fs::remove(path_, ignored);
  }

  static constexpr int kNoFolder = -1;

  void Write(const char* bytes, size_t count) {
    while (count > 0) {
      const auto written = write(file_, bytes, count);
      if (written < 0) throw std::runtime_error(std::strerror(errno));
      bytes += written;
      count -= written;
    }
  }

  // Gives the file its time, where the file system takes it, and closes it.
  void Complete(const std::optional<std::chrono::sys_seconds>& time) {
#ifndef _WIN32
    if (time) SetTime(*time);
#endif
    if (close(std::exchange(file_, -1)) != 0) throw std::runtime_error(std::strerror(errno));
    complete_ = true;
#ifdef _WIN32
    if (time) TrySetTime(path_, *time);
#endif
  }

 private:
#ifndef _WIN32
  void SetTime(std::chrono::sys_seconds time) {
    if (!IsClockTime(time)) return;
    const timespec times[] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT},
                              {.tv_sec = time.time_since_epoch().count(), .tv_nsec = 0}};
    futimens(file_, times);
  }
#endif

  const fs::path& path_;
  const int folder_;
  const fs::path& name_;
  int file_;
  bool complete_ = false;
};

using Time = std::optional<std::chrono::sys_seconds>;

// The contents of a small file.
struct Bytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;

  void Append(const char* more, size_t count) {
    auto longer = std::unique_ptr<char[]>(new char[size + count]);
    std::copy_n(data.get(), size, longer.get());
    std::copy_n(more, count, longer.get() + size);
    data = std::move(longer);
    size += count;
  }
};

// A folder that files are extracted into.
struct Folder {
  fs::path path;
  size_t writer;  // the one thread that writes into it
};

// Creating, filling and closing a file costs the system more than reading it from the disc, so
// small files are written on threads of their own while the disc is read on. Each folder has one
// writer, so that they do not wait for each other at the folder that they write into. What waits
// to be written is bounded.
class FileWriter {
 public:
  using Complaint = std::function<void(const fs::path&, const char*)>;

  explicit FileWriter(Complaint complain)
      : complain_(std::move(complain)), writer_([this] { Work(); }) {}
  FileWriter(const FileWriter&) = delete;
  ~FileWriter() { Finish(); }

  // Writes the bytes into a new file of the folder, and gives it the time.
  void Add(std::shared_ptr<const Folder> folder, fs::path name, Bytes bytes, Time time) {
    std::vector<std::deque<Job>> written;  // goes after the lock
    std::unique_lock lock(mutex_);
    written.swap(written_);
    has_room_.wait(lock, [&] { return queued_bytes_ < kMostQueuedBytes; });
    queued_bytes_ += bytes.size;
    jobs_.push_back({std::move(folder), std::move(name), std::move(bytes), time});
    // Waking the writer costs the system a call, so it is woken for a batch of files.
    if (jobs_.size() >= kJobsPerWake || queued_bytes_ >= kMostQueuedBytes) has_job_.notify_one();
  }

  // Returns once every file is written.
  void Finish() {
    {
      const std::lock_guard lock(mutex_);
      finishing_ = true;
    }
    has_job_.notify_one();
    if (writer_.joinable()) writer_.join();
    CloseFolder();
  }

 private:
  static constexpr size_t kMostQueuedBytes = 2 << 20;
  static constexpr size_t kJobsPerWake = 64;

  struct Job {
    std::shared_ptr<const Folder> folder;
    fs::path name;
    Bytes bytes;
    Time time;
  };

  void Work() {
    std::unique_lock lock(mutex_);
    while (true) {
      has_job_.wait(lock, [&] { return finishing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      // All that waits at once, so that the threads seldom meet at the lock.
      std::deque<Job> taken = std::exchange(jobs_, {});
      lock.unlock();
      size_t written = 0;
      for (const Job& job : taken) {
        Write(job);
        written += job.bytes.size;
      }
      lock.lock();
      // The reading thread made them, and it frees them too: threads that free each other's
      // memory wait for each other at the allocator.
      written_.push_back(std::move(taken));
      queued_bytes_ -= written;
      has_room_.notify_one();
    }
  }

  void Write(const Job& job) {
    const fs::path path = job.folder->path / job.name;
    try {
      NewFile target(path, OpenFolder(job.folder), job.name);
      target.Write(job.bytes.data.get(), job.bytes.size);
      target.Complete(job.time);
    } catch (const std::exception& error) {
      complain_(path, error.what());
    }
  }

  // The folder of the last file stays open, as the files of a folder come one after another.
  int OpenFolder([[maybe_unused]] const std::shared_ptr<const Folder>& folder) {
#ifdef _WIN32
    return NewFile::kNoFolder;
#else
    if (folder == open_folder_) return folder_file_;
    CloseFolder();
    // Made by this program just before, so it is no link; without it the file's path serves.
    folder_file_ = open(folder->path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_file_ < 0) folder_file_ = NewFile::kNoFolder;
    open_folder_ = folder;
    return folder_file_;
#endif
  }

  void CloseFolder() {
    if (folder_file_ != NewFile::kNoFolder) close(folder_file_);
    folder_file_ = NewFile::kNoFolder;
    open_folder_.reset();
  }

  const Complaint complain_;
  std::shared_ptr<const Folder> open_folder_;
  int folder_file_ = NewFile::kNoFolder;
  std::mutex mutex_;
  std::condition_variable has_job_;
  std::condition_variable has_room_;
  std::deque<Job> jobs_;
  std::vector<std::deque<Job>> written_;
  size_t queued_bytes_ = 0;
  bool finishing_ = false;
  std::thread writer_;  // last, so that it starts when all else is there
};

// Goes on after a failure, so that all that can be read is.
class Reader {
 public:
  explicit Reader(bool extracts) : extracts_(extracts) {
    if (!extracts) return;
    const auto complain = [this](const fs::path& path, const char* problem) {
      Complain(path, problem);
    };
    const size_t cores = std::thread::hardware_concurrency();
    const size_t count = std::clamp<size_t>(cores > 1 ? cores - 1 : 1, 1, kMostWriters);
    for (size_t i = 0; i < count; ++i) writers_.push_back(std::make_unique<FileWriter>(complain));
  }

  // False when anything failed.
  bool Run(Entry& root, const fs::path& path) {
    ReadFolder(root, path);
    for (const auto& writer : writers_) writer->Finish();
    // Writing into a folder changes its time, so the folders get theirs last, the deepest first.
    for (const auto& [folder, time] : folder_times_) TrySetTime(folder, time);
    return succeeded_;
  }

 private:
  void ReadFolder(Entry& entry, const fs::path& path) {
    // The folders take turns at the writers.
    const auto folder = std::make_shared<const Folder>(
        Folder{path, writers_.empty() ? 0 : folder_count_++ % writers_.size()});
    Entry* child = nullptr;
    FSResult result = entry.GetFirstChild(&child);
    for (; child; result = entry.GetNextChild(&child)) ReadEntry(*child, folder);
    if (result != FSResult::Ok) Complain(path / "", "the folder cannot be read");
  }

  void ReadEntry(Entry& entry, const std::shared_ptr<const Folder>& folder) {
    fs::path name;
    try {
      name = WithoutHalfPairs(entry.GetName() ? entry.GetName() : Text());
      if (!IsPlainName(name)) {
        const std::string problem = "unusable name " + Printable(name);
        name.clear();
        throw std::runtime_error(problem);
      }
      if (!extracts_) {
        List(entry, folder->path / name);
      } else if (!IsFileOrFolder(entry)) {
        std::fprintf(stderr, "Left out, as it is no file: %s\n",
                     Printable(folder->path / name).c_str());
      } else if (!entry.IsDirectory() && entry.GetSize() <= kLargestWrittenApart) {
        // Its path is only made where it is written.
        auto bytes = ReadWhole(entry);
        writers_[folder->writer]->Add(folder, std::move(name), std::move(bytes), TimeOf(entry));
      } else {
        Extract(entry, folder->path / name);
      }
    } catch (const std::exception& error) {
      Complain(folder->path / name, error.what());
    }
  }

  void List(Entry& entry, const fs::path& path) {
    const std::time_t seconds =
        TimeOf(entry).value_or(std::chrono::sys_seconds()).time_since_epoch().count();
    char time[32] = "";
    if (const std::tm* local = std::localtime(&seconds))
      std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", local);
    std::printf("%12" PRIu64 "  %-19s  %s%s\n", entry.GetSize(), time, Printable(path).c_str(),
                entry.IsDirectory() ? "/" : "");
    if (entry.IsDirectory()) ReadFolder(entry, path);
  }

  // A folder, or a file too large to wait for a writer.
  void Extract(Entry& entry, const fs::path& path) {
    if (entry.IsDirectory()) {
      // One that is there already might be a link to anywhere.
      if (!fs::create_directory(path)) throw std::runtime_error("it exists already");
      ReadFolder(entry, path);
      if (const auto time = TimeOf(entry)) folder_times_.emplace_back(path, *time);
    } else {
      CopyData(entry, path);
    }
  }

  static VorxPtr<vorx::IVorxFileSystemFileHandle> Open(Entry& entry) {
    vorx::IVorxFileSystemFileHandle* opened = nullptr;
    if (entry.OpenFile(&opened) != FSResult::Ok)
      throw std::runtime_error("the file cannot be opened");
    return VorxPtr<vorx::IVorxFileSystemFileHandle>(opened);
  }

  // Read straight into the bytes that are written, which need no clearing first; a file that holds
  // more than its size said still comes whole.
  Bytes ReadWhole(Entry& entry) {
    const auto source = Open(entry);
    const auto size = static_cast<size_t>(entry.GetSize());  // small, as its caller saw
    Bytes bytes{std::unique_ptr<char[]>(new char[size]), size};
    size_t filled = 0;
    while (true) {
      const bool has_room = filled < bytes.size;
      char* into = has_room ? bytes.data.get() + filled : buffer_.data();
      const size_t room = has_room ? bytes.size - filled : buffer_.size();
      const int64_t count = source->Read(into, room);
      if (count < 0) throw std::runtime_error("the file cannot be read");
      if (count == 0) break;
      if (!has_room) bytes.Append(into, static_cast<size_t>(count));
      filled += static_cast<size_t>(count);
    }
    bytes.size = filled;
    return bytes;
  }

  void CopyData(Entry& entry, const fs::path& path) {
    const auto source = Open(entry);
    NewFile target(path);
    while (const int64_t count = source->Read(buffer_.data(), buffer_.size())) {
      if (count < 0) throw std::runtime_error("the file cannot be read");
      target.Write(buffer_.data(), static_cast<size_t>(count));
    }
    target.Complete(TimeOf(entry));
  }

  // Any thread may complain.
  void Complain(const fs::path& path, const char* problem) {
    const std::lock_guard lock(complaints_);
    std::fprintf(stderr, "read_disc: %s: %s\n", Printable(path).c_str(), problem);
    succeeded_ = false;
  }

  static constexpr uint64_t kLargestWrittenApart = 1 << 20;
  // Enough to keep up with the thread that reads the disc.
  static constexpr size_t kMostWriters = 3;

  const bool extracts_;
  std::vector<char> buffer_ = std::vector<char>(256 << 10);
  std::mutex complaints_;
  bool succeeded_ = true;
  std::vector<std::pair<fs::path, std::chrono::sys_seconds>> folder_times_;
  size_t folder_count_ = 0;
  std::vector<std::unique_ptr<FileWriter>> writers_;  // last, so that they finish first
};

// Blocks as minutes, seconds and frames, as CD players count them.
std::string Length(int32_t blocks) {
  constexpr int32_t kFramesPerSecond = 75;
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d.%02d", blocks / kFramesPerSecond / 60,
                blocks / kFramesPerSecond % 60, blocks % kFramesPerSecond);
  return text;
}

std::string TrackFileName(int32_t number) {
  char name[32];
  std::snprintf(name, sizeof name, "Track %02d.wav", number);
  return name;
}

void ListAudio(const std::vector<AudioTrack>& tracks) {
  for (const AudioTrack& track : tracks) {
    std::string texts = track.performer;
    if (!track.performer.empty() && !track.title.empty()) texts += " - ";
    texts += track.title;
    std::printf("Track %02d  %s  %s\n", track.number, Length(track.block_count).c_str(),
                Printable(texts).c_str());
  }
}

// Goes on after a track that fails, so that all that can be read is.
bool ExtractAudio(VORX_DEVICE_HANDLE device, const std::vector<AudioTrack>& tracks,
                  const fs::path& folder) {
  bool succeeded = true;
  for (const AudioTrack& track : tracks) {
    const fs::path path = folder / TrackFileName(track.number);
    std::error_code unknown;
    if (fs::exists(fs::symlink_status(path, unknown))) {
      std::fprintf(stderr, "read_disc: %s: it exists already\n", Printable(path).c_str());
      succeeded = false;
      continue;
    }
    const std::string name = path.string();
    VORX_DATA_EXCHANGE target = {.kind = VORX_EXCHANGE_WAV_FILE};
    target.data.long_file_name.name = name.c_str();
    if (VorxDAE(device, track.start_block, track.block_count, &target, 0, nullptr) != VORX_DAE_OK) {
      std::fprintf(stderr, "read_disc: %s\n", Failure(Printable(path)).what());
      fs::remove(path, unknown);
      succeeded = false;
    }
  }
  return succeeded;
}

bool ReadDisc(const std::string& source, const std::optional<fs::path>& folder) {
  const Library library;
  const VORX_DEVICE_HANDLE device = IsDriveName(source) ? OpenDevice(source) : nullptr;
  if (device) ExpectDisc(device, source);
  std::error_code unknown;
  if (!device && !fs::exists(ToPath(source), unknown) && !unknown)
    throw std::runtime_error(source + " does not exist");
  const VorxPtr<vorx::IVorxFileSystemBlockAccess> access(
      device
          ? VorxCreateBlockReaderInterface(device, VORX_BLOCKS_READ_ONLY)
          : VorxCreateBlockAccessFromImage(ToText(ToPath(source)).c_str(), VORX_BLOCKS_READ_ONLY));
  const std::vector<AudioTrack> audio =
      device ? ReadAudioTracks(device) : std::vector<AudioTrack>{};
  auto [driver, track] = access ? OpenLastSession(*access, audio)
                                : std::pair<VorxPtr<vorx::IVorxMediumDriver>, int32_t>();
  std::vector<Session> others;
  for (int32_t i = 1; driver && !device && i < driver->GetVolumeCount(); ++i)
    others.push_back(OpenSession(ToPath(source), track));
  const auto root = driver ? OpenBestRoot(*driver, std::move(others)) : nullptr;
  if (!root && audio.empty()) throw Failure("no file system can be read from " + source);
  if (folder) fs::create_directories(*folder);
  const bool files = !root || Reader(folder.has_value()).Run(*root, folder.value_or(""));
  if (!folder) {
    ListAudio(audio);
    return files;
  }
  return ExtractAudio(device, audio, *folder) && files;
}

}  // namespace

// Throws UsageError for a command line that is not as kUsage says.
void CheckArguments(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    if (argument.starts_with("--")) throw UsageError("unknown option " + argument);
  }
  if (arguments.empty()) throw UsageError("it takes a source");
  if (arguments.size() > 2) throw UsageError("it takes a source and at most a folder");
}

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = GetArguments(argc, argv);
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  try {
    CheckArguments(arguments);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "read_disc: %s\n%s", error.what(), kUsage);
    return 2;
  }
  try {
    const auto folder = arguments.size() > 1 ? std::optional(ToPath(arguments[1])) : std::nullopt;
    return ReadDisc(arguments[0], folder) ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "read_disc: %s\n", error.what());
    return 1;
  }
}
