#include "fsaccess/blockaccess/layers/coding_block_access.h"

#include <algorithm>

namespace vorx {

using enum FSResult;

bool CCodingBlockAccess::AddCodec(ICodingBlockAccessCodec* codec) {
  if (codec) codecs_.push_back(codec);
  return codec != nullptr;
}

bool CCodingBlockAccess::RemoveCodec(ICodingBlockAccessCodec* codec) {
  const auto found = std::ranges::find(codecs_, codec);
  if (found == codecs_.end()) return false;
  codecs_.erase(found);
  return true;
}

FSResult CCodingBlockAccess::Read(void* buffer, uint64_t first, uint64_t count, uint64_t* done) {
  return Decode(&IVorxFileSystemBlockReader::Read, buffer, first, count, done);
}

FSResult CCodingBlockAccess::ReadDirect(void* buffer, uint64_t first, uint64_t count,
                                        uint64_t* done) {
  return Decode(&IVorxFileSystemBlockReader::ReadDirect, buffer, first, count, done);
}

FSResult CCodingBlockAccess::Write(const void* data, uint64_t first, uint64_t count,
                                   uint64_t* done) {
  return Encode(&IVorxFileSystemBlockWriter::Write, data, first, count, done);
}

FSResult CCodingBlockAccess::WriteDirect(const void* data, uint64_t first, uint64_t count,
                                         uint64_t* done) {
  return Encode(&IVorxFileSystemBlockWriter::WriteDirect, data, first, count, done);
}

FSResult CCodingBlockAccess::Flush() {
  const FSResult drained = Drain();
  return FirstFailure(drained, inner().Flush());
}

bool CCodingBlockAccess::RunCodecs(CCodingBlockAccessDataChunk& chunk) {
  using Verdict = ICodingBlockAccessCodec::Verdict;
  for (ICodingBlockAccessCodec* codec : codecs_) {
    const Verdict verdict = codec->ProcessChunk(chunk);
    if (verdict != Verdict::PassOn) return verdict != Verdict::Refuse;
  }
  return true;
}

FSResult CCodingBlockAccess::Decode(ReadOperation read, void* buffer, uint64_t first,
                                    uint64_t count, uint64_t* done) {
  const FSResult result = (inner().*read)(buffer, first, count, done);
  if (result != Ok || *done == 0) return result;
  CCodingBlockAccessDataChunk chunk(buffer, first, *done, GetBlockSizeAt(*this, first), false);
  if (!RunCodecs(chunk)) return ReadFailed;
  std::ranges::copy(chunk.GetData(), static_cast<uint8_t*>(buffer));
  return Ok;
}

FSResult CCodingBlockAccess::Encode(WriteOperation write, const void* data, uint64_t first,
                                    uint64_t count, uint64_t* done) {
  *done = 0;
  queue_.push_back({{data, first, count, GetBlockSizeAt(*this, first), true}, write});
  if (QueuedWrite& queued = queue_.back(); !RunCodecs(queued.chunk)) {
    queued.write = nullptr;  // it stays only because a codec may still hold it
    return WriteFailed;
  }
  const FSResult result = Drain();
  if (result == Ok) *done = count;
  return result;
}

FSResult CCodingBlockAccess::Drain() {
  FSResult result = Ok;
  while (result == Ok && !queue_.empty() && queue_.front().chunk.GetRefCount() == 0) {
    if (auto& [chunk, write] = queue_.front(); write) {
      uint64_t written = 0;
      result = (inner().*write)(chunk.GetData().data(), chunk.GetFirstBlock(),
                                chunk.GetBlockCount(), &written);
      if (written < chunk.GetBlockCount()) result = WriteFailed;
    }
    queue_.pop_front();
  }
  return result;
}

}  // namespace vorx
