/*
 * Hands a scan its sectors in track order, read on the scan's own thread or, for a scan to the end
 * with more than one core, ahead of it by workers. The workers divide the windows by stride, and
 * the scan empties their slots in order. A slot's number, guarded by the mutex, says whose turn it
 * is: kNoWindow leaves the slot to its worker, a window number with ready set gives it to the
 * scan.
 */
#include "audiovideo/vcd/scanned_sectors.h"

#include <algorithm>
#include <system_error>

#include "support/errors/error_list.h"

namespace vorx {
namespace {

// A thread takes several times as long to read a window and look into it as the scan takes to go
// through it. Four keep the scan busy; more mostly share the memory's bandwidth with them.
constexpr uint32_t kMostWorkers = 4;

}  // namespace

ScannedSectors::ScannedSectors(MpegSectorReader& reader, bool to_the_end)
    : reader_(reader), buffer_(kVideoSectorDataSize) {
  const std::optional<uint32_t> count = reader_.GetSectorCount();
  const uint32_t cores = std::thread::hardware_concurrency();
  // hardware_concurrency() answers 0 when it does not know, which also leaves the reading to the
  // scan's thread. One core stays for the scan, so 4 cores give 3 workers.
  if (!to_the_end || !count || cores < 2) return;
  sector_count_ = *count;
  StartWorkers(std::min(kMostWorkers, cores - 1));
}

ScannedSectors::~ScannedSectors() { StopWorkers(); }

void ScannedSectors::StartWorkers(uint32_t count) {
  std::vector<std::unique_ptr<PFile>> files;
  for (uint32_t i = 0; i < count; ++i) {
    files.push_back(reader_.OpenAnotherFile());
    // The files are opened before the first thread starts, so one refusal leaves workers_ empty
    // and Next() reads by itself.
    if (!files.back()) return;
  }
  slots_.resize(size_t{2} * count);
  try {
    for (uint32_t i = 0; i < count; ++i) {
      workers_.emplace_back(&ScannedSectors::Work, this, i, count, std::move(files[i]));
    }
  } catch (const std::system_error&) {
    // Without threads the scan reads each sector itself.
    StopWorkers();
    slots_.clear();
  }
}

void ScannedSectors::StopWorkers() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, or a worker between its test and its wait would miss the wake-up.
    // Workers test it only between windows, so the join may last as long as a window's reading.
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

void ScannedSectors::Work(uint32_t first_window, uint32_t step, std::unique_ptr<PFile> file) {
  struct ListRelease {
    ~ListRelease() { ERRReleaseMyList(); }
  } release;
  std::vector<uint8_t> bytes(size_t{kWindowSectors} * kVideoSectorDataSize);
  std::vector<SectorKind> kinds(kWindowSectors);
  // 1000 sectors make windows at 0, 448 and 896, the last with 104 sectors. In a longer track with
  // 3 workers, worker 0 takes windows 0, 3 and 6 in slots 0, 3 and 0, so no two workers share a
  // slot.
  for (uint64_t number = first_window; number * kWindowSectors < sector_count_; number += step) {
    Window& slot = slots_[number % slots_.size()];
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopping_ || slot.number == kNoWindow; });
      if (stopping_) return;
      slot.number = number;
      slot.ready = false;
    }
    const auto first = static_cast<uint32_t>(number * kWindowSectors);
    const uint32_t count = std::min(kWindowSectors, sector_count_ - first);
    StreamsSeen streams;
    reader_.ReadRun(*file, first, count, bytes.data(), kinds.data(), streams);
    // What the file reports of a failure goes to the scan's thread with the window.
    std::vector<CErrorClone> errors = ERRMyList().GetEntries();
    ERRMyList().RemoveAll();
    std::vector<ScannedSector> sectors;
    sectors.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      const ByteView sector(bytes.data() + size_t{i} * kVideoSectorDataSize, kVideoSectorDataSize);
      sectors.push_back(ScanSector(kinds[i], sector));
      if (kinds[i] == SectorKind::End) break;
    }
    {
      std::lock_guard lock(mutex_);
      slot.sectors = std::move(sectors);
      slot.streams = streams;
      slot.errors = std::move(errors);
      slot.ready = true;
    }
    changed_.notify_all();
  }
}

const ScannedSector& ScannedSectors::Next() {
  if (!workers_.empty()) return NextAhead();
  ByteView sector;
  const SectorKind kind = reader_.ViewSector(buffer_.data(), &sector);
  current_ = ScanSector(kind, sector);
  return current_;
}

const ScannedSector& ScannedSectors::NextAhead() {
  for (;;) {
    Window& slot = slots_[window_ % slots_.size()];
    if (window_taken_) {
      // Read without the lock, as the worker leaves the slot alone until its number is kNoWindow.
      // The slot is freed only on the call after its last sector, which keeps the returned
      // reference valid.
      if (position_ < slot.sectors.size()) return slot.sectors[position_++];
      {
        std::lock_guard lock(mutex_);
        slot.number = kNoWindow;
      }
      changed_.notify_all();
      window_taken_ = false;
      ++window_;
      continue;
    }
    if (window_ * kWindowSectors >= sector_count_) {
      current_ = ScannedSector();
      return current_;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return slot.number == window_ && slot.ready; });
    reader_.NoteStreams(slot.streams);
    if (!slot.errors.empty()) ERRMyList().Append(std::move(slot.errors));
    position_ = 0;
    window_taken_ = true;
  }
}

}  // namespace vorx
