#pragma once

#include <list>
#include <span>
#include <vector>

#include "contracts/file_system/block_access_forwarder.h"
#include "fsaccess/blockaccess/blocks.h"

namespace vorx {

// A copy of the blocks of one transfer. It belongs to the layer.
class ICodingBlockAccessCodecDataChunk {
 public:
  virtual ~ICodingBlockAccessCodecDataChunk() = default;

  // A written chunk is held back, with all later ones, while a codec has a reference to it. The
  // chunk of a read ends with the read.
  virtual int32_t Release() = 0;
  virtual int32_t AddRef() = 0;
  virtual int32_t GetRefCount() const = 0;

  virtual std::span<const uint8_t> GetData() const = 0;
  virtual std::span<uint8_t> GetDataForWrite() = 0;
  virtual bool IsWrite() const = 0;
  virtual uint64_t GetFirstBlock() const = 0;
  virtual uint64_t GetBlockCount() const = 0;
  virtual uint32_t GetBlockSize() const = 0;
};

class CCodingBlockAccessDataChunk final : public ICodingBlockAccessCodecDataChunk {
 public:
  CCodingBlockAccessDataChunk(const void* data, uint64_t first_block, uint64_t count,
                              uint32_t block_size, bool is_write)
      : data_(static_cast<const uint8_t*>(data),
              static_cast<const uint8_t*>(data) + BytesOf(count, block_size)),
        first_block_(first_block),
        count_(count),
        block_size_(block_size),
        is_write_(is_write) {}

  int32_t Release() override { return references_ > 0 ? --references_ : 0; }
  int32_t AddRef() override { return ++references_; }
  int32_t GetRefCount() const override { return references_; }

  std::span<const uint8_t> GetData() const override { return data_; }
  std::span<uint8_t> GetDataForWrite() override { return data_; }
  bool IsWrite() const override { return is_write_; }
  uint64_t GetFirstBlock() const override { return first_block_; }
  uint64_t GetBlockCount() const override { return count_; }
  uint32_t GetBlockSize() const override { return block_size_; }

 private:
  std::vector<uint8_t> data_;
  uint64_t first_block_;
  uint64_t count_;
  uint32_t block_size_;
  bool is_write_;
  int32_t references_ = 0;
};

class ICodingBlockAccessCodec {
 public:
  // Any other value accepts the chunk and ends the chain.
  enum class Verdict : int32_t { Refuse = 0, PassOn = 1, Finished = 2 };

  // Changes the data in place.
  virtual Verdict ProcessChunk(ICodingBlockAccessCodecDataChunk& chunk) = 0;

 protected:
  ~ICodingBlockAccessCodec() = default;
};

// Passes the data of every transfer through a chain of codecs. Writes reach the access below in
// their order; a refused one never does.
class CCodingBlockAccess final : public CBlockAccessForwarder {
 public:
  using CBlockAccessForwarder::CBlockAccessForwarder;
  // Chunks that are still held are dropped.
  ~CCodingBlockAccess() override { Drain(); }

  // The codec stays the caller's. False for null, and for removing one that is not there.
  bool AddCodec(ICodingBlockAccessCodec* codec);
  bool RemoveCodec(ICodingBlockAccessCodec* codec);

  FSResult Read(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult ReadDirect(void* buffer, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult Write(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;
  FSResult WriteDirect(const void* data, uint64_t first, uint64_t count, uint64_t* done) override;
  // Also writes the chunks that have been released.
  FSResult Flush() override;

 private:
  struct QueuedWrite {
    CCodingBlockAccessDataChunk chunk;
    WriteOperation write;  // null once refused
  };

  bool RunCodecs(CCodingBlockAccessDataChunk& chunk);
  FSResult Decode(ReadOperation read, void* buffer, uint64_t first, uint64_t count, uint64_t* done);
  FSResult Encode(WriteOperation write, const void* data, uint64_t first, uint64_t count,
                  uint64_t* done);
  FSResult Drain();

  std::vector<ICodingBlockAccessCodec*> codecs_;
  std::list<QueuedWrite> queue_;
};

}  // namespace vorx
