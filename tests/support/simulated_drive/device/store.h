// Where a simulated drive lives: FILE holds the disc's sectors, FILE.state everything else.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/lock_file.h"
#include "platform/simulated_drives.h"
#include "tests/support/simulated_drive/device/state.h"

namespace vorx::test {

// Flat and sparse; what lies behind the end of the file reads as zeros. The file stays open from
// the first access until Close, or the object's end, so that a command of many blocks opens it
// once; whoever holds it open for longer than the drive's lock keeps others from renaming it.
// Small writes that follow each other are gathered, and reach the file at the next Flush, read or
// Close.
class SectorFile {
 public:
  explicit SectorFile(const std::filesystem::path& path, uint32_t block_size = kSectorSize)
      : path_(path), block_size_(block_size) {}
  ~SectorFile() { Close(); }
  SectorFile(const SectorFile&) = delete;
  SectorFile& operator=(const SectorFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  uint32_t block_count() const;
  void Read(uint64_t offset, std::span<uint8_t> bytes) const;
  void Write(uint64_t offset, std::span<const uint8_t> bytes) const;
  // Makes the file at least that long, so that outside tools see the padding of a track.
  void Extend(uint32_t blocks) const;
  void Clear() const;
  void FlipByte(uint64_t offset) const;
  // Refuses the command when what was gathered cannot be stored.
  void Flush() const;
  // Stores what was gathered as well as it can.
  void Close() const;
  // The same, leaving the file open for the next command.
  void Settle() const;

 private:
  // Null when the file is missing and `create` is false.
  std::fstream* Stream(bool create) const;
  void WriteNow(uint64_t offset, std::span<const uint8_t> bytes) const;

  std::filesystem::path path_;
  uint32_t block_size_;
  mutable std::unique_ptr<std::fstream> stream_;
  mutable std::optional<uint64_t> position_;  // where the stream stands after the latest write
  mutable uint64_t gathered_at_ = 0;
  mutable std::vector<uint8_t> gathered_;
};

// The files of a disc. A CD is also kept as FILE.cue with FILE.bin, which holds its raw sectors
// from block 0 on, FILE.cdt with the CD-TEXT packs, for outside readers, and FILE.rw with the R to
// W channels of audio blocks that the host sent with symbols in them (96 bytes a block, from block
// 0 on, a channel in each of the six low bits), as CD+G discs carry them.
struct DiscFiles {
  explicit DiscFiles(const std::filesystem::path& image);

  std::filesystem::path image;
  SectorFile sectors;  // the user data of each block, 2048 bytes
  SectorFile raw;
  SectorFile rw;
  std::filesystem::path bin;
  std::filesystem::path cue;
  std::filesystem::path cd_text;

  static std::filesystem::path Companion(const std::filesystem::path& image, const char* extension);
  // The other files follow an image that was moved from `from` to `to`, and none stay behind; the
  // cue sheet, which names them, goes.
  static void MoveCompanions(const std::filesystem::path& from, const std::filesystem::path& to);
  void Flush() const;
  void Close() const;
  void Settle() const;
};

// One thread at a time; any number of stores, in any processes, may stand for the same drive.
// Each keeps the state that it stored last, and reads it anew only when another has stored one
// since; it changes that state in place and writes only the bytes that changed. Where open files
// may be moved, it also keeps the disc's files open from one command to the next until another
// store has stored a state, which is how the files come to be moved or replaced.
class Store {
 public:
  // Throws std::runtime_error when the state file cannot be opened.
  explicit Store(platform::SimulatedDriveSpec spec);
  // Stores what it holds as well as it can.
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const platform::SimulatedDriveSpec& spec() const { return spec_; }
  const SectorFile& sectors() const { return files_.sectors; }
  const DiscFiles& files() const { return files_; }

  // Runs `change` on the current state with everyone else locked out, stores the result, and then
  // announces a drive or medium that came or went.
  void Update(const std::function<void(DriveState&)>& change);
  // The same for a command that others are likely to follow at once: the lock and the changed
  // state stay with this store, for the next update, until Release() stores the state. Meanwhile
  // no other store can reach the drive, so the caller must release it soon. A change that throws
  // leaves the state as it was stored last, and releases.
  void UpdateAndHold(const std::function<void(DriveState&)>& change);
  void Release();
  bool holding() const { return holding_; }

 private:
  // The state file: the state, then how many times it was stored. The count comes last, so that
  // it can go out with the command counts at the end of the state, in one write.
  struct Stored {
    DriveState drive;
    uint32_t generation = 0;
  };
  static_assert(std::is_trivially_copyable_v<Stored> &&
                offsetof(Stored, generation) == sizeof(DriveState));

  // Fills `known_` and `current_`; false, and none, when the file holds no state. `read_anew`
  // tells whether another store has stored a state since this one last read or stored one.
  bool Load(bool& read_anew);
  // Stores `current_`, and knows it.
  void Save();
  void Change(const std::function<void(DriveState&)>& change, bool hold);
  void Unlock();
  void Announce(platform::DriveEvent::Kind kind) const;

  platform::SimulatedDriveSpec spec_;
  DiscFiles files_;
  std::unique_ptr<platform::LockFile> file_;
  // What the file holds, as far as this store knows; none until it has read or stored a state.
  std::unique_ptr<Stored> known_;
  // The state that a change works on. Between updates it equals what is known, so that it need
  // not be copied for each.
  std::unique_ptr<DriveState> current_ = std::make_unique<DriveState>();
  // The lock is this store's between updates, and `current_` may not be stored yet.
  bool holding_ = false;
};

}  // namespace vorx::test
