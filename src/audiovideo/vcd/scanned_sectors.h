// The sectors of a track as its scan takes them, one after the other.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "audiovideo/vcd/mpeg_sector_headers.h"
#include "audiovideo/vcd/mpeg_sector_reader.h"
#include "support/errors/error.h"

namespace vorx {

// A scan that goes to the end of a track whose reader lets other threads read its sectors has
// them read and looked into on a few threads of their own, window by window ahead of it; any
// other scan reads each sector as it comes to it. Only the owner's thread calls these.
class ScannedSectors {
 public:
  // The reader stands at its first sector and outlives this object.
  ScannedSectors(MpegSectorReader& reader, bool to_the_end);
  // Stops the threads.
  ~ScannedSectors();
  ScannedSectors(const ScannedSectors&) = delete;
  ScannedSectors& operator=(const ScannedSectors&) = delete;

  // The next sector: of kind End at the end of the track and at a sector that cannot be read.
  // Valid until the next call.
  const ScannedSector& Next();

 private:
  static constexpr uint32_t kWindowSectors = 448;  // about 1 MB
  static constexpr uint64_t kNoWindow = UINT64_MAX;

  struct Window {
    uint64_t number = kNoWindow;  // of the window that the slot holds; kNoWindow when free
    bool ready = false;
    std::vector<ScannedSector> sectors;  // up to the first End
    StreamsSeen streams;
    std::vector<CErrorClone> errors;  // that reading it added
  };

  void StartWorkers(uint32_t count);
  void StopWorkers();
  void Work(uint32_t first_window, uint32_t step, std::unique_ptr<PFile> file);
  const ScannedSector& NextAhead();

  MpegSectorReader& reader_;
  std::vector<uint8_t> buffer_;
  ScannedSector current_;

  uint32_t sector_count_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Window> slots_;  // window k in slot k % size
  bool stopping_ = false;
  std::vector<std::thread> workers_;
  uint64_t window_ = 0;  // the one being taken
  size_t position_ = 0;  // of the next sector in it
  bool window_taken_ = false;
};

}  // namespace vorx
