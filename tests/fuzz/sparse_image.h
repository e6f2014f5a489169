#pragma once

#include <array>
#include <map>

#include "foundation/bytes/byte_view.h"
#include "vorx/block_access.h"

namespace vorx::test {

// A writable medium made of a fuzzer's input. Images are mostly zeros, and a byte inserted into one
// would move every structure behind it, so an input lists the pieces that are not zero:
//
//   1 byte    odd for blocks of 2048 bytes, even for 512
//   3 bytes   the size of the image in pieces
//   then, any number of times: 3 bytes with the number of a piece, and its 64 bytes
//
// Numbers are little-endian. scripts/fuzz-pack makes an input of an image.
class SparseImage final : public VorxImplements<IVorxFileSystemBlockAccess> {
 public:
  explicit SparseImage(ByteView input);

  int32_t GetTrackCount() override { return 1; }
  const VorxFSBlockTrackInfo* GetTrackInfo(int32_t) override { return &track_; }
  const VorxFSBlockTrackInfo* FindTrack(uint64_t) override { return &track_; }
  FSResult Read(void* buffer, uint64_t block, uint64_t count, uint64_t* done) override;
  FSResult ReadDirect(void* buffer, uint64_t block, uint64_t count, uint64_t* done) override {
    return Read(buffer, block, count, done);
  }
  FSResult Write(const void* data, uint64_t block, uint64_t count, uint64_t* done) override;
  FSResult WriteDirect(const void* data, uint64_t block, uint64_t count, uint64_t* done) override {
    return Write(data, block, count, done);
  }
  FSResult Flush() override { return FSResult::Ok; }
  int32_t GetExtensionCount() override { return 0; }
  IVorxFileSystemBlockAccessExtension* GetExtension(int32_t) override { return nullptr; }
  IVorxFileSystemBlockAccessExtension* FindExtension(VorxFSBlockAccessExtensionsType) override {
    return nullptr;
  }

 private:
  static constexpr size_t kPieceSize = 64;

  bool Holds(uint64_t block, uint64_t count) const;

  VorxFSBlockTrackInfo track_{};
  std::map<uint64_t, std::array<uint8_t, kPieceSize>> pieces_;  // by byte address
};

}  // namespace vorx::test
