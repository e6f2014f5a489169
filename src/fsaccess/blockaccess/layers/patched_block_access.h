#pragma once

#include <map>
#include <vector>

#include "contracts/file_system/block_access_forwarder.h"
#include "fsaccess/blockaccess/blocks.h"
#include "vorx/helpers.h"

namespace vorx {

// Reads see the patches; writes go to the access below and end the patches that they cover.
class CPatchedBlockAccess : public CBlockAccessForwarder, public IVorxBAExtSectorPatchControl {
 public:
  // Owns or borrows the access below, as the forwarder does.
  template <typename Inner>
  explicit CPatchedBlockAccess(Inner&& below) : CBlockAccessForwarder(std::forward<Inner>(below)) {
    AddExtension(VorxPtr<IVorxFileSystemBlockAccessExtension>(this));
  }
  ~CPatchedBlockAccess() override { RemoveExtension(this).release(); }
  void* Destroy(uint32_t flags) override { return CBlockAccessForwarder::Destroy(flags); }

  FSResult Read(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult ReadDirect(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult Write(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult WriteDirect(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;

  VorxFSBlockAccessExtensionsType GetType() const override { return kType; }
  int32_t ClearPatches() override;
  void SetPatchingEnabled(int32_t enabled) override { enabled_ = enabled; }
  int32_t IsPatchingEnabled() override { return enabled_; }
  int32_t SetPatch(uint64_t block, const void* data) override;
  bool HasPatch(uint64_t block) override { return patches_.contains(block); }

 private:
  FSResult ReadPatched(ReadOperation read, void* buffer, uint64_t first, uint64_t count,
                       uint64_t* done);
  FSResult WriteThrough(WriteOperation write, const void* data, uint64_t first, uint64_t count,
                        uint64_t* done);

  int32_t enabled_ = 1;
  std::map<uint64_t, std::vector<uint8_t>> patches_;
};

// Makes a patch of every write: the access below is never written.
class CPatchingBlockWriter final : public CPatchedBlockAccess {
 public:
  using CPatchedBlockAccess::CPatchedBlockAccess;

  FSResult Write(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult WriteDirect(const void* data, uint64_t first, uint64_t count, uint64_t* done) override {
    return Write(data, first, count, done);
  }
};

}  // namespace vorx
