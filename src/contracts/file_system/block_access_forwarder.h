/*
 * Provides a pass-through layer over another block access, so that layers can be stacked. Calls
 * travel inwards one layer at a time until some layer answers them itself. The extension queries
 * instead merge two lists, this layer's own and whatever the inner access shows, which may itself
 * be a merged list.
 */
#pragma once

#include "contracts/file_system/extension_collector.h"
#include "vorx/block_access.h"
#include "vorx/helpers.h"

namespace vorx {

// The base of every block access.
using BlockAccessBase = CExtensionCollector<VorxImplements<IVorxFileSystemBlockAccess>,
                                            IVorxFileSystemBlockAccessExtension>;

// The base of every layer: it passes all on to the access below, so that a layer overrides only
// what it changes. A stack shows the extensions of all its layers, outermost first.
class CBlockAccessForwarder : public BlockAccessBase {
 public:
  // Takes no ownership: the inner access must outlive this layer.
  explicit CBlockAccessForwarder(IVorxFileSystemBlockAccess& inner) : inner_(inner) {}
  explicit CBlockAccessForwarder(VorxPtr<IVorxFileSystemBlockAccess> inner)
      : inner_(*inner), owned_inner_(std::move(inner)) {}

  int32_t GetTrackCount() override { return inner_.GetTrackCount(); }
  const VorxFSBlockTrackInfo* GetTrackInfo(int32_t i) override { return inner_.GetTrackInfo(i); }
  const VorxFSBlockTrackInfo* FindTrack(uint64_t block) override { return inner_.FindTrack(block); }
  FSResult Read(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override {
    return inner_.Read(buffer, first, count, done);
  }
  // Goes straight to the inner ReadDirect(), not through Read(), so a layer that changes the data
  // must override both; the same holds for the two writes.
  FSResult ReadDirect(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override {
    return inner_.ReadDirect(buffer, first, count, done);
  }
  FSResult Write(const void* data, uint64_t first, uint64_t count, uint64_t* done) override {
    return inner_.Write(data, first, count, done);
  }
  FSResult WriteDirect(const void* data, uint64_t first, uint64_t count, uint64_t* done) override {
    return inner_.WriteDirect(data, first, count, done);
  }
  FSResult Flush() override { return inner_.Flush(); }
  int32_t GetReserved() override { return inner_.GetReserved(); }

  int32_t GetExtensionCount() override {
    return BlockAccessBase::GetExtensionCount() + inner_.GetExtensionCount();
  }
  IVorxFileSystemBlockAccessExtension* GetExtension(int32_t index) override {
    const int32_t own = BlockAccessBase::GetExtensionCount();
    // With two extensions of its own, index 3 becomes index 1 of the inner access.
    return index < own ? BlockAccessBase::GetExtension(index) : inner_.GetExtension(index - own);
  }
  IVorxFileSystemBlockAccessExtension* FindExtension(ExtensionType type) override {
    auto* own = BlockAccessBase::FindExtension(type);
    // An own extension hides an inner one of the same type, in keeping with the order of
    // GetExtension().
    return own ? own : inner_.FindExtension(type);
  }

 protected:
  IVorxFileSystemBlockAccess& inner() { return inner_; }

 private:
  IVorxFileSystemBlockAccess& inner_;
  VorxPtr<IVorxFileSystemBlockAccess> owned_inner_;
};

}  // namespace vorx
