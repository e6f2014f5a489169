#include "fsaccess/blockaccess/layers/patched_block_access.h"

#include <algorithm>

namespace vorx {

FSResult CPatchedBlockAccess::Read(void* buffer, uint64_t first, uint64_t count, uint64_t* done) {
  return ReadPatched(&IVorxFileSystemBlockReader::Read, buffer, first, count, done);
}

FSResult CPatchedBlockAccess::ReadDirect(void* buffer, uint64_t first, uint64_t count,
                                         uint64_t* done) {
  return ReadPatched(&IVorxFileSystemBlockReader::ReadDirect, buffer, first, count, done);
}

FSResult CPatchedBlockAccess::Write(const void* data, uint64_t first, uint64_t count,
                                    uint64_t* done) {
  return WriteThrough(&IVorxFileSystemBlockWriter::Write, data, first, count, done);
}

FSResult CPatchedBlockAccess::WriteDirect(const void* data, uint64_t first, uint64_t count,
                                          uint64_t* done) {
  return WriteThrough(&IVorxFileSystemBlockWriter::WriteDirect, data, first, count, done);
}

int32_t CPatchedBlockAccess::ClearPatches() {
  patches_.clear();
  return 1;
}

int32_t CPatchedBlockAccess::SetPatch(uint64_t block, const void* data) {
  if (const auto* bytes = static_cast<const uint8_t*>(data)) {
    patches_[block].assign(bytes, bytes + GetBlockSizeAt(*this, block));
  } else {
    patches_.erase(block);
  }
  return 1;
}

FSResult CPatchedBlockAccess::ReadPatched(ReadOperation read, void* buffer, uint64_t first,
                                          uint64_t count, uint64_t* done) {
  if (!enabled_) return (inner().*read)(buffer, first, count, done);
  const uint32_t block_size = GetBlockSizeAt(*this, first);
  auto patch = patches_.lower_bound(first);
  for (*done = 0; *done < count;) {
    uint8_t* out = static_cast<uint8_t*>(buffer) + BytesOf(*done, block_size);
    const uint64_t patch_offset = patch != patches_.end() ? patch->first - first : count;
    if (patch_offset == *done) {
      const std::vector<uint8_t>& data = (patch++)->second;
      if (data.size() != block_size) return FSResult::ReadFailed;  // it belongs to another track
      std::ranges::copy(data, out);
      ++*done;
      continue;
    }
    const uint64_t run = std::min(patch_offset, count) - *done;
    uint64_t delivered = 0;
    const FSResult result = (inner().*read)(out, first + *done, run, &delivered);
    *done += delivered;
    if (result != FSResult::Ok || delivered < run)
      return FirstFailure(result, FSResult::ReadFailed);
  }
  return FSResult::Ok;
}

FSResult CPatchedBlockAccess::WriteThrough(WriteOperation write, const void* data, uint64_t first,
                                           uint64_t count, uint64_t* done) {
  const FSResult result = (inner().*write)(data, first, count, done);
  auto patch = patches_.lower_bound(first);
  while (patch != patches_.end() && patch->first - first < *done) patch = patches_.erase(patch);
  return result;
}

FSResult CPatchingBlockWriter::Write(const void* data, uint64_t first, uint64_t count,
                                     uint64_t* done) {
  const uint32_t block_size = GetBlockSizeAt(*this, first);
  for (*done = 0; *done < count; ++*done) {
    if (GetBlockSizeAt(*this, first + *done) != block_size) return FSResult::WriteFailed;
    SetPatch(first + *done, static_cast<const uint8_t*>(data) + BytesOf(*done, block_size));
  }
  return FSResult::Ok;
}

}  // namespace vorx
