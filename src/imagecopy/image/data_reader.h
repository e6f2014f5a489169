// Reading the data of an image for a copy of its files: the reader over an image compilation, the
// block reader that the files read through, and the block access through which the file-system
// drivers open the image.
#pragma once

#include <cstdint>
#include <memory>

#include "contracts/drive/track_info.h"
#include "fsaccess/files/fragmented_file.h"
#include "vorx/block_access.h"
#include "vorx/helpers.h"

namespace vorx {

class CImageCompilation;
class CImageItem;

// The bytes of an image's data, and its tracks. Answers of 0 are success; a failed read or seek
// answers FSResult::ReadFailed.
class IDataReader {
 public:
  virtual ~IDataReader() = default;
  // `*read` counts the bytes delivered.
  virtual int32_t Read(void* buffer, uint32_t size, uint32_t* read) = 0;
  virtual int32_t Seek(uint64_t position) = 0;  // bytes
  // A new description of the image's tracks and sessions; null without one.
  virtual std::unique_ptr<CTrackInfo> GetSessionInfo(bool with_lead_in) = 0;
  virtual bool FillTrackInfo(VorxFSBlockTrackInfo& record, int32_t track) = 0;
  virtual int32_t GetTrackCount() = 0;
};

// Over the first track of the first session of an image compilation, which outlives it.
class DataReader final : public IDataReader {
 public:
  explicit DataReader(CImageCompilation* compilation);
  ~DataReader() override;

  int32_t Read(void* buffer, uint32_t size, uint32_t* read) override;
  int32_t Seek(uint64_t position) override;
  std::unique_ptr<CTrackInfo> GetSessionInfo(bool with_lead_in) override;
  bool FillTrackInfo(VorxFSBlockTrackInfo& record, int32_t track) override;
  int32_t GetTrackCount() override;

 private:
  CImageCompilation* const compilation_;
  const std::unique_ptr<CTrackInfo> tracks_;
  CImageItem* item_;  // the first of the first session, open; null when it cannot be read
};

// Whole blocks of 2048 bytes through a data reader, which outlives it.
class CDataBlockReader final : public IBlockReader {
 public:
  static constexpr uint32_t kBlockSize = 2048;

  explicit CDataBlockReader(IDataReader& reader) : reader_(reader) {}
  bool Read(void* buffer, uint32_t first_block, uint32_t count) override;

 private:
  IDataReader& reader_;
};

// A read-only block access over a data reader, which outlives it. Its track records are one record
// that each question about a track fills anew.
class CDataReaderBlockAccess final : public VorxImplements<IVorxFileSystemBlockAccess> {
 public:
  explicit CDataReaderBlockAccess(IDataReader& reader) : reader_(reader) {}

  int32_t GetTrackCount() override { return reader_.GetTrackCount(); }
  const VorxFSBlockTrackInfo* GetTrackInfo(int32_t index) override;
  // The last track asked about when none holds the block.
  const VorxFSBlockTrackInfo* FindTrack(uint64_t block) override;
  FSResult Read(void* buffer, uint64_t first_block, uint64_t count, uint64_t* done) override {
    return ReadDirect(buffer, first_block, count, done);
  }
  FSResult ReadDirect(void* buffer, uint64_t first_block, uint64_t count, uint64_t* done) override;
  FSResult Write(const void*, uint64_t, uint64_t, uint64_t*) override {
    return FSResult::NotSupported;
  }
  FSResult WriteDirect(const void*, uint64_t, uint64_t, uint64_t*) override {
    return FSResult::NotSupported;
  }
  FSResult Flush() override { return FSResult::Ok; }
  int32_t GetExtensionCount() override { return 0; }
  IVorxFileSystemBlockAccessExtension* GetExtension(int32_t) override { return nullptr; }
  IVorxFileSystemBlockAccessExtension* FindExtension(VorxFSBlockAccessExtensionsType) override {
    return nullptr;
  }

 private:
  bool Holds(uint64_t first_block, uint64_t count) const;
  // Up to the end of the track that holds the first block; `*run` counts the blocks read.
  FSResult ReadRun(uint8_t* buffer, uint64_t first_block, uint64_t count, uint64_t* run);

  IDataReader& reader_;
  VorxFSBlockTrackInfo track_{};
};

}  // namespace vorx
