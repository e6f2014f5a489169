#pragma once

#include <deque>
#include <optional>

#include "contracts/drive/drive_driver.h"
#include "fsaccess/blockaccess/block_cache.h"

namespace vorx {

// The tracks of the disc in a drive, which must outlive it. They are listed once, at their first
// use.
class CDriveFileSystemBlockReader : public CFileSystemBlockReaderCache {
 public:
  explicit CDriveFileSystemBlockReader(CDRDriver& driver);

  int32_t GetTrackCount() override { return static_cast<int32_t>(tracks().size()); }
  // Both answer null when there is no such track, or none at all.
  const VorxFSBlockTrackInfo* GetTrackInfo(int32_t index) override;
  const VorxFSBlockTrackInfo* FindTrack(uint64_t block) override;

 protected:
  using Tracks = std::deque<VorxFSBlockTrackInfo>;  // records stay in place when one is added

  FSResult ReadRaw(uint8_t* buffer, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult WriteRaw(const uint8_t*, uint64_t, uint64_t, uint64_t*) override {
    return FSResult::NotSupported;
  }

  // None without a readable disc.
  virtual std::optional<Tracks> ListTracks();
  Tracks& tracks();
  CDRDriver& driver() { return driver_; }

 private:
  FSResult ReadFromDrive(uint8_t* buffer, uint64_t first, uint64_t count, uint64_t* done,
                         const VorxFSBlockTrackInfo& track);
  FSResult ReadRecordedParts(uint8_t* buffer, uint64_t first, uint64_t count, uint64_t* done,
                             const VorxFSBlockTrackInfo& track);

  CDRDriver& driver_;
  Tracks tracks_;
  bool tracks_listed_ = false;
};

}  // namespace vorx
