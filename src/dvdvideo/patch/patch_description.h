// The VIDEO_TS folder of a data compilation as the reallocation engine sees it, and the service
// that keeps the engine's buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dvdvideo/realloc/dvd_patch.h"

namespace vorx {

class CBaseIsoItemInfo;

// The folder's files by name, without regard to case: its children only, never deeper.
class VideoTsFolder {
 public:
  explicit VideoTsFolder(CBaseIsoItemInfo& folder) : folder_(folder) {}
  CBaseIsoItemInfo* Find(std::u16string_view name) const;
  bool Contains(std::u16string_view name) const { return Find(name) != nullptr; }
  CBaseIsoItemInfo& item() const { return folder_; }

 private:
  CBaseIsoItemInfo& folder_;
};

class CDVDPatchService final : public dvd_patch::IService {
 public:
  ~CDVDPatchService() override;

  int32_t GetTempFileName(char16_t* buffer, uint32_t capacity, uint64_t size) override;
  int32_t AllocBuffer(uint8_t** buffer, uint32_t size) override;
  int32_t FreeBuffer(uint8_t* buffer) override;
  // Forgets a buffer without freeing it. False when it was not one of ours.
  bool TakeOverBuffer(uint8_t* buffer);

  void CountPatchedFile() { ++patched_files_; }
  uint32_t patched_files() const { return patched_files_; }
  // A patched copy that could not take its file's place.
  void NoteFailedReplacement() { ++failed_replacements_; }
  uint32_t failed_replacements() const { return failed_replacements_; }

 private:
  std::set<uint8_t*> buffers_;
  uint32_t patched_files_ = 0;
  uint32_t failed_replacements_ = 0;
};

class CDVDPatchFileItem final : public dvd_patch::IFileItem {
 public:
  // An empty name stands for no file.
  CDVDPatchFileItem(std::u16string name, const VideoTsFolder* folder, CDVDPatchService* service)
      : name_(std::move(name)), folder_(folder), service_(service) {}

  int32_t GetFileName(char16_t* buffer, uint32_t capacity) override;
  void NotifyModified(bool commit) override;
  void SetPatchedFile(const char16_t*) override {}  // the description asks for memory mode
  void SetPatchedBuffer(uint8_t* buffer) override;

 private:
  std::u16string name_;
  const VideoTsFolder* folder_;
  CDVDPatchService* service_;
};

class CDVDPatchInfoVMG final : public dvd_patch::IVideoManager {
 public:
  CDVDPatchInfoVMG(const VideoTsFolder& folder, CDVDPatchService& service);

  dvd_patch::IFileItem* GetIFO() override { return &ifo_; }
  bool HasVOB() override;
  dvd_patch::IFileItem* GetVOB() override { return &vob_; }
  dvd_patch::IFileItem* GetBUP() override { return &bup_; }

 private:
  const VideoTsFolder& folder_;
  CDVDPatchFileItem ifo_;
  CDVDPatchFileItem vob_;
  CDVDPatchFileItem bup_;
};

class CDVDPatchInfoVTS final : public dvd_patch::ITitleSet {
 public:
  // Without a folder: a placeholder for a number that has no files.
  CDVDPatchInfoVTS(const VideoTsFolder* folder, uint32_t number, CDVDPatchService* service);

  bool IsAbsent() override { return folder_ == nullptr; }
  dvd_patch::IFileItem* GetIFO() override { return &ifo_; }
  bool HasMenuVOB() override;
  dvd_patch::IFileItem* GetMenuVOB() override { return &menu_vob_; }
  dvd_patch::IFileItem* GetBUP() override { return &bup_; }
  uint32_t GetTitleVOBCount() override { return static_cast<uint32_t>(title_vobs_.size()); }
  dvd_patch::IFileItem* GetTitleVOB(uint32_t index) override { return &title_vobs_[index]; }

 private:
  const VideoTsFolder* folder_;
  uint32_t number_;
  CDVDPatchFileItem ifo_;
  CDVDPatchFileItem menu_vob_;
  CDVDPatchFileItem bup_;
  std::vector<CDVDPatchFileItem> title_vobs_;
};

// Plans the title sets: entry i stands for title set i + 1, up to the highest that has a file.
// A title set with files but no IFO adds a CDVDReallocationError to the thread's list.
class CDVDPatchDescription final : public dvd_patch::IDescription {
 public:
  CDVDPatchDescription(const VideoTsFolder& folder, CDVDPatchService& service);

  dvd_patch::IVideoManager* GetVMG() override { return &vmg_; }
  uint32_t GetVTSCount() override { return static_cast<uint32_t>(title_sets_.size()); }
  dvd_patch::ITitleSet* GetVTS(uint32_t index) override { return title_sets_[index].get(); }
  uint32_t GetFlags() override { return kMemoryMode; }

 private:
  CDVDPatchInfoVMG vmg_;
  std::vector<std::unique_ptr<CDVDPatchInfoVTS>> title_sets_;
};

}  // namespace vorx
