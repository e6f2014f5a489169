#include "tests/support/simulated_drive/device/store.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "formats/cd/sub_channel.h"
#include "platform/file_system.h"
#include "platform/unicode.h"

namespace vorx::test {
namespace {

bool HasMedium(const DriveState& state) { return state.disc.present() && !state.tray_open; }

template <typename T>
std::string_view BytesOf(const T& object) {
  return {reinterpret_cast<const char*>(&object), sizeof object};
}

}  // namespace

uint32_t SectorFile::block_count() const {
  Flush();
  std::error_code missing;
  const uint64_t size = std::filesystem::file_size(path_, missing);
  return missing ? 0 : static_cast<uint32_t>((size + block_size_ - 1) / block_size_);
}

std::fstream* SectorFile::Stream(bool create) const {
  constexpr auto kUpdate = std::ios::binary | std::ios::in | std::ios::out;
  if (!stream_) {
    // Unbuffered: each write reaches the file at once, as other readers of it expect.
    auto stream = std::make_unique<std::fstream>();
    stream->rdbuf()->pubsetbuf(nullptr, 0);
    stream->open(path_, kUpdate);
    // A disc that may only be read still reads; writing to it fails.
    if (!stream->is_open()) stream->open(path_, std::ios::binary | std::ios::in);
    if (!stream->is_open()) {
      if (!create) return nullptr;
      stream->open(path_, std::ios::binary | std::ios::out);
      stream->close();
      stream->open(path_, kUpdate);
    }
    Require(stream->is_open(), Sense::InternalFailure);
    stream_ = std::move(stream);
  }
  return stream_.get();
}

void SectorFile::Read(uint64_t offset, std::span<uint8_t> bytes) const {
  Flush();
  position_.reset();
  std::fstream* file = Stream(false);
  size_t done = 0;
  if (file) {
    file->seekg(offset).read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    done = std::max<std::streamsize>(file->gcount(), 0);
    file->clear();  // a read behind the end is no failure
  }
  std::ranges::fill(bytes.subspan(done), 0);
}

void SectorFile::Write(uint64_t offset, std::span<const uint8_t> bytes) const {
  // Whole commands' worth go out as they come; single blocks are gathered.
  constexpr size_t kLargestGathered = 4 * kRawSectorSize;
  if (!gathered_.empty() && offset != gathered_at_ + gathered_.size()) Flush();
  if (bytes.size() > kLargestGathered) {
    Flush();
    return WriteNow(offset, bytes);
  }
  if (gathered_.empty()) gathered_at_ = offset;
  gathered_.insert(gathered_.end(), bytes.begin(), bytes.end());
}

void SectorFile::WriteNow(uint64_t offset, std::span<const uint8_t> bytes) const {
  std::fstream& file = *Stream(true);
  // Writes that follow each other need no seek between them.
  if (position_ != offset) file.seekp(offset);
  position_.reset();
  file.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Require(file.good(), Sense::InternalFailure);
  position_ = offset + bytes.size();
}

void SectorFile::Flush() const {
  if (gathered_.empty()) return;
  try {
    WriteNow(gathered_at_, gathered_);
  } catch (const Refusal&) {
    gathered_.clear();
    throw;
  }
  gathered_.clear();
}

void SectorFile::Close() const {
  try {
    Flush();
  } catch (const Refusal&) {
  }
  stream_.reset();
  position_.reset();
}

void SectorFile::Settle() const {
  try {
    Flush();
  } catch (const Refusal&) {
  }
}

void SectorFile::Extend(uint32_t blocks) const {
  static constexpr uint8_t kZero[1] = {};
  if (block_count() < blocks) Write(uint64_t{blocks} * block_size_ - 1, kZero);
}

void SectorFile::Clear() const {
  Close();
  std::ofstream truncated(path_, std::ios::binary);
}

void SectorFile::FlipByte(uint64_t offset) const {
  uint8_t byte[1];
  Read(offset, byte);
  byte[0] = ~byte[0];
  Write(offset, byte);
}

DiscFiles::DiscFiles(const std::filesystem::path& image)
    : image(image),
      sectors(image),
      raw(Companion(image, ".bin"), kRawSectorSize),
      rw(Companion(image, ".rw"), cd::kSubChannelSize),
      bin(Companion(image, ".bin")),
      cue(Companion(image, ".cue")),
      cd_text(Companion(image, ".cdt")) {}

void DiscFiles::Flush() const {
  sectors.Flush();
  raw.Flush();
  rw.Flush();
}

void DiscFiles::Close() const {
  sectors.Close();
  raw.Close();
  rw.Close();
}

void DiscFiles::Settle() const {
  sectors.Settle();
  raw.Settle();
  rw.Settle();
}

std::filesystem::path DiscFiles::Companion(const std::filesystem::path& image,
                                           const char* extension) {
  std::filesystem::path companion = image;
  return companion += extension;
}

void DiscFiles::MoveCompanions(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code missing;
  for (const char* extension : {".bin", ".cdt", ".rw"}) {
    std::filesystem::rename(Companion(from, extension), Companion(to, extension), missing);
  }
  std::filesystem::remove(Companion(from, ".cue"), missing);
}

Store::Store(platform::SimulatedDriveSpec spec)
    : spec_(std::move(spec)),
      files_(spec_.file),
      file_(platform::LockFile::Open(spec_.file + u".state")) {
  if (!file_) throw std::runtime_error("cannot open the state of " + ToUtf8(spec_.file));
}

Store::~Store() {
  try {
    Release();
  } catch (const std::runtime_error&) {
  }
}

bool Store::Load(bool& read_anew) {
  const std::string generation =
      file_->ReadAt(offsetof(Stored, generation), sizeof Stored::generation);
  read_anew = !known_ || generation != BytesOf(known_->generation);
  if (!read_anew) return true;
  known_.reset();
  const std::string stored = file_->Read(sizeof(Stored) + 1);  // one more shows a longer file
  if (stored.size() != sizeof(Stored)) return false;
  known_ = std::make_unique<Stored>();
  std::memcpy(known_.get(), stored.data(), sizeof(Stored));
  *current_ = known_->drive;
  return true;
}

void Store::Save() {
  const auto write = [&](size_t start, size_t end, bool whole) {
    const std::string_view part = BytesOf(*known_).substr(start, end - start);
    if (!(whole ? file_->Replace(part) : file_->WriteAt(static_cast<uint32_t>(start), part))) {
      known_.reset();  // the file may now hold anything
      throw std::runtime_error("cannot store the state of " + ToUtf8(spec_.file));
    }
  };
  if (!known_) {
    known_ = std::make_unique<Stored>(Stored{.drive = *current_});
    return write(0, sizeof(Stored), /*whole=*/true);
  }
  // Runs of changed bytes, joined across short stretches that stayed, to spare system calls. What
  // is known takes each changed unit as it is found, and runs go out from there. A command changes
  // a few units, so stretches of a sixteen are passed over at once where they stayed.
  constexpr size_t kUnit = 64;
  constexpr size_t kStretch = 16 * kUnit;
  constexpr size_t kLongestKept = 4 * kUnit;
  // The count of stores goes out with the last run when it lies so near; the command counts, which
  // every command changes, end the state.
  constexpr size_t kLongestKeptBeforeGeneration = 1024;
  auto* known = reinterpret_cast<char*>(&known_->drive);
  const std::string_view before = BytesOf(known_->drive), after = BytesOf(*current_);
  std::optional<size_t> run_start;
  size_t run_end = 0;
  for (size_t at = 0; at < after.size(); at += kUnit) {
    if (at % kStretch == 0 && before.substr(at, kStretch) == after.substr(at, kStretch)) {
      at += kStretch - kUnit;
      continue;
    }
    const std::string_view unit = after.substr(at, kUnit);
    if (before.substr(at, kUnit) == unit) continue;
    std::ranges::copy(unit, known + at);
    if (run_start && at - run_end > kLongestKept) {
      write(*std::exchange(run_start, {}), run_end, /*whole=*/false);
    }
    if (!run_start) run_start = at;
    run_end = std::min(at + kUnit, after.size());
  }
  // Last, and at the end of its write: a store that fails on the way leaves the state that the
  // others know.
  ++known_->generation;
  if (run_start && offsetof(Stored, generation) - run_end <= kLongestKeptBeforeGeneration) {
    return write(*run_start, sizeof(Stored), /*whole=*/false);
  }
  if (run_start) write(*run_start, run_end, /*whole=*/false);
  write(offsetof(Stored, generation), sizeof(Stored), /*whole=*/false);
}

void Store::Update(const std::function<void(DriveState&)>& change) { Change(change, false); }

void Store::UpdateAndHold(const std::function<void(DriveState&)>& change) { Change(change, true); }

void Store::Release() {
  if (!holding_) return;
  const std::unique_ptr<Store, void (*)(Store*)> unlocking(this,
                                                           [](Store* store) { store->Unlock(); });
  Save();
}

void Store::Unlock() {
  // Others may move or replace the files once the lock is gone; where an open file blocks that,
  // it is closed, and elsewhere others see every byte once the lock is gone.
  platform::kOpenFilesMayMove ? files_.Settle() : files_.Close();
  holding_ = false;
  file_->unlock();
}

void Store::Change(const std::function<void(DriveState&)>& change, bool hold) {
  using Kind = platform::DriveEvent::Kind;
  DriveState& state = *current_;
  // While the lock stayed with this store, nobody else can have stored a state.
  const bool locking = !std::exchange(holding_, true);
  if (locking) file_->lock();
  bool was_plugged = false;
  bool had_medium = false;
  try {
    bool read_anew = false;
    if (locking && !Load(read_anew)) {
      state = DriveState();
      state.disc = MakeDisc(spec_.medium, files_.sectors.block_count());
      state.attention = Sense::PowerOnOrReset;
    }
    // Another store may have moved or replaced the files.
    if (read_anew) files_.Close();
    was_plugged = state.plugged;
    had_medium = HasMedium(state);
    change(state);
    files_.Settle();
  } catch (...) {
    known_.reset();  // what the changes left is not stored: the next update reads the file
    Unlock();
    throw;
  }
  const bool plugging = state.plugged != was_plugged;
  const bool medium = state.plugged && HasMedium(state) != had_medium;
  if (hold && !plugging && !medium) return;
  Release();

  if (plugging) {
    Announce(state.plugged ? Kind::DriveArrived : Kind::DriveRemoved);
  } else if (medium) {
    Announce(had_medium ? Kind::MediumRemoved : Kind::MediumArrived);
  }
}

void Store::Announce(platform::DriveEvent::Kind kind) const {
  platform::PostSimulatedDriveEvent({kind, spec_.number, spec_.letter});
}

}  // namespace vorx::test
